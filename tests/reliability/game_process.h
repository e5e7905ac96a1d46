// The game binary as a child process for the reliability tests: a run to its end with its
// output, or a live run whose stdout lines are read while it plays and that can be killed.
// Started with fork and exec (no shell), with extra environment variables and, for the
// read-only cases, as an unprivileged user when the tests run as root.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ot::test {

struct GameOptions {
    std::vector<std::pair<std::string, std::string>> env;  // set on top of ours
    bool unprivileged = false;                             // as user nobody when we are root
    bool stderrToStdout = true;
};

// A running game. Its stdout (and stderr, unless told otherwise) arrives through a pipe.
class GameProcess {
  public:
    GameProcess(const std::vector<std::string>& args, const GameOptions& options = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            if (options.stderrToStdout) dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
            if (options.unprivileged && geteuid() == 0) {
                if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
            }
            std::vector<char*> argv;
            std::string binary = OT_GAME_BINARY;
            argv.push_back(binary.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(91);
        }
        close(fds[1]);
        out_ = fds[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~GameProcess() {
        if (pid_ > 0 && !finished_) {
            kill(pid_, SIGKILL);
            wait();
        }
        if (out_ >= 0) close(out_);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0 && out_ >= 0; }

    // Reads what has arrived, waiting up to TIMEOUTMS for something; false at the end of
    // the output or when nothing came.
    bool read(int timeoutMs) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[65536];
        ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n == 0) atEnd_ = true;
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // True once the game's end of output was read.
    bool atEnd() const { return atEnd_; }
    // Everything read so far.
    const std::string& output() const { return output_; }

    void kill9() { kill(pid_, SIGKILL); }
    pid_t pid() const { return pid_; }

    // Waits for the end and reads the rest of the output. Returns the exit code, or
    // 128 + the signal that ended it.
    int wait() {
        if (!finished_) {
            int status = 0;
            waitpid(pid_, &status, 0);
            finished_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            while (read(0)) {
            }
        }
        return status_;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool finished_ = false;
    bool atEnd_ = false;
    int status_ = -1;
    std::string output_;
};

struct GameRun {
    int code = -1;    // exit code, or 128 + signal
    std::string out;  // stdout and stderr
};

// Runs the game to its end.
inline GameRun runGame(const std::vector<std::string>& args, const GameOptions& options = {}) {
    GameProcess game(args, options);
    GameRun r;
    if (!game.started()) return r;
    while (!game.atEnd()) game.read(1000);
    r.code = game.wait();
    r.out = game.output();
    return r;
}

}  // namespace ot::test
