// The reliability soak: the game binary (the sanitizer build when this suite is one) rides
// for an hour of game time with `--soak`: the autopilot rides every level in every drive type,
// and crashes, revives (adverts that fill, fail and are skipped), pauses, restarts and trips to
// the garage happen all along. The hour is cut into rides, one per level and drive type. Each
// ride must end cleanly with no sanitizer finding; dumps taken along the way must hold no NaN
// and a bounded number of objects; the resident memory, sampled while it rides, must stay
// flat. The counts of what happened are printed, and each kind must have happened.
//
// Runs with OT_SOAK set (ctest -L soak); OT_SOAK_SECONDS sets the length (default 3600).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/game_binary.h"
#include "../support/test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ot::test::GameProcess;
using ot::test::runGame;

constexpr double kDt = 0.02;
constexpr int kDumpsPerRide = 12;
constexpr std::size_t kMaxObjects = 5000;

// The sanitizers' allocator keeps part of what a passing load (the garage's music) freed, so
// its resident memory settles a little higher after each; the strict check of flat memory is
// the plain build's, the sanitizer build only catches gross growth.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kGrowthKiB = 32 * 1024, kGrowthPercent = 15;
#else
constexpr long kGrowthKiB = 4 * 1024, kGrowthPercent = 2;
#endif

// Resident memory of a process in KiB, 0 once it is gone.
long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (in >> word)
        if (word == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
    return 0;
}

// A NaN or infinity reaches the dump as null (JSON has neither). Positions must be three
// numbers; in fields, a null inside an array of numbers, or a field that is a number in one
// object and null in another of the same component type, is a NaN.
struct NanCheck {
    std::map<std::string, bool> numeric;  // "Type.field" seen as a number
    std::map<std::string, bool> nulled;   // ... seen as null
    std::vector<std::string> findings;

    void array(const json& a, const std::string& where) {
        bool numbers = false, nulls = false;
        for (const json& v : a) {
            numbers = numbers || v.is_number();
            nulls = nulls || v.is_null();
            if (v.is_array()) array(v, where);
        }
        if (numbers && nulls) findings.push_back(where + " holds a NaN: " + a.dump());
    }
    void object(const json& o) {
        const std::string path = o.value("path", "?");
        const json& p = o["position"];
        if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
            !p[2].is_number())
            findings.push_back(path + " position " + p.dump());
        for (const json& c : o["components"]) {
            const std::string type = c.value("type", "?");
            for (const auto& [name, v] : c["fields"].items()) {
                const std::string key = type + "." + name;
                if (v.is_number()) numeric[key] = true;
                if (v.is_null()) nulled[key] = true;
                if (v.is_array()) array(v, path + " " + key);
            }
        }
    }
    void finish() {
        for (const auto& [key, yes] : nulled)
            if (yes && numeric.count(key)) findings.push_back(key + " is a number and a NaN");
    }
};

struct RideResult {
    int code = -1;
    std::string output;
    std::vector<std::size_t> objectCounts;
    std::vector<long> rss;  // KiB, sampled while it rode
    json rider;             // the soak rider's counts at the end
};

RideResult soakRide(const std::string& dir, const std::string& data, const std::string& scene,
                    int driveType, const std::string& ads, double seconds, int seed) {
    RideResult r;
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"SelectedDriveType", std::to_string(driveType)},
          {"UseKeyboard", "1"}})
        EXPECT_EQ(runGame({"--data-dir", data, "prefs", "set", key, "int", value}).code, 0);

    const long frames = static_cast<long>(seconds / kDt + 0.5);
    std::string script;
    for (int i = 1; i <= kDumpsPerRide; ++i)
        script += std::to_string(frames * i / kDumpsPerRide) + " dump " + dir + "/dump" +
                  std::to_string(i) + ".json\n";
    ot::test::writeFile(dir + "/script.txt", script);

    // A small quarantine keeps the sanitizer's own memory flat, so growth is the game's.
    std::string asan = "quarantine_size_mb=16:detect_leaks=1";
    if (const char* own = std::getenv("ASAN_OPTIONS")) asan = std::string(own) + ":" + asan;
    GameProcess game({"--headless", "--soak", "--quiet", "--scene", scene, "--dt", "0.02",
                      "--frames", std::to_string(frames), "--seed", std::to_string(seed), "--ads",
                      ads, "--data-dir", data, "--input", dir + "/script.txt", "--progress"},
                     {.env = {{"ASAN_OPTIONS", asan}, {"UBSAN_OPTIONS", "print_stacktrace=1"}}});
    // Sampled while the ride runs: until its last frame's progress line (shutdown frees).
    const std::string lastLine = "frame " + std::to_string(frames) + "\n";
    std::size_t searched = 0;
    bool rode = false;
    auto nextSample = std::chrono::steady_clock::now();
    while (!game.atEnd()) {
        game.read(5);
        if (!rode) {
            const std::string& out = game.output();
            rode = out.find(lastLine, searched) != std::string::npos;
            searched = out.size() > lastLine.size() ? out.size() - lastLine.size() : 0;
        }
        if (!rode && std::chrono::steady_clock::now() >= nextSample) {
            if (long kib = residentKiB(game.pid())) r.rss.push_back(kib);
            nextSample += std::chrono::milliseconds(10);
        }
    }
    r.code = game.wait();
    // The output without the progress lines.
    std::istringstream lines(game.output());
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("frame ")) r.output += line + "\n";

    NanCheck nan;
    for (int i = 1; i <= kDumpsPerRide; ++i) {
        const std::string file = dir + "/dump" + std::to_string(i) + ".json";
        json d = json::parse(ot::test::readFile(file), nullptr, false);
        if (d.is_discarded()) {
            ADD_FAILURE() << scene << ": no dump " << i;
            continue;
        }
        r.objectCounts.push_back(d["objects"].size());
        for (const json& o : d["objects"]) {
            nan.object(o);
            for (const json& c : o["components"])
                if (c["type"] == "SoakRider") r.rider = c["fields"];
        }
        fs::remove(file);
    }
    nan.finish();
    for (std::size_t i = 0; i < nan.findings.size() && i < 10; ++i)
        ADD_FAILURE() << scene << " drive type " << driveType << ": " << nan.findings[i];
    return r;
}

