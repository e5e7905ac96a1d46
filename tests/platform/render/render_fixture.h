// A headless window, engine and renderer for render tests (SDL's offscreen driver), with
// helpers to build a small scene and read back pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/engine.h"

namespace ot::test {

struct Rgb {
    int r, g, b;
};

class RenderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.vsync = false;
        window = Window::create(o);
        if (!window) GTEST_SKIP() << "no GL context in this environment (see the log above)";
        renderer = std::make_unique<Renderer>(engine, *window);
        ASSERT_TRUE(renderer->ok());
        renderSettings() = RenderSettings{};
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
        renderSettings() = RenderSettings{};
    }

    // A camera at the origin looking along +z and a sun shining down and forward.
    Camera& addCamera(Vec3 at = {0, 0, 0}, Vec3 euler = {0, 0, 0}) {
        SceneObject& o = engine.createObject("Camera");
        o.transform().setPosition(at);
        o.transform().setEulerAngles(euler);
        return o.addComponent<Camera>();
    }
    Light& addSun(Vec3 euler = {50, 30, 0}, float intensity = 1.0f) {
        SceneObject& o = engine.createObject("Sun");
        o.transform().setEulerAngles(euler);
        Light& l = o.addComponent<Light>();
        l.type = LightType::Directional;
        l.intensity = intensity;
        return l;
    }
    MeshRenderer& addBox(Vec3 at, Vec3 size, Vec4 color, const std::string& name = "Box") {
        MeshBuilder b;
        b.box({0, 0, 0}, size, color);
        SceneObject& o = engine.createObject(name);
        o.transform().setPosition(at);
        MeshRenderer& r = o.addComponent<MeshRenderer>();
        r.mesh = b.build(name);
        return r;
    }

    // Runs one frame and reads the canvas area back.
    void frame() {
        engine.step(1.0f / 60.0f);
        ASSERT_TRUE(renderer->readPixels(pixels, width, height));
    }
    Rgb at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Screen value of a linear colour (what the renderer writes for an unlit colour).
    static Rgb encoded(Vec3 linear) {
        auto e = [](float c) { return static_cast<int>(std::sqrt(c) * 255.0f + 0.5f); };
        return {e(linear.x), e(linear.y), e(linear.z)};
    }

    Engine engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

inline bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

}  // namespace ot::test
