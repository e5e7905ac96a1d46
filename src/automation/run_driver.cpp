/*
 * Runs one session either as a recording or as a replay of one. prepare picks the mode and settles
 * the options, prefsOpened loads or captures the saved settings, and started connects the input;
 * then each frame goes through beforeFrame, which sets its time and applies its events, and
 * afterFrame, which writes pictures, dumps and finished rides. finish writes the recording asked
 * for. The two frame calls share one position in the script's events, so they must come in pairs
 * with rising frame numbers.
 */
#include "automation/run_driver.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/constants.h"
#include "core/notification_center.h"
#include "platform/ads/ad_settings.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/app/dump.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/render/canvas2d.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_script.h"
#include "platform/ui/ui_system.h"
#include "ride/game_manager.h"

namespace ot {
namespace {

namespace fs = std::filesystem;

// Writes TEXT to PATH through a file beside it, so a reader never sees half a replay.
bool writeWhole(const std::string& path, const std::string& text) {
    const std::string part = path + ".part";
    {
        // The inner block closes the file before the rename, and the flush inside it turns a full
        // disk into a failure while the old file at PATH is still whole.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(part, path, ec);
    return !ec;
}

// The distance a ride's recording reached, from its header; none for no readable file.
std::optional<float> recordedDistance(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // formatReplayHeader writes at most ten lines up to and including the distance, so sixteen are
    // enough however many settings follow.
    std::string line, head;
    // The header comes first and is short; the distance is among its first lines.
    for (int i = 0; i < 16 && std::getline(in, line); ++i) head += line + "\n";
    ScriptParse parsed = parseInputScript(head, path);
    if (!parsed.error.empty()) return std::nullopt;
    // The error is not looked at and the version not compared, so the best ride of another version
    // still counts as the mark to beat.
    return readReplayHeader(parsed, path).header.rideDistance;
}

}  // namespace

AutomationDriver::~AutomationDriver() {
    NotificationCenter::GetInstance().UnRegisterAllObserver(this);
    // scratchDir_ is set only when prepare made the folder, so a folder given with --data-dir
    // stays. The store is closed before its files are removed.
    if (!scratchDir_.empty()) {
        prefs().close();
        std::error_code ec;
        fs::remove_all(scratchDir_, ec);
    }
}

std::string AutomationDriver::replayFolder(const std::string& dataDir) {
    return dataDir + "/replays";
}

// Returns an empty string on success and a message otherwise. O is both read and changed, and its
// address is kept for the later calls, so it must outlive the run.
std::string AutomationDriver::prepare(Options& o) {
    options_ = &o;
    if (!o.replayFile.empty() && !o.inputScript.empty())
        return "--replay plays its own input; --input cannot join it";
    replaying_ = !o.replayFile.empty();
    source_ = replaying_ ? o.replayFile : o.inputScript;
    if (!source_.empty()) {
        script_ = loadInputScript(source_);
        if (!script_.error.empty()) return script_.error;
    }
    // Zero stands for no end line. With several the earliest counts: ends at 300 and 120 give 120.
    long end = 0;
    for (const ScriptEvent& e : script_.events)
        if (e.verb == ScriptVerb::End) end = end ? std::min(end, e.frame) : e.frame;

    if (!replaying_) {
        for (const ScriptEvent& e : script_.events)
            if (e.verb == ScriptVerb::Header)
                return source_ + ":" + std::to_string(e.line) +
                       ": frame 0 is a replay's header; play the file with --replay";
        // An explicit --frames wins over the script's end here; a replay below takes the smaller
        // of the two.
        if (end && !o.frames) o.frames = end;
        // Emptying the file now finds an unwritable path before the run instead of after it, and
        // leaves no old recording behind if this run grows too long to keep.
        if (!o.recordFile.empty() && !writeTextFile(o.recordFile, ""))
            return "cannot write the recording to " + o.recordFile;
        recording_ = true;
        return {};
    }

    ReplayRead read = readReplayHeader(script_, source_);
    if (!read.error.empty()) return read.error;
    replay_ = std::move(read.header);
    if (replay_.version != gameVersion())
        return source_ + " was recorded by Overtake " + replay_.version + "; this is " +
               std::string(gameVersion()) + ", which would not ride it the same way";
    if (!end) {
        for (const ScriptEvent& e : script_.events) end = std::max(end, e.frame);
        end = std::max(end, 1L);
    }
    o.scene = replay_.scene;
    o.seed = replay_.seed;
    o.ads = replay_.ads;
    o.autopilot = replay_.driver == "autopilot";
    o.soak = replay_.driver == "soak";
    // --frames may stop it sooner (a bug's frame, to dump it there).
    o.frames = o.frames ? std::min(*o.frames, end) : end;
    o.seconds.reset();
    o.benchmark = false;
    // A replay starts from the recorded settings and must not touch the player's progress:
    // its saved data goes to a folder of its own.
    if (!o.dataDir.empty()) {
        std::error_code ec;
        if (fs::exists(o.dataDir, ec) && !fs::is_empty(o.dataDir, ec))
            return "a replay starts from its recorded saved data: --data-dir " + o.dataDir +
                   " must be an empty or a new folder";
    } else {
        std::string pattern = (fs::temp_directory_path() / "overtake-replay-XXXXXX").string();
        // mkdtemp fills in the X's in the string itself, so afterwards pattern holds the real
        // path.
        if (!mkdtemp(pattern.data())) return "cannot make a scratch folder for the replay";
        scratchDir_ = pattern;
        o.dataDir = scratchDir_;
    }
    return {};
}

// Must follow prepare, which decides the mode, and precede started, which adds to the header set
// here. A recording needs it before the game changes a setting, as the header holds what the run
// began with.
void AutomationDriver::prefsOpened(const std::string& dataDir) {
    dataDir_ = dataDir;
    if (replaying_) {
        prefs().deleteAll();  // an empty folder's store; nothing but the recorded keys
        for (const PrefEntry& p : replay_.prefs) {
            if (p.type == PrefType::Int)
                prefs().setInt(p.key, p.intValue);
            else
                prefs().setFloat(p.key, p.floatValue);
        }
        prefs().commit();
        return;
    }
    ReplayHeader h;
    h.prefs = prefs().entries();
    std::sort(h.prefs.begin(), h.prefs.end(),
              [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    // The header is written in whole milliseconds. With the fraction gone here, wallClockStart()
    // gives this run the same start its replay will read back.
    h.wallClockStart = std::floor(wallClockMs());
    recorder_.setHeader(std::move(h));
}

std::optional<double> AutomationDriver::wallClockStart() const {
    return replaying_ ? replay_.wallClockStart : recorder_.header().wallClockStart;
}

bool AutomationDriver::wantsPictures() const {
    return std::any_of(script_.events.begin(), script_.events.end(),
                       [](const ScriptEvent& e) { return e.verb == ScriptVerb::Screenshot; });
}

bool AutomationDriver::emulatesTilt(bool live) const {
    return replaying_ ? replay_.tiltEmulated : live;
}

std::string AutomationDriver::started(Engine& engine, Input& input, const std::string& scene,
                                      bool tiltEmulated) {
    input_ = &input;
    engine_ = &engine;
    if (replaying_) {
        if (!engine.hasScene(scene))
            return source_ + " rides the scene \"" + scene + "\", which this game does not have";
        input.setSealed(true, options_->headless ? nullptr : &bar_);
        return {};
    }
    // Completes the header from prefsOpened, whose prefs and clock must survive, so it is copied,
    // filled in and set again.
    ReplayHeader h = recorder_.header();
    h.version = std::string(gameVersion());
    h.scene = scene;
    h.seed = options_->seed.value_or(0);
    h.tiltEmulated = tiltEmulated;
    h.driver = options_->soak ? "soak" : options_->autopilot ? "autopilot" : "";
    h.ads = std::string(ads::answerModeName(ads::SimulatedAdNetwork::instance().mode()));
    recorder_.setHeader(std::move(h));
    // text() walks frames from 1 and waits at an entry whose frame it has not met, so one stamped
    // 0 would hold back all after it. The frame is therefore set before the tap.
    recorder_.beginFrame(1);
    input.setTap(&recorder_);
    // A ride ends when the revive offer runs out (or none is left): the result follows.
    NotificationCenter::GetInstance().RegisterObserver(
        this,
        [this](const ArgArray&) {
            if (rideKept_) return;
            rideOver();
            rideKept_ = true;
        },
        Constants::EventName::GameReviveTimeOut);
    engine.addSystem(&rideWatch_);
    return {};
}

// Only notes the distance and raises a flag. The file is left to keepRide, which runs after the
// frame, when its time and inputs are complete. Without a game manager nothing is noted.
void AutomationDriver::rideOver() {
    if (!GameManager::Instance) return;
    rideEnded_ = true;
    rideDistance_ = GameManager::Instance->Distance();
}

void AutomationDriver::RideWatch::sceneUnloading() {
    // Before the scene's objects go: the game manager is still there to ask.
    if (!driver_.rideKept_) driver_.rideOver();
    driver_.rideKept_ = false;  // the next scene's ride is a new one
    driver_.rideFromPending_ = true;
}

// Input verbs build one InputEvent and hand it over at the end; UI verbs act and return inside the
// switch. UI events are recorded here because they do not pass the input's tap, which records the
// others.
std::string AutomationDriver::applyEvent(Engine& engine, const ScriptEvent& e) {
    InputEvent in;
    switch (e.verb) {
    case ScriptVerb::Key:
        in.kind = InputEvent::Kind::Key;
        in.code = static_cast<uint8_t>(*keyFromName(e.name));
        in.down = e.down;
        break;
    case ScriptVerb::Axis:
        in.kind = InputEvent::Kind::Axis;
        in.code = static_cast<uint8_t>(inputAxisIndex(e.name));
        in.value.x = e.value.x;
        break;
    case ScriptVerb::Accel:
        in.kind = InputEvent::Kind::Accel;
        in.value = e.value;
        break;
    case ScriptVerb::Feed:
        in = e.input;
        break;
    case ScriptVerb::Type:
        if (UiSystem* ui = UiSystem::of(engine)) ui->textInput(e.text);
        if (recording_) recorder_.uiEvent(e);
        return {};
    default: {
        SceneObject* target = engine.findByPath(e.name);
        if (!target) return "no object at path \"" + e.name + "\"";
        // Recorded after the target is found and before it acts, so an event without a target is
        // left out and anything its action feeds comes later in the recording.
        if (recording_) recorder_.uiEvent(e);
        switch (e.verb) {
        case ScriptVerb::Press:
            return uiPress(*target);
        case ScriptVerb::Release:
            return uiRelease(*target);
        case ScriptVerb::Click:
            return uiClick(*target);
        case ScriptVerb::Slider:
            return uiSetSlider(*target, e.value.x);
        case ScriptVerb::Toggle:
            return uiSetToggle(*target, e.value.x != 0);
        case ScriptVerb::Dropdown:
            return uiSetDropdown(*target, static_cast<int>(e.value.x));
        case ScriptVerb::Text:
            return uiSetText(*target, e.text);
        default:
            return {};
        }
    }
    }
    if (replaying_)
        input_->replay(in);
    else
        input_->feed(in);
    return {};
}

// next_ skips earlier frames only. This frame's events are walked with an index of their own, so
// that afterFrame finds its dumps and screenshots still ahead.
std::string AutomationDriver::beforeFrame(Engine& engine, long frame, float& dt) {
    const std::vector<ScriptEvent>& events = script_.events;
    while (next_ < events.size() && events[next_].frame < frame) ++next_;
    for (size_t i = next_; i < events.size() && events[i].frame == frame; ++i) {
        const ScriptEvent& e = events[i];
        switch (e.verb) {
        case ScriptVerb::Dump:
        case ScriptVerb::Screenshot:
        case ScriptVerb::Header:
        case ScriptVerb::End:
            continue;
        case ScriptVerb::FrameTime:
            // Points into script_.events, which must not change from here on. The line stays in
            // force until the next one replaces it.
            times_ = &e;
            continue;
        default:
            break;
        }
        std::string error = applyEvent(engine, e);
        if (!error.empty()) return source_ + ":" + std::to_string(e.line) + ": " + error;
    }
    if (times_) {
        // A line at frame 10 with 3 times gives frame 11 its second. Frame 15 asks for index 5, is
        // held to 2 and gets the last one again, which is how times the recorder left out as
        // repeats come back.
        const size_t i = static_cast<size_t>(frame - times_->frame);
        dt = times_->times[std::min(i, times_->times.size() - 1)];
    }
    if (recording_) recorder_.frameTime(dt);
    // Before the ride it keeps (the menus), a ride's recording runs on as fast as it can.
    if (replaying_ && !options_->headless && frame >= replay_.rideFrom) pace(dt);
    return {};
}

// A replay in a window plays at the pace it was ridden (or twice that), under its bar.
void AutomationDriver::pace(float dt) {
    if (bar_.back) requestQuit();
    // Starts the count anew after a pause or a change of speed. Otherwise a pause of 10 seconds
    // would count as being 10 seconds late, and the replay would rush until it had caught up.
    if (paceStart_ < 0 || bar_.changed) {
        paceStart_ = realSeconds();
        paceTime_ = 0;
        bar_.changed = false;
    }
    paceTime_ += bar_.fast ? dt * 0.5 : dt;
    // Compares against the start of the count rather than sleeping DT each frame, so overlong
    // sleeps do not add up. With 1.0 s of frames played in 0.9 s it sleeps 0.1 s; when late it
    // does not sleep.
    const double ahead = paceTime_ - (realSeconds() - paceStart_);
    if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
    bar_.draw();
}

namespace {
// The bar at the foot of the picture, clear of the heads-up display, laid out on the smallest
// (1280 x 720) canvas and kept at the bottom centre of a wider or taller one.
constexpr Rect kBar{430, 654, 420, 56};
constexpr Rect kPauseButton{438, 660, 44, 44};
constexpr Rect kSpeedButton{490, 660, 70, 44};
constexpr Rect kBackButton{568, 660, 274, 44};
constexpr Vec4 kBarColor{0.06f, 0.07f, 0.09f, 0.82f};
constexpr Vec4 kButtonColor{0.16f, 0.18f, 0.22f, 1.0f};
constexpr Vec4 kOnColor{1.00f, 0.45f, 0.12f, 1.0f};
constexpr Vec4 kLabelColor{0.96f, 0.97f, 1.0f, 1.0f};

// Half the extra width goes on the left and all the extra height above: on a canvas 1600 wide the
// pause button moves from 438 to 598. draw() and fed() both go through here, so a click lands on
// the button as drawn.
Rect onCanvas(Rect r) {
    r.x += (Canvas2D::width() - Canvas2D::kWidth) * 0.5f;
    r.y += Canvas2D::height() - Canvas2D::kHeight;
    return r;
}
}  // namespace

void AutomationDriver::ReplayBar::fed(const InputEvent& e) {
    using K = InputEvent::Kind;
    auto togglePause = [this] {
        paused = !paused;
        changed = true;
    };
    auto toggleFast = [this] {
        fast = !fast;
        changed = true;
    };
    // A press also sets the position, so a tap with no move before it is tested where it landed.
    if (e.kind == K::Pointer || e.kind == K::PointerDown) pointer_ = {e.value.x, e.value.y};
    if (e.kind == K::PointerDown) {
        if (onCanvas(kPauseButton).contains(pointer_)) togglePause();
        if (onCanvas(kSpeedButton).contains(pointer_)) toggleFast();
        if (onCanvas(kBackButton).contains(pointer_)) back = true;
    }
    if (e.kind == K::Key && e.down) {
        const auto k = static_cast<Key>(e.code);
        if (k == Key::Space || k == Key::P) togglePause();
        if (k == Key::Num2 || k == Key::F) toggleFast();
        if (k == Key::Escape || k == Key::Backspace) back = true;
    }
    if (e.kind == K::PadButton && e.down) {
        const auto b = static_cast<GamepadButton>(e.code);
        if (b == GamepadButton::Start || b == GamepadButton::South) togglePause();
        if (b == GamepadButton::North) toggleFast();
        if (b == GamepadButton::East) back = true;
    }
    if (back) paused = false;  // let the loop come round to its end
}

void AutomationDriver::ReplayBar::draw() const {
    Canvas2D& c = Canvas2D::current();
    const Rect pause = onCanvas(kPauseButton), speed = onCanvas(kSpeedButton),
               backButton = onCanvas(kBackButton);
    c.rect(onCanvas(kBar), kBarColor, 12);
    c.rect(pause, kButtonColor, 8);
    c.icon(pause, paused ? Icon::Play : Icon::Pause, kLabelColor);
    c.rect(speed, fast ? kOnColor : kButtonColor, 8);
    c.text(speed, "2x", 24, kLabelColor, HAlign::Center, VAlign::Middle, true);
    c.rect(backButton, kButtonColor, 8);
    c.text(backButton, "Back to the result", 22, kLabelColor, HAlign::Center);
}

int AutomationDriver::afterFrame(Engine&, long frame) {
    int code = 0;
    const std::vector<ScriptEvent>& events = script_.events;
    for (; next_ < events.size() && events[next_].frame == frame; ++next_) {
        const ScriptEvent& e = events[next_];
        if (e.verb == ScriptVerb::Dump && !writeTextFile(e.name, dumpJson())) {
            std::fprintf(stderr, "overtake: cannot write the dump to %s\n", e.name.c_str());
            code = 1;
        }
        if (e.verb == ScriptVerb::Screenshot && !takeScreenshot(e.name)) code = 1;
    }
    if (recording_) {
        recorder_.beginFrame(frame + 1);
        if (rideFromPending_ && GameManager::Instance) {
            rideFrom_ = frame;
            rideFromPending_ = false;
        }
        if (rideEnded_) {
            rideEnded_ = false;
            keepRide(frame);
        }
    }
    return code;
}

// The text starts at frame 1 of the run, not of the ride, as the menus before it shape the state
// the ride starts from; rideFrom_ tells a replay where to begin its normal pace.
void AutomationDriver::keepRide(long frame) {
    // A second game on the same saved data saves nothing, and keeps no rides either.
    if (prefs().inUse() || !prefs().persistent() || !recorder_.complete()) return;
    const std::string folder = replayFolder(dataDir_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string text = recorder_.text(frame, rideDistance_, rideFrom_);
    if (!writeWhole(folder + "/" + kLastRide, text)) {
        logWarning("cannot keep the ride's replay in " + folder);
        return;
    }
    const std::string best = folder + "/" + kBestRide;
    std::optional<float> bestDistance = recordedDistance(best);
    // A best file that is missing or unreadable is replaced; an equal distance leaves the older
    // ride in place.
    if (!bestDistance || rideDistance_ > *bestDistance) {
        if (!writeWhole(best, text)) logWarning("cannot keep the best ride's replay in " + folder);
    }
}

bool AutomationDriver::textTyped(long, const char* text) {
    if (replaying_) return false;
    // Text with no field to take it changes nothing, but for the first: from then on the UI
    // reads characters from text, not from keys.
    const UiSystem* ui = engine_ ? UiSystem::of(*engine_) : nullptr;
    const bool matters = !textSeen_ || (ui && ui->focusedField());
    textSeen_ = true;
    if (recording_ && matters) {
        ScriptEvent e;
        e.verb = ScriptVerb::Type;
        e.text = text;
        recorder_.uiEvent(e);
    }
    return true;
}

int AutomationDriver::finish(Engine& engine, long lastFrame) {
    if (!recording_) return 0;
    // From here on an unloading scene no longer calls into the driver, so an unfinished ride is
    // dealt with only below.
    engine.removeSystem(&rideWatch_);
    // Closing the game mid-ride ends the ride too.
    if (!rideKept_ && GameManager::Instance) {
        rideOver();
        rideEnded_ = false;
        keepRide(lastFrame);
    }
    if (options_->recordFile.empty()) return 0;
    // prepare emptied the file, and it is left so: a recording cut short would not replay the run.
    if (!recorder_.complete()) {
        std::fprintf(stderr, "overtake: the run was too long to record whole; %s is empty\n",
                     options_->recordFile.c_str());
        return 1;
    }
    if (!writeTextFile(options_->recordFile, recorder_.text(lastFrame))) {
        std::fprintf(stderr, "overtake: cannot write the recording to %s\n",
                     options_->recordFile.c_str());
        return 1;
    }
    return 0;
}

}  // namespace ot
