// Runs the built game binary from a test and reads its dumps.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace ot::test {

// Runs the game binary with `args` (no shell); its exit code, or -1.
inline int runGameBinary(const std::vector<std::string>& args) {
    std::vector<std::string> all{OT_GAME_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The fields of the first component of type `type` in a dump, or null.
inline nlohmann::json componentFields(const nlohmann::json& dump, const std::string& type) {
    for (const auto& object : dump.at("objects"))
        for (const auto& c : object.at("components"))
            if (c.at("type") == type) return c.at("fields");
    return nullptr;
}

}  // namespace ot::test
