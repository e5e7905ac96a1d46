// A small UI scene for the UI tests: an engine, its UiSystem and one canvas, with helpers to
// tap, hold and drag the pointer as a player would.
#pragma once

#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"

namespace ot::test {

class UiFixture : public ::testing::Test {
  protected:
    Engine engine;
    UiSystem ui{engine};
    UiCanvas& canvas = uiCanvas(engine, "Canvas");
    SceneObject& root = canvas.sceneObject();

    // One frame each: down at `from`, up at `to`.
    void tap(Vec2 from, Vec2 to) {
        ui.pointer(from, true);
        ui.pointer(to, false);
    }
    void tap(Vec2 at) { tap(at, at); }
    static Vec2 centreOf(const SceneObject& o) {
        Rect r = uiRectOf(o);
        return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
    void tap(const SceneObject& o) { tap(centreOf(o)); }
};

// Counts calls of a listener.
struct Counter {
    int calls = 0;
    std::function<void()> fn() {
        return [this] { ++calls; };
    }
};

}  // namespace ot::test
