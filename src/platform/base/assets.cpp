/*
 * Resolves the assets folder once, on first use, and builds every asset path from that one stored
 * string, so setAssetsDir affects all later reads.
 */
#include "platform/base/assets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ot {
namespace {
std::string& dirStorage() {
    static std::string dir = [] {
        // An empty OT_ASSETS_DIR counts as unset.
        if (const char* env = std::getenv("OT_ASSETS_DIR"); env && *env) return std::string(env);
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return std::string("assets");
        return (exe.parent_path() / "assets").string();
    }();
    return dir;
}
}  // namespace

const std::string& assetsDir() { return dirStorage(); }
void setAssetsDir(std::string dir) { dirStorage() = std::move(dir); }

std::string assetPath(const std::string& path) { return assetsDir() + "/" + path; }

std::optional<std::string> readTextAsset(const std::string& path) {
    std::ifstream in(assetPath(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Only the file stream is checked: an empty file makes the insertion fail on `text`, yet still
    // returns an empty string, not absence.
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace ot
