#include "platform/prefs/pref_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <sys/resource.h>

#include "../../support/store_check.h"
#include "../../support/test_support.h"
#include "platform/base/clock.h"
#include "platform/prefs/prefs_command.h"

namespace fs = std::filesystem;
using ot::test::LogCapture;
using ot::test::readFile;
using ot::test::TempDir;
using ot::test::writeFile;

namespace {

// A table case's name as a test name: what is not a letter or digit becomes '_'.
const auto caseName = [](const auto& info) {
    std::string n = info.param.name;
    // gtest accepts only letters, digits and underscores here, so "someone else's database"
    // becomes "someone_else_s_database". Two cases that differ only in punctuation would collide.
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
};

// gtest builds a new fixture object for each test, so no test sees another's folder or log lines.
// Stores are locals of the test body and are therefore destroyed before the folder is.
class PrefStoreFile : public ::testing::Test {
  protected:
    // Must stay the name the store itself picks inside its folder; the tests also append "-wal"
    // and "-recent" to reach the files beside it.
    std::string file() const { return dir / "prefs.sqlite"; }

    TempDir dir;
    LogCapture log;
};

using ot::test::integrityOf;

// A run that ends without closing its store, as a kill ends it (defined below).
void runAndDie(const std::string& dir, int frames);

// "prefs.sqlite.broken-YYYYMMDD-HHMMSS"
bool isSetAsideName(const std::string& name) {
    const std::string prefix = "prefs.sqlite.broken-";
    // The 15 characters after the prefix are 8 date digits, a dash and 6 time digits. Checking the
    // length first keeps the indexing below within the name.
    if (name.size() != prefix.size() + 15 || !name.starts_with(prefix)) return false;
    for (std::size_t i = 0; i < 15; ++i) {
        char c = name[prefix.size() + i];
        // Position 8 is the dash between date and time; the other fourteen positions must be
        // digits.
        if (i == 8 ? c != '-' : !std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Works on the file behind the store's back, so no store should have it open. sqlite3_open creates
// a missing file, which is how the foreign database case gets its file.
void execSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(PrefStoreFile, ValuesAndTypesSurviveReopen) {
    const std::string tricky = "it's\"; DROP TABLE prefs; --";
    {
        ot::PrefStore store;
        ASSERT_TRUE(store.open(dir.path()));
        store.setInt("Coins", 1200);
        store.setInt("Low", -2147483647 - 1);
        store.setFloat("MusicVolume", 0.7f);
        store.setInt(tricky, 7);
        store.setInt("coins", 5);  // keys are case-sensitive
        store.commit();
        store.setInt("Coins", 1300);  // left for close() to commit
    }
    ot::PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getInt("Coins"), 1300);
    EXPECT_EQ(store.getInt("coins"), 5);
    EXPECT_EQ(store.getInt("Low"), -2147483647 - 1);
    EXPECT_EQ(store.getFloat("MusicVolume"), 0.7f);
    EXPECT_EQ(store.getInt(tricky), 7);
    EXPECT_EQ(store.size(), 5u);
    // Absent keys and keys of the other type read as the caller's default.
    EXPECT_EQ(store.getInt("Nothing", 4), 4);
    EXPECT_EQ(store.getFloat("Coins", 2.5f), 2.5f);
    EXPECT_EQ(store.getInt("MusicVolume", -1), -1);
    EXPECT_EQ(store.typeOf("MusicVolume"), ot::PrefType::Float);
    store.close();  // an open store is held by its game
    EXPECT_EQ(integrityOf(file()), "ok");
}

// A float that is not a finite number (a hand-edited store, or a run that wrote one) would
// stand for ever, as a best distance nothing beats: it reads as unreadable, with a warning,
// from the store file and from a killed run's recent changes alike.
TEST_F(PrefStoreFile, NonFiniteFloatsReadAsUnreadable) {
    {
        ot::PrefStore store;
        store.open(dir.path());
        store.setInt("Coins", 5);
    }
    execSql(file(), "INSERT INTO prefs VALUES('MaxDistance', 1, 9e999);"
                    "INSERT INTO prefs VALUES('NotANumber', 1, NULL);"
                    "INSERT INTO prefs VALUES('Text', 1, 'far');");
    pid_t pid = fork();
    if (pid == 0) {  // a run that writes one and is killed
        ot::PrefStore store;
        store.open(dir.path());
        store.setFloat("SteerSpeed", -std::numeric_limits<float>::infinity());
        store.commit();
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    log.clear();
    ot::PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getInt("Coins"), 5);
    for (const char* key : {"MaxDistance", "NotANumber", "Text", "SteerSpeed"}) {
        EXPECT_FALSE(store.typeOf(key)) << key;
        EXPECT_EQ(store.getFloat(key, 1.5f), 1.5f) << key;
        EXPECT_FALSE(
            log.find({"ignoring key '" + std::string(key) + "' with an unreadable value"}).empty())
            << key;
    }
}

// A key has one type at a time. The committed int 3 must be gone after the float write, so reading
// it as an int gives the default 0 and not 3 or a rounded 0.5.
TEST_F(PrefStoreFile, LastWriteDecidesTheType) {
    {
        ot::PrefStore store;
        store.open(dir.path());
        store.setInt("Quality", 3);
        store.commit();
        store.setFloat("Quality", 0.5f);
    }
    ot::PrefStore store;
    store.open(dir.path());
    EXPECT_EQ(store.typeOf("Quality"), ot::PrefType::Float);
    EXPECT_EQ(store.getFloat("Quality"), 0.5f);
    EXPECT_EQ(store.getInt("Quality"), 0);
}

TEST_F(PrefStoreFile, EraseAllReachesTheFileWithTheWritesAfterIt) {
    {
        ot::PrefStore store;
        store.open(dir.path());
        for (int i = 0; i < 20; ++i) store.setInt("Level" + std::to_string(i), 3);
        store.commit();
        // The erase and the write of FirstRun land in the same commit. Their order has to survive:
        // saved the other way round, the erase would take FirstRun with it.
        store.deleteAll();
        EXPECT_EQ(store.getInt("Level3"), 0);
        store.setInt("FirstRun", 3);
        store.commit();
    }
    ot::PrefStore store;
    store.open(dir.path());
    // An assertion that stops the test, since indexing entry 0 of an empty list would be
    // undefined.
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.entries()[0].key, "FirstRun");

    // An erase left uncommitted is still saved when the store closes.
    store.deleteAll();
    store.close();
    ot::PrefStore again;
    again.open(dir.path());
    EXPECT_EQ(again.size(), 0u);
}

// A game commits once a frame, so a commit with nothing new must leave the disk alone. Both the
// SQLite log and the recent changes' file are compared before and after.
TEST_F(PrefStoreFile, FrameWithoutChangesWritesNothing) {
    ot::PrefStore store;
    store.open(dir.path());
    store.setInt("Coins", 10);
    store.commit();
    auto stamp = [&] {
        // Zeroed first, so that if there is no -wal file and stat fails, the stamp is still (0, 0)
        // and can be compared.
        struct stat st {};
        stat((file() + "-wal").c_str(), &st);
        return std::pair(st.st_size, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL);
    };
    // Taken after the first commit, so the value 10 is already saved and setting it again is no
    // change.
    auto before = stamp();
    const std::string recent = readFile(file() + "-recent");
    store.setInt("Coins", 10);  // same value
    for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(store.commit());
    EXPECT_EQ(stamp(), before);
    EXPECT_TRUE(readFile(file() + "-recent") == recent) << "the recent changes' file changed";
}

TEST_F(PrefStoreFile, EntriesAreListedInKeyOrder) {
    // Never opened, so this store works purely in memory.
    ot::PrefStore store;
    store.setInt("b", 2);
    store.setFloat("a", 1.5f);
    store.setInt("C", 3);
    auto list = store.entries();
    ASSERT_EQ(list.size(), 3u);
    // Order is by byte value, not alphabet: 'C' is 67 and 'a' is 97, so the capital comes first.
    EXPECT_EQ(list[0].key, "C");
    EXPECT_EQ(list[1].key, "a");
    EXPECT_EQ(list[1].type, ot::PrefType::Float);
    EXPECT_EQ(list[1].floatValue, 1.5f);
    EXPECT_EQ(list[2].key, "b");
    EXPECT_EQ(list[2].intValue, 2);
}

// Ways a file can fail to be a store; each is set aside and the game starts afresh.
struct BrokenCase {
    const char* name;
    std::function<void(const std::string& dir, const std::string& file)> make;
    const char* reasonPart;
};

// Saves by destruction: the store closes at the end of this function, so the caller may damage the
// file as soon as it returns.
void makeStoreWithKeys(const std::string& dir, int keys) {
    ot::PrefStore store;
    store.open(dir);
    for (int i = 0; i < keys; ++i) store.setInt("SomeRatherLongKeyName" + std::to_string(i), i);
}

// Each make function leaves a bad file at the store's path, and reasonPart is text the log line
// must contain. Cases that start from a real store build it first and spoil it after it has
// closed.
const BrokenCase kBrokenCases[] = {
    {"garbage",
     [](const std::string&, const std::string& file) {
         writeFile(file, std::string(5000, 'x'));
         writeFile(file + "-wal", "not a log");
     },
     "not a database"},
    {"truncated",
     [](const std::string& dir, const std::string& file) {
         // The 2000 keys alone take about 48 KB of text, so half the file is a real loss of data
         // and not just of spare room.
         makeStoreWithKeys(dir, 2000);
         fs::resize_file(file, fs::file_size(file) / 2);
     },
     ""},
    {"torn page",
     [](const std::string& dir, const std::string& file) {
         makeStoreWithKeys(dir, 2000);
         std::string bytes = readFile(file);
         // Overwrites bytes 12288 to 12887 and leaves the header at the start intact, so the file
         // still looks like a SQLite database and the damage lies deeper in. The file must be
         // longer than that, hence the many keys.
         for (std::size_t i = 3 * 4096; i < 3 * 4096 + 600; ++i) bytes[i] = '\x5a';
         writeFile(file, bytes);
     },
     ""},
    {"someone else's database",
     [](const std::string&, const std::string& file) {
         execSql(file, "CREATE TABLE scores(name TEXT, points INTEGER)");
     },
     "not a preference store"},
    {"newer layout",
     [](const std::string& dir, const std::string& file) {
         makeStoreWithKeys(dir, 1);
         // user_version is a number SQLite keeps in the header for the application's own use.
         // Everything else in this file is valid, so the version alone must cause the refusal.
         execSql(file, "PRAGMA user_version=9");
     },
     "layout version 9"},
};

class BrokenStore : public PrefStoreFile, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenStore, IsSetAsideAndTheGameStartsAfresh) {
    // A fixed wall clock names the set-aside file predictably.
    ot::setWallClock([] { return 1700000000000.0; });
    GetParam().make(dir.path(), file());
    // Read after the damage is done, because the set-aside copy has to match the broken bytes, not
    // the store they came from.
    std::string original = readFile(file());
    // Some make functions open a store of their own; clearing the log leaves only lines from the
    // open being tested.
    log.clear();