TEST(Soak, AnHourOfRidingEveryLevelAndDriveTypeStaysCleanAndFlat) {
    if (!std::getenv("OT_SOAK")) GTEST_SKIP() << "the soak runs with OT_SOAK set (ctest -L soak)";
    double total = 3600;
    if (const char* s = std::getenv("OT_SOAK_SECONDS")) total = std::atof(s);
    ASSERT_GT(total, 0);

    ot::test::TempDir tmp;
    const std::string data = tmp / "data";
    // The levels, or the test level while they are not built.
    std::vector<std::string> levels;
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "Level" + std::to_string(i);
        if (runGame({"--headless", "--scene", name, "--frames", "1", "--data-dir", data}).code == 0)
            levels.push_back(name);
    }
    if (levels.empty()) levels.push_back("TestLevel");

    const char* adsModes[] = {"fill", "nofill", "skip"};
    const int rides = static_cast<int>(levels.size()) * 4;
    const double perRide = std::max(20.0, total / rides);
    std::map<std::string, long> sums;
    long peakRss = 0;
    for (int i = 0; i < rides; ++i) {
        const std::string& scene = levels[static_cast<std::size_t>(i) % levels.size()];
        const int driveType = (i / static_cast<int>(levels.size())) % 4;
        const char* ads = adsModes[i % 3];
        const auto started = std::chrono::steady_clock::now();
        RideResult r = soakRide(tmp.path(), data, scene, driveType, ads, perRide, i + 1);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::string what = scene + " drive type " + std::to_string(driveType) + " ads " + ads;

        EXPECT_EQ(r.code, 0) << what << "\n" << r.output.substr(0, 20000);
        for (const char* finding :
             {"runtime error", "AddressSanitizer", "LeakSanitizer", "soak rider: stuck", "error:"})
            EXPECT_EQ(r.output.find(finding), std::string::npos) << what << ": " << finding << "\n"
                                                                 << r.output.substr(0, 20000);

        // Objects: bounded, and the second half of the ride no fuller than the first.
        ASSERT_FALSE(r.objectCounts.empty()) << what;
        const std::size_t half = r.objectCounts.size() / 2;
        const std::size_t firstMax =
            *std::max_element(r.objectCounts.begin(), r.objectCounts.begin() + half + 1);
        const std::size_t secondMax =
            *std::max_element(r.objectCounts.begin() + half, r.objectCounts.end());
        EXPECT_LE(secondMax, kMaxObjects) << what;
        EXPECT_LE(secondMax, firstMax * 3 / 2 + 100) << what << ": objects keep growing";

        // Memory: the floor (lowest sample) of each quarter of the ride after the first.
        // Growth that stays raises every floor in turn; a passing load (the garage) raises
        // only the peak, and a cache filled once (the garage's music, on the first trip)
        // lifts one floor and no more. So the ride fails when each floor is above the one
        // before by more than the allowance. Rides long enough to span many events.
        const std::size_t n = r.rss.size();
        auto floorOf = [&](std::size_t quarter) {
            long low = 0;
            for (std::size_t k = n * quarter / 4; k < n * (quarter + 1) / 4; ++k)
                if (low == 0 || r.rss[k] < low) low = r.rss[k];
            return low;
        };
        const long floors[] = {floorOf(1), floorOf(2), floorOf(3)};
        auto grew = [](long from, long to) {
            return to > from + from * kGrowthPercent / 100 + kGrowthKiB;
        };
        if (n >= 40 && perRide >= 150) {
            EXPECT_FALSE(grew(floors[0], floors[1]) && grew(floors[1], floors[2]))
                << what << ": resident memory keeps growing: " << floors[0] << ", " << floors[1]
                << ", " << floors[2] << " KiB";
        }
        long ridePeak = 0;
        for (long kib : r.rss) ridePeak = std::max(ridePeak, kib);
        peakRss = std::max(peakRss, ridePeak);

        for (const auto& [key, value] : r.rider.items())
            if (value.is_number_integer()) sums[key] += value.get<long>();
        std::printf("soak: %-9s drive type %d ads %-6s %5.0f s in %5.1f s wall; objects %zu..%zu; "
                    "rss floor %ld -> %ld KiB, peak %ld; %s\n",
                    scene.c_str(), driveType, ads, perRide, wall,
                    *std::min_element(r.objectCounts.begin(), r.objectCounts.end()), secondMax,
                    floors[0], floors[2], ridePeak, r.rider.dump().c_str());
        std::fflush(stdout);
    }
    std::string summary;
    for (const auto& [key, value] : sums) summary += " " + key + " " + std::to_string(value);
    std::printf("soak: %.0f s of game time in %d rides, peak rss %ld KiB;%s\n", perRide * rides,
                rides, peakRss, summary.c_str());
    // Every kind of event happened somewhere in the soak (a very short one may miss the
    // rarer ones).
    std::vector<const char*> kinds = {"pauses", "restarts", "deaths", "adverts"};
    if (total >= 900) kinds.insert(kinds.end(), {"revives", "offersEnded", "garageTrips"});
    for (const char* kind : kinds)
        EXPECT_GT(sums[kind], 0) << "no " << kind << " in the whole soak";
}

}  // namespace
