/*
 * Checks an address character by character, then hands it to whichever opener is in place. openUri
 * is the gate: an address that fails isOpenableUri reaches neither the replaceable opener nor
 * xdg-open. The replaceable opener lives in one shared slot that setUriOpener swaps, and an empty
 * slot means the built-in path. That path logs in a headless run, opens a tab in a browser build,
 * and otherwise starts a child process that a detached thread waits for.
 */
#include "platform/app/open_uri.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/app/app.h"
#include "platform/app/web_page.h"
#include "platform/base/log.h"

extern char** environ;

namespace ot {
namespace {

UriOpener& customOpener() {
    static UriOpener opener;
    return opener;
}

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// above 127 can be.
bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// The reserved characters of a URI that may stand unencoded in an address we open. The
// quote-like ones ('\'', '(', ')') are left out: no store address needs them.
bool isAllowedReserved(unsigned char c) {
    // strchr also finds the terminating null of the set, so a zero byte would pass without the
    // second test.
    return std::strchr(":/?#[]@!$&*+,;=", c) != nullptr && c != '\0';
}

bool spawnXdgOpen(const std::string& uri) {
    if (appOptions().headless) {
        logInfo("page not opened in a headless run: " + uri);
        // Counts as success, so a scripted run goes on as if the page had opened.
        return true;
    }
#ifdef __EMSCRIPTEN__
    // In a page, the nearest thing is a new tab.
    if (web::openInNewTab(uri.c_str())) return true;
    logWarning("the browser blocked a new tab for " + uri);
    return false;
#endif
    std::string program = "xdg-open";
    std::string arg = uri;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        logWarning("cannot start xdg-open for " + uri + ": " + std::strerror(err));
        return false;
    }
    // xdg-open hands the address to the browser and exits; reap it so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child ends; only that case is tried again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: a space, byte
            // 0x20, becomes %20.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool isOpenableUri(std::string_view uri) {
    size_t colon = uri.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view scheme = uri.substr(0, colon);
    // The match is exact, so a scheme in capitals such as "HTTPS" is refused.
    if (scheme != "https" && scheme != "http" && scheme != "market") return false;
    std::string_view rest = uri.substr(colon + 1);
    if (rest.empty()) return false;
    for (size_t i = 0; i < rest.size(); ++i) {
        auto c = static_cast<unsigned char>(rest[i]);
        if (c == '%') {
            // Both digits must lie inside rest: in "a%4" the sign is at index 1 and 1 + 2 >= 3, so
            // it is refused before rest[3] is read.
            if (i + 2 >= rest.size()) return false;
            if (!std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
                return false;
            i += 2;
            continue;
        }
        if (!isUnreserved(c) && !isAllowedReserved(c)) return false;
    }
    return true;
}

bool openUri(const std::string& uri) {
    if (!isOpenableUri(uri)) {
        // The refused text is encoded so that quotes or control bytes in it cannot break up the
        // log line.
        logWarning("refused to open a page with a malformed address: \"" + percentEncode(uri) +
                   "\"");
        return false;
    }
    if (customOpener()) return customOpener()(uri);
    return spawnXdgOpen(uri);
}

UriOpener setUriOpener(UriOpener opener) {
    // The old opener is moved out before the slot is overwritten, so the caller can pass it back
    // later to restore it.
    UriOpener previous = std::move(customOpener());
    customOpener() = std::move(opener);
    return previous;
}

}  // namespace ot