    ot::PrefStore store;
    EXPECT_TRUE(store.open(dir.path()));
    // Put back before the first ASSERT, which would leave the test early and let the fixed clock
    // leak into later tests.
    ot::setWallClock(nullptr);
    EXPECT_EQ(store.size(), 0u);

    std::string aside;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        if (isSetAsideName(name)) aside = e.path().string();
    }
    ASSERT_FALSE(aside.empty()) << "no set-aside file";
    EXPECT_TRUE(readFile(aside) == original) << "the broken file must be kept as it was";
    std::string line = log.find({file(), aside, "not a valid store", GetParam().reasonPart});
    EXPECT_FALSE(line.empty()) << (log.lines().empty() ? "no log" : log.lines().back());

    // The fresh store works.
    store.setInt("Coins", 5);
    store.close();
    ot::PrefStore again;
    EXPECT_TRUE(again.open(dir.path()));
    EXPECT_EQ(again.getInt("Coins"), 5);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenStore, ::testing::ValuesIn(kBrokenCases), caseName);

// With the clock standing still, both set-aside files would get the same timestamp, so the second
// needs another name or it would replace the first.
TEST_F(PrefStoreFile, SecondBreakInTheSameSecondKeepsTheFirstSetAsideFile) {
    ot::setWallClock([] { return 1700000000000.0; });
    for (const char* text : {"first garbage", "second garbage"}) {
        // The filler is the text's own first letter, 3000 times 'f' or 's', and the text at the
        // end tells the two files apart.
        writeFile(file(), std::string(3000, text[0]) + text);
        ot::PrefStore store;
        store.open(dir.path());
    }
    ot::setWallClock(nullptr);
    int kept = 0;
    // Looks for ".broken-" anywhere in the name instead of using isSetAsideName, as the second
    // file cannot share the first one's exact name.
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".broken-") != std::string::npos) {
            std::string text = readFile(e.path().string());
            EXPECT_TRUE(text.ends_with("first garbage") || text.ends_with("second garbage"));
            ++kept;
        }
    EXPECT_EQ(kept, 2);
}

