// The built game binary as a child process of a test, and the reading of its dumps. A run to
// its end with its output, or a live run whose output is read while it plays and that can be
// killed. Started with fork and exec (no shell), with extra environment variables and, where
// asked, as an unprivileged user when the tests run as root.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace ot::test {

struct GameOptions {
    std::vector<std::pair<std::string, std::string>> env = {};  // set on top of ours
    bool unprivileged = false;                                  // as user nobody when we are root
    bool stderrToStdout = true;
    bool closeStdout = false;  // the game starts with no standard output
    long fileSizeLimit = 0;    // bytes any file of the game may grow to (RLIMIT_FSIZE); 0: none
    std::string binary = {};   // another copy of the game; "" for the one built
};

// A running game. Its stdout (and stderr, unless told otherwise) arrives through a pipe.
class GameProcess {
  public:
    GameProcess(const std::vector<std::string>& args, const GameOptions& options = {}) {
        // Everything the child needs is built here: between fork and exec only plain system
        // calls are safe.
        std::string binary = options.binary.empty() ? OT_GAME_BINARY : options.binary;
        std::vector<std::string> argStore = args;
        std::vector<char*> argv{binary.data()};
        for (std::string& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStore;
        for (char** e = environ; *e; ++e) {
            bool replaced = false;
            for (const auto& [name, value] : options.env) {
                const std::string prefix = name + "=";
                replaced = replaced || std::strncmp(*e, prefix.c_str(), prefix.size()) == 0;
            }
            if (!replaced) envStore.emplace_back(*e);
        }
        for (const auto& [name, value] : options.env) envStore.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string failed = "cannot start " + binary + "\n";
        const bool dropRoot = options.unprivileged && geteuid() == 0;

        // Close-on-exec, so games started alongside do not hold each other's output open.
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            if (options.stderrToStdout) dup2(fds[1], STDERR_FILENO);
            if (options.closeStdout) close(STDOUT_FILENO);
            if (options.fileSizeLimit > 0) {
                // A write past the limit fails, as on a full disk, instead of ending the game.
                signal(SIGXFSZ, SIG_IGN);
                const rlim_t bytes = static_cast<rlim_t>(options.fileSizeLimit);
                const rlimit limit{bytes, bytes};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(92);
            }
            if (dropRoot) {
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(90);
            }
            execve(binary.c_str(), argv.data(), envp.data());
            ssize_t ignored = ::write(fds[1], failed.data(), failed.size());
            (void)ignored;
            _exit(91);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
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
        if (out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[65536];
        ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n == 0) atEnd_ = true;
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // True once the game's end of output was read (or there never was a game).
    bool atEnd() const { return atEnd_ || !started(); }
    // Everything read so far.
    const std::string& output() const { return output_; }

    void kill9() {
        if (pid_ > 0 && !finished_) kill(pid_, SIGKILL);
    }
    pid_t pid() const { return pid_; }

    // Waits for the end, reading the output as it comes (a game blocked on a full pipe
    // would never end otherwise), then the rest of it. Returns the exit code, 128 + the
    // signal that ended it, or -1 when the game never started.
    int wait() {
        if (pid_ <= 0) return -1;
        if (!finished_) {
            int status = 0;
            bool lost = false;
            for (;;) {
                const pid_t done = waitpid(pid_, &status, atEnd_ ? 0 : WNOHANG);
                if (done == pid_) break;
                if (done < 0 && errno != EINTR) {
                    lost = true;
                    break;
                }
                if (!atEnd_) read(10);
            }
            finished_ = true;
            status_ = lost ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
    int code = -1;    // exit code, 128 + signal; -1 without a process, 91 when exec failed
    std::string out;  // stdout and stderr
};

// True when user nobody may run BINARY (every folder above it reachable); always true when we
// are not root, as the game then runs as ourselves.
inline bool unprivilegedCanRun(const std::string& binary) {
    if (geteuid() != 0) return true;
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        _exit(access(binary.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the game to its end.
inline GameRun runGame(const std::vector<std::string>& args, const GameOptions& options = {}) {
    GameProcess game(args, options);
    GameRun r;
    if (!game.started()) return r;
    r.code = game.wait();
    r.out = game.output();
    return r;
}

// The arguments as one line, for failure messages.
inline std::string commandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
    return line;
}

// A dump (or any JSON file) read from PATH.
inline nlohmann::json readDump(const std::string& path) {
    return nlohmann::json::parse(readFile(path));
}

// The fields of the first component of type `type` in a dump, or null.
inline nlohmann::json componentFields(const nlohmann::json& dump, const std::string& type) {
    for (const auto& object : dump.at("objects"))
        for (const auto& c : object.at("components"))
            if (c.at("type") == type) return c.at("fields");
    return nullptr;
}

// The object at PATH in a dump, an empty object when there is none.
inline nlohmann::json objectAt(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump.at("objects"))
        if (o.at("path") == path) return o;
    return nlohmann::json::object();
}

// The fields of the component of type TYPE on the object at PATH, an empty object when
// either is missing.
inline nlohmann::json fieldsAt(const nlohmann::json& dump, const std::string& path,
                               const std::string& type) {
    for (const auto& c : objectAt(dump, path).value("components", nlohmann::json::array()))
        if (c.at("type") == type) return c.at("fields");
    return nlohmann::json::object();
}

// The text of the label at PATH in a dump, "" when there is none.
inline std::string textAt(const nlohmann::json& dump, const std::string& path) {
    return fieldsAt(dump, path, "Text").value("text", "");
}

}  // namespace ot::test
