// The saved data of a real ride survives the game being killed at any moment: the game rides
// (the autopilot in traffic, so the best distance and coins are written as it goes) and is killed
// with SIGKILL at a random moment, many times over the same data folder.
//
// Why the check is sound: with --progress the game prints "frame N" only once frame N has
// ended, its saved data committed, and before frame N + 1 starts. So when the last line read
// is frame N, the store must hold exactly what the game held after frame N, or after frame
// N + 1 (committed, but killed before its line). A headless run with a fixed seed and script
// is reproducible, so a replay from a copy of the store as it was before the killed run, with
// dumps after frames N and N + 1, gives both states key for key.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "../support/game_binary.h"
#include "../support/store_check.h"
#include "../support/test_support.h"
#include "platform/prefs/pref_store.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ot::test::GameProcess;
using ot::test::runGame;

using ot::test::integrityOf;

// The store's keys as the dump writes them.
json storedPrefs(const std::string& dir) {
    ot::PrefStore store;
    store.open(dir);
    json p = json::object();
    for (const ot::PrefEntry& e : store.entries()) {
        if (e.type == ot::PrefType::Int)
            p[e.key] = e.intValue;
        else
            p[e.key] = e.floatValue;
    }
    return p;
}

// The number of the last complete "frame N" line, 0 when there is none.
long lastReportedFrame(const std::string& out) {
    long last = 0;
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = out.find("frame ", pos);
        if (at == std::string::npos) break;
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) break;  // cut off by the kill
        last = std::stol(out.substr(at + 6, end - at - 6));
        pos = end;
    }
    return last;
}

bool hasSetAsideFile(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".broken-") != std::string::npos) return true;
    return false;
}

void copyFolder(const std::string& from, const std::string& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

TEST(RideKill, SavedDataIsIntactAndNeverBehindTheLastCompletedFrame) {
    ot::test::TempDir tmp;
    const std::string live = tmp / "live", before = tmp / "before", replay = tmp / "replay";
    const std::string script = tmp / "ride.txt";
    // The endless drive type pays coins for every overtake.
    ASSERT_EQ(runGame({"--data-dir", live, "prefs", "set", "SelectedDriveType", "int", "1"}).code,
              0);
    ot::test::writeFile(script, "1 key down W\n");
    const std::vector<std::string> ride = {"--headless", "--scene", "Level1",  "--autopilot",
                                           "--seed",     "7",       "--quiet", "--data-dir"};

    std::mt19937 rng(20250101);
    std::uniform_int_distribution<int> runMillis(0, 400);
    int rounds = 0, midRide = 0;
    long longest = 0;
    // Up to 25 rounds in about 15 s; at least 8 however slow the machine (sanitizers, load).
    const auto start = std::chrono::steady_clock::now();
    auto timeLeft = [&](int seconds) {
        return std::chrono::steady_clock::now() < start + std::chrono::seconds(seconds);
    };
    for (; rounds < 25 && (timeLeft(15) || (rounds < 8 && timeLeft(120))); ++rounds) {
        copyFolder(live, before);
        std::vector<std::string> args = ride;
        args.insert(args.end(), {live, "--input", script, "--progress"});
        GameProcess game(args, {.env = {}, .unprivileged = false, .stderrToStdout = false});
        ASSERT_TRUE(game.started());
        // One kill in five counts from the launch, so some land while the game starts; the
        // rest count from its first frame, however slow the start (sanitizers, a busy machine).
        if (rounds % 5 != 0) {
            auto startBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (game.output().find('\n') == std::string::npos && !game.atEnd() &&
                   std::chrono::steady_clock::now() < startBy)
                game.read(5);
        }
        auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(runMillis(rng));
        while (std::chrono::steady_clock::now() < killAt && !game.atEnd()) game.read(1);
        game.kill9();
        ASSERT_EQ(game.wait(), 128 + SIGKILL) << "the game stopped by itself:\n" << game.output();
        const long reported = lastReportedFrame(game.output());
        longest = std::max(longest, reported);
        if (reported > 0) ++midRide;

        ASSERT_FALSE(hasSetAsideFile(live)) << "round " << rounds << ": the store was set aside";
        ASSERT_EQ(integrityOf(live + "/prefs.sqlite"), "ok") << "round " << rounds;
        const json stored = storedPrefs(live);

        // The states after frames N and N + 1, replayed from the store as the run found it.
        std::vector<json> allowed;
        copyFolder(before, replay);
        std::string replayScript = "1 key down W\n";
        if (reported == 0) allowed.push_back(storedPrefs(before));
        if (reported > 0)
            replayScript += std::to_string(reported) + " dump " + (tmp / "a.json") + "\n";
        replayScript += std::to_string(reported + 1) + " dump " + (tmp / "b.json") + "\n";
        ot::test::writeFile(tmp / "replay.txt", replayScript);
        args = ride;
        args.insert(args.end(), {replay, "--input", tmp / "replay.txt", "--frames",
                                 std::to_string(reported + 1)});
        ot::test::GameRun r = runGame(args);
        ASSERT_EQ(r.code, 0) << r.out;
        if (reported > 0)
            allowed.push_back(json::parse(ot::test::readFile(tmp / "a.json"))["prefs"]);
        allowed.push_back(json::parse(ot::test::readFile(tmp / "b.json"))["prefs"]);

        bool matches = false;
        for (const json& a : allowed) matches = matches || a == stored;
        ASSERT_TRUE(matches) << "round " << rounds << ", last completed frame " << reported
                             << "\nstored:  " << stored.dump()
                             << "\nframe N: " << allowed.front().dump()
                             << "\nN + 1:   " << allowed.back().dump();
    }
    EXPECT_GE(rounds, 8);
    EXPECT_GE(midRide, rounds / 2) << "most kills should land mid-ride";
    EXPECT_GT(longest, 300) << "the rides barely ran";
    EXPECT_GT(storedPrefs(live).value("MaxDistance", 0.0), 0.0);
    EXPECT_GT(storedPrefs(live).value("Coins", 0), 0) << "no overtake paid in all the rides";
}

}  // namespace
