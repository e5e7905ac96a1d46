#include "platform/app/screenshots.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ot {
namespace {

namespace fs = std::filesystem;

std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// XDG_PICTURES_DIR from the user-dirs file: a line XDG_PICTURES_DIR="$HOME/Pictures", the
// value either absolute or starting with $HOME/. Empty when absent or not in that form.
std::string userDirsPictures(const std::string& home) {
    std::string config;
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && c[0] == '/')
        config = c;
    else if (!home.empty())
        config = home + "/.config";
    else
        return {};
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0) continue;
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos) return {};
        std::string value = line.substr(key.size(), end - key.size());
        if (value.rfind("$HOME/", 0) == 0) return home.empty() ? "" : home + value.substr(5);
        if (value == "$HOME") return home;
        return value.size() > 1 && value[0] == '/' ? value : "";
    }
    return {};
}

}  // namespace

std::string screenshotFolder(const std::string& dataDir) {
    const std::string home = homeFolder();
    // The user-dirs file names the home folder itself where there is no pictures folder:
    // the game's data folder is tidier than the top of the home folder.
    std::error_code ec;
    if (std::string pictures = userDirsPictures(home);
        isFolder(pictures) && !fs::equivalent(pictures, home, ec))
        return pictures;
    if (!home.empty() && isFolder(home + "/Pictures")) return home + "/Pictures";
    return dataDir;
}

std::string screenshotFileName(std::time_t when, int milliseconds) {
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    std::snprintf(name, sizeof name, "overtake-%04d%02d%02d-%02d%02d%02d-%03d.png",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, milliseconds % 1000);
    return name;
}

}  // namespace ot
