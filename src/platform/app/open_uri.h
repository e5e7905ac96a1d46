// Opening a web or store page in the desktop's browser.
//
// Design decisions:
// - The page opens through `xdg-open`, started directly with an argument vector
//   (posix_spawnp), never through a shell, so nothing in the address can run a command.
// - Only a whole, plain address is handed over: an allowed scheme ("https", "http",
//   "market"), then only characters that may stand in a URI, with every '%' followed by two
//   hex digits. Anything else (spaces, quotes, control characters, a leading '-' that a
//   program could read as an option) is refused with a log line. Parts built from outside
//   text go through percentEncode first.
// - A headless run opens nothing: it logs the address instead, so scripted sessions and
//   tests never start a browser. Tests can also put their own opener in place.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ot {

// Every byte outside the unreserved set (letters, digits, - . _ ~) as %XX.
std::string percentEncode(std::string_view text);
// Whether `uri` passes the checks above.
bool isOpenableUri(std::string_view uri);

// Opens `uri`; false (with a log line) when it is refused or the opener could not start.
bool openUri(const std::string& uri);

// Replaces what opens a checked address (null restores xdg-open). Returns the previous one.
using UriOpener = std::function<bool(const std::string& uri)>;
UriOpener setUriOpener(UriOpener opener);

}  // namespace ot
