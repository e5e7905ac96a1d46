// Where F12's screenshots go: the user-dirs pictures folder, ~/Pictures, or the data folder,
// and their names by time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "../../support/test_support.h"
#include "platform/app/screenshots.h"

namespace ot::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class EnvVar {
  public:
    EnvVar(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string at once, since setenv may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        // An empty optional means the variable was unset, which differs from set but empty, so it
        // is removed again rather than set to "".
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Screenshots, GoToThePicturesFolderElseTheDataFolder) {
    struct Case {
        const char* name;
        const char* userDirsLine;  // nullptr: no user-dirs file
        std::function<void(const std::string& home)> make;
        std::string expected;  // relative to the home folder; "DATA" for the data folder
    };
    const auto mkdir = [](const std::string& p) { fs::create_directories(p); };
    // The last two rows expect the data folder although the folder named by the line, home itself
    // or home/Shots, exists.
    const Case cases[] = {
        {"user-dirs folder", "XDG_PICTURES_DIR=\"$HOME/Shots\"",
         [&](const std::string& h) { mkdir(h + "/Shots"), mkdir(h + "/Pictures"); }, "Shots"},
        {"user-dirs folder missing", "XDG_PICTURES_DIR=\"$HOME/Shots\"",
         [&](const std::string& h) { mkdir(h + "/Pictures"); }, "Pictures"},
        {"no user-dirs", nullptr, [&](const std::string& h) { mkdir(h + "/Pictures"); },
         "Pictures"},
        {"nothing", nullptr, [](const std::string&) {}, "DATA"},
        {"user-dirs names the home folder", "XDG_PICTURES_DIR=\"$HOME/\"",
         [](const std::string&) {}, "DATA"},
        {"relative value", "XDG_PICTURES_DIR=\"Shots\"",
         [&](const std::string& h) { mkdir(h + "/Shots"); }, "DATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the variables, so they are restored before this object is destroyed.
        TempDir home;
        EnvVar homeVar("HOME", home.path());
        EnvVar config("XDG_CONFIG_HOME", home / ".config");
        if (c.userDirsLine)
            writeFile(home / ".config/user-dirs.dirs",
                      std::string("# written by xdg-user-dirs-update\n") + c.userDirsLine + "\n");
        c.make(home.path());
        const std::string data = home / "data";
        const std::string expected = c.expected == "DATA" ? data : home / c.expected;
        // Normalizing compares the paths by spelling, so a doubled slash or a "." part makes no
        // difference.
        EXPECT_EQ(fs::path(screenshotFolder(data)).lexically_normal(),
                  fs::path(expected).lexically_normal());
    }
}

TEST(Screenshots, AreNamedByTheirTime) {
    {
        // The inner scope restores TZ before the last tzset, which then reloads the zone for later
        // tests.
        EnvVar tz("TZ", "UTC");
        tzset();
        // 1798868412 is 106812 s after 2027 began in UTC: one day plus 5 h 40 min 12 s. The 45 is
        // padded to three digits.
        EXPECT_EQ(screenshotFileName(1798868412, 45), "overtake-20270102-054012-045.png");
    }
    tzset();
}

}  // namespace
}  // namespace ot::test
