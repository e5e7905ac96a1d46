// Small helpers shared by the tests: a temporary folder removed at the end of a test and a
// capture of the game's log lines.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/log.h"

namespace ot::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ot-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects every log line while alive (and keeps them off stderr).
class LogCapture {
  public:
    LogCapture() {
        previous_ =
            setLogSink([this](LogLevel, std::string_view text) { lines_.emplace_back(text); });
    }
    ~LogCapture() { setLogSink(std::move(previous_)); }

    const std::vector<std::string>& lines() const { return lines_; }
    // The first line holding every one of PARTS, or "" when none does.
    std::string find(std::initializer_list<std::string_view> parts) const {
        for (const std::string& line : lines_) {
            bool all = true;
            for (std::string_view p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return line;
        }
        return "";
    }
    void clear() { lines_.clear(); }

  private:
    LogSink previous_;
    std::vector<std::string> lines_;
};

}  // namespace ot::test