// Runs CHECK as a user who may not write DIR's files (in a child process when we are root,
// since root writes anyway). CHECK returns 0 when every expectation held.
int asUnprivileged(const std::function<int()>& check) {
    // The result is 0 for success, the check's own small number for a failed expectation, 90 if
    // the rights could not be dropped and 99 if the child died from a signal.
    if (geteuid() != 0) return check();
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
        // _exit skips the exit handlers and buffered output copied from the parent, which would
        // otherwise run or print twice.
        _exit(check());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(PrefStoreFile, ReadOnlyFileIsReadButNeverChanged) {
    struct Case {
        const char* name;
        int killedAfter;  // frames of a run killed before the folder became read-only; 0: none
        int frame;        // what the store holds
    };
    // 20000 frames fill the recent changes' file many times: the killed run leaves keys in the
    // store file's log and in the recent changes' file.
    const Case cases[] = {{"closed cleanly", 0, 0}, {"killed ride's logs", 20000, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(dir.path(), fs::perms::owner_all);
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
        {
            ot::PrefStore store;
            store.open(dir.path());
            store.setInt("Coins", 77);
            store.setInt("Frame", 0);
        }
        if (c.killedAfter) {
            runAndDie(dir.path(), c.killedAfter);
            ASSERT_TRUE(fs::exists(file() + "-wal"));
        }
        std::map<std::string, std::string> before;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            before[e.path().string()] = readFile(e.path().string());
            fs::permissions(e.path(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);

        int result = asUnprivileged([&] {
            LogCapture childLog;
            ot::PrefStore store;
            if (store.open(dir.path())) return 1;  // must report that it runs in memory
            if (store.getInt("Frame", -1) != c.frame) return 2;
            if (c.killedAfter == 0 && store.getInt("Coins") != 77) return 2;
            store.setInt("Coins", 99);
            if (!store.commit()) return 3;
            if (store.getInt("Coins") != 99) return 4;  // writes still seen within the run
            if (childLog.find({file(), "read-only", "memory"}).empty()) return 5;
            return 0;
        });
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_EQ(result, 0) << "2: not the saved progress";
        std::map<std::string, std::string> after;
        for (const auto& e : fs::directory_iterator(dir.path()))
            after[e.path().string()] = readFile(e.path().string());
        EXPECT_TRUE(after == before) << "the read-only files changed";
    }
}

TEST_F(PrefStoreFile, FolderThatCannotBeCreatedRunsInMemory) {
    // A path cannot lead through a regular file, so creating the folder fails even for root,
    // unlike a mere lack of permission.
    writeFile(dir / "blocker", "a file where the folder should be");
    ot::PrefStore store;
    EXPECT_FALSE(store.open(dir / "blocker/overtake"));
    EXPECT_FALSE(log.find({"blocker/overtake", "memory"}).empty());
    store.setInt("Coins", 3);
    EXPECT_TRUE(store.commit());
    EXPECT_EQ(store.getInt("Coins"), 3);
}

// The global store is shared by the whole process, so the test resets it first to drop what others
// left and last to leave nothing behind.
TEST(PrefStoreGlobal, StartsInMemoryAndResets) {
    ot::resetPrefsInMemory();
    ot::prefs().setInt("Coins", 4);
    EXPECT_EQ(ot::prefs().getInt("Coins"), 4);
    EXPECT_FALSE(ot::prefs().persistent());
    ot::resetPrefsInMemory();
    EXPECT_EQ(ot::prefs().size(), 0u);
}

TEST(PrefStoreLocation, FollowsXdgDataHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // A relative XDG_DATA_HOME is ignored and the path falls back to the one under HOME.
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/overtake"},
        {nullptr, "/home/me", "/home/me/.local/share/overtake"},
        {"", "/home/me", "/home/me/.local/share/overtake"},
        {"relative/dir", "/home/me", "/home/me/.local/share/overtake"},
    };
    // Copies the text, since a later setenv may invalidate getenv's pointer, and returns nullopt
    // for unset so that restore can tell it from empty.
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        // EXPECT and not ASSERT, so a mismatch still reaches the restore calls below; the
        // environment belongs to the whole test process.
        EXPECT_EQ(ot::defaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

// A child process that opens the store in DIR, reports how that went through a pipe, and
// holds the store until it is told to let go: a game started beside others.
class Opener {
  public:
    // OPEN runs in the child once the start signal comes; it returns what the child reports.
    explicit Opener(std::function<char()> open) {
        if (pipe(go_) != 0 || pipe(report_) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            char c = 0;
            if (read(go_[0], &c, 1) != 1) _exit(1);
            c = open();
            if (write(report_[1], &c, 1) != 1) _exit(1);
            if (read(release_[0], &c, 1) != 1) _exit(1);
            _exit(0);
        }
    }
    ~Opener() {
        if (pid_ > 0) {
            release();
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        for (int* p : {go_, report_, release_})
            for (int i = 0; i < 2; ++i)
                if (p[i] >= 0) close(p[i]);
    }
    void start() { [[maybe_unused]] auto n = write(go_[1], "g", 1); }
    // What the child reported, or '?' when it said nothing within 10 s.
    char result() {
        pollfd p{report_[0], POLLIN, 0};
        char c = '?';
        if (poll(&p, 1, 10000) == 1 && read(report_[0], &c, 1) != 1) c = '?';
        return c;
    }
    void release() {
        if (!released_) [[maybe_unused]]
            auto n = write(release_[1], "r", 1);
        released_ = true;
    }

  private:
    pid_t pid_ = -1;
    int go_[2] = {-1, -1}, report_[2] = {-1, -1}, release_[2] = {-1, -1};
    bool released_ = false;
};

// 'o' when the store is this game's, 'u' when another game holds it, 'x' otherwise.
char openAsGame(const std::string& dir) {
    ot::test::LogCapture quiet;  // the child's warnings stay off the test's output
    static ot::PrefStore store;  // held until the child exits
    const bool own = store.open(dir);
    return own ? 'o' : store.inUse() ? 'u' : 'x';
}

TEST_F(PrefStoreFile, OfTwoGamesStartedTogetherExactlyOneOwnsTheStore) {
    {
        ot::PrefStore store;
        store.open(dir.path());
        store.setInt("Coins", 700);
    }
    for (int round = 0; round < 20; ++round) {
        Opener a([&] { return openAsGame(dir.path()); });
        Opener b([&] { return openAsGame(dir.path()); });
        a.start();
        b.start();
        std::string results{a.result(), b.result()};
        std::sort(results.begin(), results.end());
        ASSERT_EQ(results, "ou") << "round " << round << " (o: owns it, u: in use, x: neither)";
    }
}

TEST_F(PrefStoreFile, APrefsCommandBesideAStartingGameNeverCostsTheGameItsSaving) {
    {
        ot::PrefStore store;
        store.open(dir.path());
        store.setInt("Coins", 700);
    }
    for (int round = 0; round < 20; ++round) {
        Opener game([&] { return openAsGame(dir.path()); });
        Opener command([&] {
            std::ostringstream out, err;
            const int code = ot::runPrefsCommand({"get", "Coins"}, dir.path(), out, err);
            if (code == 0 && out.str() == "700\n") return 'r';
            if (code == 1 && err.str().find("in use by a running game") != std::string::npos)
                return 'u';
            return 'x';
        });
        command.start();
        game.start();
        const char c = command.result();
        command.release();
        ASSERT_EQ(game.result(), 'o') << "round " << round;
        ASSERT_TRUE(c == 'r' || c == 'u') << "round " << round << ": the command said " << c;
    }
}

TEST_F(PrefStoreFile, RecentChangesHeldByAnotherGameKeepThisOneInMemory) {
    {
        ot::PrefStore store;
        store.open(dir.path());
        store.setInt("Coins", 700);
    }
    {
        Opener other([&] { return openAsGame(dir.path()); });
        other.start();
        ASSERT_EQ(other.result(), 'o');
        ot::PrefStore second;
        EXPECT_FALSE(second.open(dir.path()));
        EXPECT_TRUE(second.inUse());
        second.setInt("Coins", 1);
        EXPECT_TRUE(second.commit());
    }
    ot::PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getInt("Coins"), 700);
}

// A link planted where the store keeps its recent changes is never followed: the file it
// points at stays as it was, a dangling one makes nothing, and the game says why it saves
// nothing this run.
TEST_F(PrefStoreFile, ALinkAtTheRecentChangesFileIsNeverFollowed) {
    {
        ot::PrefStore store;
        store.open(dir.path());
        store.setInt("Coins", 700);
    }
    TempDir outside;
    const std::string victim = outside / "notes.txt", nowhere = outside / "made-by-the-game";
    for (const std::string& target : {victim, nowhere}) {
        SCOPED_TRACE(target);
        writeFile(victim, "the player's own notes");
        fs::remove(nowhere);
        fs::remove(file() + "-recent");
        fs::create_symlink(target, file() + "-recent");
        log.clear();
        {
            ot::PrefStore store;
            EXPECT_FALSE(store.open(dir.path()));
            EXPECT_EQ(store.getInt("Coins"), 700) << "the store itself is still read";
            store.setInt("Coins", 5);
            store.commit();
        }
        std::ostringstream out, err;
        EXPECT_EQ(ot::runPrefsCommand({"get", "Coins"}, dir.path(), out, err), 0) << err.str();
        EXPECT_EQ(out.str(), "700\n");
        EXPECT_TRUE(readFile(victim) == "the player's own notes") << "the linked file changed";
        EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
        EXPECT_TRUE(fs::is_symlink(file() + "-recent"));
        EXPECT_FALSE(log.find({file() + "-recent", "symbolic link", "memory"}).empty())
            << (log.lines().empty() ? "no log" : log.lines().front());
    }
}

TEST_F(PrefStoreFile, AnEmptyFileIsTakenAsAFirstRunWithAWarning) {
    writeFile(file(), "");
    ot::PrefStore store;
    EXPECT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.size(), 0u);
    EXPECT_FALSE(log.find({file(), "empty", "no saved data"}).empty())
        << (log.lines().empty() ? "no log" : log.lines().front());
    store.setInt("Coins", 5);
    store.close();
    ot::PrefStore again;
    again.open(dir.path());
    EXPECT_EQ(again.getInt("Coins"), 5);
    int warnings = 0;
    for (const std::string& line : log.lines()) warnings += line.find("empty") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "a store that holds keys is not empty";
}

// Every file of the store limited to 80 KiB, as a small disk would limit them: the recent
// changes' file takes 64 KiB of it, and the store file's own log must keep to the rest however
// long the game runs.
TEST_F(PrefStoreFile, TheStoresOwnLogNeverCrowdsOutTheProgress) {
    constexpr int kFrames = 100000;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
        const rlimit limit{80 * 1024, 80 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        ot::test::LogCapture quiet;
        int failed = 0;
        {
            ot::PrefStore store;
            if (!store.open(dir.path())) _exit(3);
            // A garage's worth of keys, all saved whenever the recent changes' file is full.
            for (int i = 0; i < 60; ++i) store.setInt("Level" + std::to_string(i), 3);
            for (int frame = 1; frame <= kFrames; ++frame) {
                store.setInt("Coins", frame);
                store.setFloat("MaxDistance", static_cast<float>(frame));
                if (!store.commit()) ++failed;
            }
        }
        _exit(failed ? 4 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "4: some commits failed";
    ot::PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getInt("Coins"), kFrames);
    EXPECT_EQ(store.getFloat("MaxDistance"), static_cast<float>(kFrames));
}

// A run that ends without closing its store, as a kill ends it: frames 1..FRAMES each write a
// counter under two keys (frame 3 erases everything first), then the process just exits.
void runAndDie(const std::string& dir, int frames) {
    // Forking lets the run end without the store's destructor, which would save and tidy up. The
    // frames reach later opens only through what commit() wrote.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ot::PrefStore store;
        if (!store.open(dir)) _exit(3);
        for (int frame = 1; frame <= frames; ++frame) {
            if (frame == 3) store.deleteAll();
            store.setInt("Frame", frame);
            store.setFloat("Half", static_cast<float>(frame) / 2);
            if (frame < 3) store.setInt("Early", frame);
            if (!store.commit()) _exit(4);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct DeathCase {
    const char* name;
    int frames;
    std::function<void(const std::string& recent)> damage;  // done to the changes' file
    int expectFrame;                                        // the frame the store holds afterwards
};

// expectFrame follows from the damage: 5 frames untouched give 5, a spoiled last commit falls back
// to 4, and a changes' file that is all foreign bytes leaves frame 0 from the earlier closed run.
const DeathCase kDeathCases[] = {
    {"every frame", 5, [](const std::string&) {}, 5},
    // The last commit cut short: a byte of its block never written.
    {"last frame torn", 5,
     [](const std::string& recent) {
         std::string bytes = readFile(recent);
         // Skips any zero tail of the file, so the byte found belongs to the last data written.
         // Flipping one bit of it spoils that commit while the earlier ones stay whole.
         const std::size_t last = bytes.find_last_not_of('\0');
         bytes[last] = static_cast<char>(bytes[last] ^ 0x20);
         writeFile(recent, bytes);
     },
     4},
    // Far more frames than the file holds: it has been emptied into the store file many times.
    {"many frames", 20000, [](const std::string&) {}, 20000},
    {"changes' file not ours", 5,
     [](const std::string& recent) { writeFile(recent, std::string(5000, 'x')); }, 0},
};

class StoreAfterDeath : public PrefStoreFile, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(StoreAfterDeath, HoldsTheLastWholeFrame) {
    // Frame 0: a closed run leaves Frame = 0 and Early = 7 in the store file.
    {
        ot::PrefStore store;
        store.open(dir.path());
        store.setInt("Frame", 0);
        store.setInt("Early", 7);
    }
    runAndDie(dir.path(), GetParam().frames);
    const std::string recent = file() + "-recent";
    ASSERT_TRUE(fs::exists(recent)) << "the run left its last changes beside the store";
    GetParam().damage(recent);

    // Closing in the first round must move the changes into the store file and remove the changes'
    // file, so the second round proves nothing was lost in that move.
    for (int open = 0; open < 2; ++open) {  // the second time from the store file alone
        ot::PrefStore store;
        ASSERT_TRUE(store.open(dir.path()));
        const int frame = GetParam().expectFrame;
        // The default -1 tells a missing key from the stored 0 of the first run.
        EXPECT_EQ(store.getInt("Frame", -1), frame) << "open " << open;
        // Frame 5 gives 2.5 and frame 4 gives 2. With frame 0 Half was never saved, so the default
        // -1 comes back, and Early is still 7.
        EXPECT_EQ(store.getFloat("Half", -1), frame == 0 ? -1 : static_cast<float>(frame) / 2);
        // Erased in frame 3 and not written again.
        EXPECT_EQ(store.getInt("Early", -1), frame >= 3 ? -1 : frame == 0 ? 7 : frame);
        store.close();
        EXPECT_FALSE(fs::exists(recent)) << "a closed store leaves no changes' file";
        EXPECT_EQ(integrityOf(file()), "ok");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, StoreAfterDeath, ::testing::ValuesIn(kDeathCases), caseName);

// The writer of the kill test: each frame bumps a counter written under two keys and a float
// derived from it, commits, then reports the frame through FD. Every 50th frame it erases
// everything first, as the developer reset does, and writes the keys again in the same frame.
[[noreturn]] void writeFramesForever(const std::string& dir, int fd) {
    ot::PrefStore store;
    if (!store.open(dir)) _exit(3);
    // Carries on from the last saved counter, so the number keeps rising across kills and a lost
    // frame shows as a step back.
    int frame = store.getInt("Frame");
    for (;;) {
        ++frame;
        if (frame % 50 == 0) store.deleteAll();
        store.setInt("Frame", frame);
        store.setFloat("Speed", static_cast<float>(frame) * 0.25f);
        store.setInt("FrameCopy", frame);
        if (!store.commit()) _exit(4);
        // Sent only after commit() has returned true, so a reported frame is a promise that it can
        // be found again.
        if (write(fd, &frame, sizeof frame) != sizeof frame) _exit(5);
    }
}

TEST_F(PrefStoreFile, SurvivesKillAtAnyMoment) {
    // A fixed seed repeats the same sequence of run times, between 0 and 25 milliseconds, though
    // where each kill lands still depends on the machine.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> runMicros(0, 25000);
    int stored = 0;  // the counter found after the previous kill
    int rounds = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    for (; rounds < 200 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // If the child kept its own read end, the pipe would not break when the parent goes
            // away and the writer could block on a full pipe.
            close(fds[0]);
            writeFramesForever(dir.path(), fds[1]);
        }
        // Leaves the child as the sole writer, so after its death read() returns 0 once the pipe
        // is empty.
        close(fds[1]);

        // Read reports while the child runs, then kill it mid-stride.
        int reported = 0;
        std::string pending;
        auto readReports = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            char buffer[4096];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(n));
            // Peels off whole ints and keeps the latest; an incomplete one stays in pending for
            // the next read. A full buffer of 4096 bytes carries 1024 four-byte reports.
            while (pending.size() >= sizeof(int)) {
                std::memcpy(&reported, pending.data(), sizeof(int));
                pending.erase(0, sizeof(int));
            }
            return true;
        };
        auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(runMicros(rng));
        while (std::chrono::steady_clock::now() < killAt) readReports(1);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Death by signal is the expected end. An exit code of 3, 4 or 5 means the writer itself
        // failed to open, commit or report.
        ASSERT_TRUE(WIFSIGNALED(status))
            << "writer stopped by itself, code " << WEXITSTATUS(status);
        // Reports still in the pipe count too: skipping them would leave the reported frame too
        // low and let a lost frame pass.
        while (readReports(0)) {
        }
        close(fds[0]);

        // Checked before the store is opened, so this judges the file as the kill left it and not
        // after any recovery.
        ASSERT_EQ(integrityOf(file()), "ok") << "round " << rounds;
        // Closed at the end of each round, before the next fork, because the next writer could not
        // open a store still held here.
        ot::PrefStore store;
        ASSERT_TRUE(store.open(dir.path()));
        int frame = store.getInt("Frame");
        // At least, not equal: a kill between commit() and write() saves a frame that was never
        // reported, such as 121 stored with 120 reported.
        ASSERT_GE(frame, reported) << "lost a reported frame in round " << rounds;
        ASSERT_GE(frame, stored) << "went back in round " << rounds;
        ASSERT_EQ(store.getInt("FrameCopy"), frame) << "half a frame saved in round " << rounds;
        ASSERT_EQ(store.getFloat("Speed"), static_cast<float>(frame) * 0.25f);
        stored = frame;
    }
    // Guards against passing for lack of work, since the time limit could end the loop after few
    // rounds.
    EXPECT_GE(rounds, 20);
    EXPECT_GT(stored, 1000) << "the writer barely ran";
    // A store set aside or run in memory leaves a log line, so an empty log shows that no
    // reopening here went that way.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

}  // namespace
