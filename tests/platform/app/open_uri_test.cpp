// Opening pages: only whole, plain addresses of the allowed schemes get to xdg-open, and
// outside text is encoded before it becomes part of one.
#include "platform/app/open_uri.h"

#include <gtest/gtest.h>

namespace ot {
namespace {

// The refused rows differ in their reason: a scheme that is not allowed, a leading dash, a
// character that must be encoded, a percent sign without two hex digits after it, or no address at
// all.
TEST(OpenUri, OnlyPlainAddressesOfTheAllowedSchemesPass) {
    struct Case {
        const char* uri;
        bool ok;
    };
    const Case cases[] = {
        {"https://store.example.org/store/apps/details?id=org.overtake.game", true},
        {"market://details?id=org.overtake.game", true},
        {"http://example.org/a%20b", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.org", false},  // would read as an option
        {"https://example.org/a b", false},
        {"https://example.org/\"quoted\"", false},
        {"https://example.org/$(reboot)", false},
        {"https://example.org/a\nb", false},
        {"https://example.org/%zz", false},
        {"https://example.org/%4", false},
        {"https:", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenableUri(c.uri), c.ok) << c.uri;
}

TEST(OpenUri, EncodingLeavesOnlyUnreservedCharacters) {
    EXPECT_EQ(percentEncode("org.overtake_game-1~"), "org.overtake_game-1~");
    // The slash is encoded as well, so the result stays a single query value. The last letter is
    // two bytes in UTF-8, C3 and A9, and each gets its own escape.
    EXPECT_EQ(percentEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_TRUE(isOpenableUri("https://h/?id=" + percentEncode("x\"; rm -rf ~ $(id)\n")));
}

TEST(OpenUri, ARefusedAddressNeverReachesTheOpener) {
    std::vector<std::string> opened;
    // The recorder takes the place of the real opener, so the test starts no browser.
    UriOpener previous = setUriOpener([&](const std::string& uri) {
        opened.push_back(uri);
        return true;
    });
    EXPECT_FALSE(openUri("https://example.org/x y"));
    EXPECT_TRUE(openUri("https://example.org/ok"));
    // The recorder refers to the local vector, so it must be replaced before the test returns.
    setUriOpener(std::move(previous));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/ok"});
}

}  // namespace
}  // namespace ot
