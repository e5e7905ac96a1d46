// Text assets shipped in assets/ beside the binary (cfg tables, settings).
// The folder is found beside the running executable; OT_ASSETS_DIR or setAssetsDir
// overrides it (tests point it at the source tree).
#pragma once

#include <optional>
#include <string>

namespace ot {

// The assets folder in use, without a trailing slash.
const std::string& assetsDir();
void setAssetsDir(std::string dir);

// Reads "assets/<path>" whole. Empty optional when it is missing or unreadable.
std::optional<std::string> readTextAsset(const std::string& path);

// Full file-system path of an asset (for messages naming the file).
std::string assetPath(const std::string& path);

}  // namespace ot
