// A small ride for the tests: an engine with real physics, input and audio, an empty saved
// store in memory, the shipped bike table, and helpers to place the game manager, the bike,
// road edges and cars, step frames and record the hub's events.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bike/bike_controller.h"
#include "content/bike_template.h"
#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/base/assets.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"

namespace ot::test {

using Event = Constants::EventName;

// A clip of silence long enough to keep a one-shot or a loop audible through a test.
inline AudioClipPtr testClip(const char* name, float seconds = 1.0f) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = 1000;
    clip->samples.assign(static_cast<size_t>(seconds * 1000), 0);
    return clip;
}

// Records every delivery of the events it listens to, with the frame it came in.
class EventLog {
  public:
    struct Entry {
        std::string name;
        ArgArray args;
        uint64_t frame;
        double time;          // game time of the frame
        double unscaledTime;  // unscaled clock of the frame
    };

    ~EventLog() { NotificationCenter::GetInstance().UnRegisterAllObserver(this); }

    void listen(std::string_view name) {
        NotificationCenter::GetInstance().On(
            this,
            [this, n = std::string(name)](const ArgArray& args) {
                entries.push_back(
                    {n, args, Time::frameCount(), Time::time(), Time::unscaledTime()});
            },
            name);
    }
    std::vector<Entry> of(std::string_view name) const {
        std::vector<Entry> out;
        for (const Entry& e : entries)
            if (e.name == name) out.push_back(e);
        return out;
    }
    size_t count(std::string_view name) const { return of(name).size(); }

    std::vector<Entry> entries;
};

class RideWorld {
  public:
    RideWorld() {
        resetPrefsInMemory();
        setAssetsDir(OT_SOURCE_DIR "/assets");
        // The audio system joins the frame by itself; physics and input are added here, as
        // the app does.
        engine.addSystem(&physics);
        engine.addSystem(&input);
        content::registerBikeTemplates(engine);
        engine.registerScene("Empty", [](Engine&) {});
    }
    ~RideWorld() {
        // Tear the scene down while physics and audio still exist.
        engine.loadSceneNow("Empty");
        Time::setTimeScale(1);
        resetPrefsInMemory();
    }
    RideWorld(const RideWorld&) = delete;

    // The game manager with its three clips.
    GameManager& addManager(int checkpointTime = 30) {
        SceneObject& o = engine.createObject("GameManager");
        auto& m = o.addComponent<GameManager>();
        m.checkpointTime = checkpointTime;
        m.timeDownSound = testClip("countdown_warning");
        m.windSound = testClip("award");
        m.deadSound = testClip("crash");
        return m;
    }

    // The bike template of index `bike` (the saved "CurrentBike" picks its table row).
    BikeController& addBike(int bike = 0, Vec3 position = {0, content::kBikeRideHeight, 0}) {
        writePref(PrefKey::CurrentBike, bike);
        SceneObject* o =
            engine.instantiate(content::bikeTemplateName(bike), position, identityQuat());
        EXPECT_NE(o, nullptr);
        return *o->getComponent<BikeController>();
    }

    // A static box with a tag ("Road" for an edge).
    SceneObject& addWall(const char* tag, Vec3 center, Vec3 size) {
        SceneObject& o = engine.createObject(tag);
        o.setTag(tag);
        o.transform().setPosition(center);
        o.addComponent<BoxCollider>().size = size;
        return o;
    }

    // A free body (no gravity, no drag, no spin) with a box collider.
    Rigidbody& addBody(const char* name, const char* tag, Vec3 position, Vec3 size, float mass) {
        SceneObject& o = engine.createObject(name);
        o.setTag(tag);
        o.transform().setPosition(position);
        auto& body = o.addComponent<Rigidbody>();
        body.mass = mass;
        body.drag = 0;
        body.useGravity = false;
        body.constraints = FreezeRotation;
        o.addComponent<BoxCollider>().size = size;
        return body;
    }

    void frame(float dt = 1.0f / 60.0f) { engine.step(dt); }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // Steps until `done` holds (checked after each frame); false after `maxFrames`.
    bool frameUntil(const std::function<bool()>& done, int maxFrames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < maxFrames; ++i) {
            engine.step(dt);
            if (done()) return true;
        }
        return false;
    }

    Engine engine;
    PhysicsWorld physics{engine};
    Input input{engine};
    AudioSystem audio{engine};
};

}  // namespace ot::test
