// The renderer, headless: what lands on screen for small scenes (colours, sides, fog,
// lights, culling, text), the screenshot file, GPU mesh lifetime and the steady frame's
// allocations.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdio>

#include "../../support/alloc_counter.h"
#include "platform/render/canvas2d.h"
#include "platform/render/text_mesh.h"
#include "render_fixture.h"

namespace ot::test {
namespace {

// A plain sky (one colour, no sun glow, no fog) so a pixel can be checked exactly.
void plainSky(Vec3 sky) {
    RenderSettings& s = renderSettings();
    s.skyZenith = s.skyHorizon = s.skyGround = sky;
    s.sunGlowStrength = 0;
    s.sunDiscSize = 0;
    s.fogMode = FogMode::Off;
}

// Columns and rows spanned by pixels that are clearly red.
struct Span {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool any() const { return maxX >= 0; }
};

class RendererTest : public RenderFixture {
  protected:
    // Linear fog of that colour from `start` to `end`, with no glow toward the sun, under a
    // plain blue sky.
    static void linearFog(float start, float end, Vec3 colour) {
        plainSky({0.2f, 0.4f, 0.8f});
        RenderSettings& s = renderSettings();
        s.fogMode = FogMode::Linear;
        s.fogStart = start;
        s.fogEnd = end;
        s.fogColor = colour;
        s.fogSunScatter = 0;
    }

    // An orange point light 1.5 units over the origin, reaching 6.
    Light& addWarmLamp() {
        SceneObject& lamp = engine.createObject("lamp");
        lamp.transform().setPosition({0, 1.5f, 0});
        Light& l = lamp.addComponent<Light>();
        l.type = LightType::Point;
        l.color = {1.0f, 0.6f, 0.2f};
        l.intensity = 2;
        l.range = 6;
        return l;
    }
    Span redSpan() const {
        Span s;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Rgb c = at(x, y);
                if (c.r > 100 && c.g < 60 && c.b < 60) {
                    s.minX = std::min(s.minX, x);
                    s.maxX = std::max(s.maxX, x);
                    s.minY = std::min(s.minY, y);
                    s.maxY = std::max(s.maxY, y);
                }
            }
        return s;
    }
    // Looking down a row of posts every 5 units for 1000 along the road, in one mesh of the
    // given colour, under a plain sky and the sun.
    void postRowView() {
        plainSky({0.2f, 0.4f, 0.8f});
        addCamera({1.5f, 1, 0}, {0, 0, 0});
        addSun();
    }
    static MeshPtr postRow(uint32_t color, const char* name) {
        MeshBuilder b;
        for (float z = 5; z < 1000; z += 5)
            b.box({0, 0.5f, z}, {0.3f, 1, 0.3f}, colorFromHex(color));
        return b.build(name);
    }
};

TEST_F(RendererTest, BoxInFrontIsRedAndTheRestIsSky) {
    const Vec3 sky(0.2f, 0.4f, 0.8f);
    plainSky(sky);
    addCamera();
    addSun();
    addBox({0, 0, 5}, {2, 2, 2}, colorFromHex(0xE02020));
    frame();
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 720);
    Rgb centre = at(640, 360);
    EXPECT_GT(centre.r, 120);
    EXPECT_LT(centre.g, 70);
    EXPECT_LT(centre.b, 70);
    EXPECT_TRUE(near(at(5, 5), encoded(sky), 3));
    EXPECT_TRUE(near(at(1274, 714), encoded(sky), 3));

    // The same frame as a PNG file.
    std::string path = ::testing::TempDir() + "overtake_render_box.png";
    ASSERT_TRUE(renderer->screenshot(path));
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    const unsigned char* c = img + (360 * w + 640) * 3;
    EXPECT_EQ(c[0], centre.r);
    EXPECT_EQ(c[1], centre.g);
    const unsigned char* corner = img + (5 * w + 5) * 3;  // top-left stays top-left
    EXPECT_TRUE(near({corner[0], corner[1], corner[2]}, encoded(sky), 3));
    stbi_image_free(img);
    std::remove(path.c_str());
}

TEST_F(RendererTest, WorldAxesMatchTheScreen) {
    // +x to the right and +y up, looking along +z (the left-handed world).
    plainSky({0.2f, 0.4f, 0.8f});
    addCamera();
    addSun();
    MeshRenderer& box = addBox({3, 0, 10}, {1, 1, 1}, colorFromHex(0xE02020));
    frame();
    Span s = redSpan();
    ASSERT_TRUE(s.any());
    EXPECT_GT(s.minX, 640);
    box.transform().setPosition({0, 3, 10});
    frame();
    s = redSpan();
    ASSERT_TRUE(s.any());
    EXPECT_LT(s.maxY, 360);

    // Turning the camera right (positive yaw) moves what is ahead to the left.
    box.transform().setPosition({0, 0, 10});
    Camera::main()->transform().setEulerAngles({0, 10, 0});
    frame();
    s = redSpan();
    ASSERT_TRUE(s.any());
    EXPECT_LT(s.maxX, 640);
}

TEST_F(RendererTest, BoxFacesShowFromEverySide) {
    // Back faces are culled, so a wrongly wound face would show the sky through the box.
    plainSky({0.2f, 0.4f, 0.8f});
    addSun({40, 30, 0}, 0.0f);  // ambient only: every face shows the same red
    addBox({0, 0, 0}, {2, 2, 2}, colorFromHex(0xE02020));
    Camera& cam = addCamera();
    const Vec3 views[][2] = {{{0, 0, -6}, {0, 0, 0}},  {{0, 0, 6}, {0, 180, 0}},
                             {{-6, 0, 0}, {0, 90, 0}}, {{6, 0, 0}, {0, -90, 0}},
                             {{0, 6, 0}, {90, 0, 0}},  {{0, -6, 0}, {-90, 0, 0}}};
    for (const auto& v : views) {
        cam.transform().setPosition(v[0]);
        cam.transform().setEulerAngles(v[1]);
        frame();
        Rgb c = at(640, 360);
        EXPECT_GT(c.r, 80) << "seen from " << v[0].x << "," << v[0].y << "," << v[0].z;
        EXPECT_LT(c.b, 60) << "seen from " << v[0].x << "," << v[0].y << "," << v[0].z;
    }
}

TEST_F(RendererTest, SunLightsTheFacesTurnedToIt) {
    plainSky({0.2f, 0.4f, 0.8f});
    addCamera({0, 0, -6});
    addSun({0, 0, 0});  // shining along +z: onto the faces that look back at the camera
    addBox({0, 0, 0}, {2, 2, 2}, colorFromHex(0xC0C0C0));
    frame();
    int lit = at(640, 360).r;
    Camera::main()->transform().setPosition({0, 0, 6});
    Camera::main()->transform().setEulerAngles({0, 180, 0});
    frame();
    int shaded = at(640, 360).r;
    EXPECT_GT(lit, shaded + 40);
}

// The glow peaks on the sun wherever it stands (the sky there is its full strength over the
// sky's colour, not a blur of it), and the other side of the view has none of it.
TEST_F(RendererTest, TheSunsGlowPeaksOnTheSun) {
    const Vec3 sky(0.1f, 0.2f, 0.5f), glow(0.5f, 0.4f, 0.2f);
    plainSky(sky);
    renderSettings().sunGlowStrength = 0.8f;
    renderSettings().sunGlowColor = glow;
    Camera& camera = addCamera();
    Light& sun = addSun();
    const float yaws[] = {155, 180, 205, 220, 140};  // 180: straight ahead
    for (float yaw : yaws) {
        SCOPED_TRACE(yaw);
        sun.transform().setEulerAngles({12, yaw, 0});
        frame();
        const Vec3 toSun = -sun.transform().forward();
        const Vec4 clip = camera.projectionMatrix() * camera.viewMatrix() * Vec4(toSun * 100.0f, 1);
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * width);
        const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * height);
        ASSERT_GT(x, 20);
        ASSERT_LT(x, width - 20);
        EXPECT_TRUE(near(at(x, y), encoded(sky + glow * 0.8f), 6));
        if (std::abs(x - width / 2) > 100) {
            EXPECT_LT(at(width - x, y).r, at(x, y).r - 40);
        }
    }
}

// The sun's disc is solid to its rim, its halo brightens the sky just outside and is gone
// well before the edge of where it is drawn.
TEST_F(RendererTest, TheSunsDiscAndHaloLieWhereTheSunIs) {
    const Vec3 sky(0.1f, 0.2f, 0.5f);
    plainSky(sky);
    renderSettings().sunDiscSize = 3;
    Camera& camera = addCamera();
    Light& sun = addSun({10, 170, 0});
    frame();
    const Vec3 toSun = -sun.transform().forward();
    const Vec3 across = glm::normalize(glm::cross(Vec3(0, 1, 0), toSun));
    // The pixel at `radii` disc radii from the centre, across the view.
    auto pixel = [&](float radii) {
        const Vec3 dir = toSun + across * (radii * std::tan(3 * kDeg2Rad));
        const Vec4 clip = camera.projectionMatrix() * camera.viewMatrix() * Vec4(dir * 100.0f, 1);
        return at(static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * width),
                  static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * height));
    };
    const Rgb disc{255, 252, 242}, plain = encoded(sky);
    for (float r : {0.0f, 0.5f, 0.85f}) EXPECT_TRUE(near(pixel(r), disc, 4)) << r;
    for (float r : {1.3f, -1.3f}) EXPECT_GT(pixel(r).r, plain.r + 60) << r;
    EXPECT_GT(pixel(2.5f).r, plain.r + 20);
    for (float r : {7.0f, -7.0f, 9.0f}) EXPECT_TRUE(near(pixel(r), plain, 2)) << r;
}

TEST_F(RendererTest, FogTurnsFarObjectsTowardTheFogColour) {
    const Vec3 fog(0.7f, 0.7f, 0.75f);
    linearFog(10, 100, fog);
    addCamera();
    addSun();
    MeshRenderer& box = addBox({0, 0, 6}, {2, 2, 2}, colorFromHex(0xE02020));
    frame();
    Rgb nearColour = at(640, 360);
    box.transform().setPosition({0, 0, 91});  // front face at 90: 8/9 of the way to fog
    box.transform().setLocalScale({12, 12, 1});
    frame();
    Rgb farColour = at(640, 360);
    Rgb fogScreen = encoded(fog);
    auto dist = [](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    EXPECT_GT(dist(nearColour, fogScreen), 150);
    EXPECT_LT(dist(farColour, fogScreen), 60);
    EXPECT_GT(farColour.r, farColour.b);  // still a little red
    // Beyond the fog's end the box is not drawn at all.
    box.transform().setPosition({0, 0, 150});
    frame();
    EXPECT_EQ(renderer->stats().culled, 1);
    EXPECT_EQ(renderer->stats().drawn, 0);
}

// A floor from under the camera into the fog: its near end shows its own colour, its far
// end the fog's, though the floor's nearest point lies before the fog begins.
TEST_F(RendererTest, FogCoversTheFarEndOfWhatBeginsBeforeIt) {
    const Vec3 fog(0.7f, 0.7f, 0.75f), red(0.8f, 0.05f, 0.05f);
    linearFog(20, 60, fog);
    addCamera({0, 1, 0});
    MeshRenderer& floor = addBox({0, -0.5f, 40}, {40, 1, 80}, Vec4(red, 1));
    floor.lightingScale = 0;
    floor.emissive = Vec4(red, 1);
    frame();
    EXPECT_TRUE(near(at(640, 700), encoded(red), 3));  // a few units ahead
    EXPECT_TRUE(near(at(640, 369), encoded(fog), 3));  // near its end: 70 units off
}

TEST_F(RendererTest, CullsWhatTheCameraCannotSee) {
    plainSky({0.2f, 0.4f, 0.8f});
    addCamera();
    addSun();
    addBox({0, 0, 5}, {1, 1, 1}, colorFromHex(0xE02020), "ahead");
    addBox({0, 0, -5}, {1, 1, 1}, colorFromHex(0xE02020), "behind");
    addBox({40, 0, 5}, {1, 1, 1}, colorFromHex(0xE02020), "aside");
    addBox({0, 0, 2000}, {1, 1, 1}, colorFromHex(0xE02020), "past the far plane");
    MeshRenderer& hidden = addBox({0, 1, 5}, {1, 1, 1}, colorFromHex(0xE02020), "disabled");
    hidden.setEnabled(false);
    MeshRenderer& inactive = addBox({0, -1, 5}, {1, 1, 1}, colorFromHex(0xE02020), "inactive");
    inactive.sceneObject().setActive(false);
    frame();
    EXPECT_EQ(renderer->stats().meshRenderers, 4);
    EXPECT_EQ(renderer->stats().drawn, 1);
    EXPECT_EQ(renderer->stats().culled, 3);
}

// Whether or not the scene said it has lamps (and so had their programs readied), a lamp
// that comes later lights what it reaches.
class RendererLampTest : public RendererTest, public testing::WithParamInterface<bool> {};

TEST_P(RendererLampTest, PointLightBrightensWhatItReaches) {
    plainSky({0.02f, 0.02f, 0.05f});
    RenderSettings& s = renderSettings();
    s.ambientSky = s.ambientGround = Vec3(0.05f);
    s.pointLights = GetParam();
    addCamera({0, 3, -6}, {30, 0, 0});
    addBox({0, -0.5f, 0}, {20, 1, 20}, colorFromHex(0xC0C0C0), "floor");
    frame();
    Rgb dark = at(640, 400);
    Light& l = addWarmLamp();
    frame();
    Rgb lit = at(640, 400);
    EXPECT_GT(lit.r, dark.r + 60);
    EXPECT_GT(lit.r, lit.b);
    EXPECT_EQ(renderer->stats().pointLights, 1);
    // Intensity 0 (a flasher's off phase) is dark again.
    l.intensity = 0;
    frame();
    EXPECT_TRUE(near(at(640, 400), dark, 2));
}
INSTANTIATE_TEST_SUITE_P(ReadiedOrNot, RendererLampTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "LampsReadied" : "NoLampsExpected";
                         });

// Small triangles take their point lights per vertex and large ones per pixel: the pool of
// light looks the same either way, and a mesh made of both kinds draws and lights both.
TEST_F(RendererTest, PointLightPoolLooksTheSameOnSmallAndLargeTriangles) {
    plainSky(Vec3(0));
    RenderSettings& s = renderSettings();
    s.ambientSky = s.ambientGround = Vec3(0.05f);
    addCamera({0, 3, -6}, {30, 0, 0});
    Light& l = addWarmLamp();
    const Vec4 grey = colorFromHex(0xC0C0C0);
    auto floorMesh = [&](float tile, bool wall) {
        MeshBuilder b;
        for (float x = -10; x < 10; x += tile)
            for (float z = -10; z < 10; z += tile)
                b.quad({x, 0, z}, {x + tile, 0, z}, {x + tile, 0, z + tile}, {x, 0, z + tile},
                       vec3::up, grey);
        if (wall) b.quad({-10, 0, 4}, {10, 0, 4}, {10, 8, 4}, {-10, 8, 4}, {0, 0, -1}, grey);
        return b.build("floor");
    };
    // Tiles of 5 light per vertex under a street lamp's wide reach alone, per pixel under
    // the short one; either way the pool is the one the small tiles show.
    struct Case {
        const char* name;
        float tile;
        bool wall;
        float range;
    };
    const Case cases[] = {{"one large face", 20, false, 6},
                          {"small tiles", 1, false, 6},
                          {"small tiles and a large wall in one mesh", 1, true, 6},
                          {"medium tiles", 5, false, 6},
                          {"small tiles, a wide lamp", 1, false, 30},
                          {"medium tiles, a wide lamp", 5, false, 30}};
    const int xs[] = {640, 560, 480, 400, 320};  // from the pool's middle out to its edge
    std::vector<Rgb> reference;
    float referenceRange = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = engine.createObject("floor");
        o.addComponent<MeshRenderer>().mesh = floorMesh(c.tile, c.wall);
        l.intensity = c.range > 10 ? 0.5f : 2;
        l.range = c.range;
        frame();
        std::vector<Rgb> row;
        for (int x : xs) row.push_back(at(x, 420));
        EXPECT_GT(row[0].r, row[4].r + (c.range > 10 ? 5 : 40));  // brightest under the lamp
        if (c.range != referenceRange) {
            reference = row;
            referenceRange = c.range;
        }
        for (size_t i = 0; i < row.size(); ++i)
            EXPECT_TRUE(near(row[i], reference[i], 10))
                << "x " << xs[i] << ": " << row[i].r << " " << row[i].g << " " << row[i].b
                << " against " << reference[i].r << " " << reference[i].g << " " << reference[i].b;
        if (c.wall) {
            Rgb litWall = at(640, 150);
            l.intensity = 0;
            frame();
            EXPECT_GT(litWall.r, at(640, 150).r + 20);
            EXPECT_GT(at(640, 150).r, 20);  // the wall is there, unlit, not the black sky
        }
        engine.destroyImmediate(&o);
    }
}

// Mesh colours reach the screen as they are, dark ones included (the GPU holds them in
// bytes): lit by a white ambient alone, a face shows its own colour.
TEST_F(RendererTest, MeshColoursKeepTheirValueDarkOnesToo) {
    plainSky({0.2f, 0.4f, 0.8f});
    RenderSettings& s = renderSettings();
    s.ambientSky = s.ambientGround = Vec3(1);
    addCamera();
    MeshRenderer& box = addBox({0, 0, 5}, {2, 2, 2}, {1, 1, 1, 1});
    const Vec3 colours[] = {
        {0.002f, 0.004f, 0.001f}, {0.02f, 0.05f, 0.01f}, {0.3f, 0.15f, 0.6f}, {0.9f, 1.0f, 0.75f}};
    for (const Vec3& c : colours) {
        MeshBuilder b;
        b.box({0, 0, 0}, {2, 2, 2}, Vec4(c, 1));
        box.mesh = b.build("Box");
        frame();
        const Rgb got = at(640, 360), want = encoded(c);
        EXPECT_TRUE(near(got, want, 1))
            << c.x << " " << c.y << " " << c.z << ": " << got.r << " " << got.g << " " << got.b
            << " for " << want.r << " " << want.g << " " << want.b;
    }
}

TEST_F(RendererTest, TintEmissiveAndLightingScale) {
    plainSky({0.2f, 0.4f, 0.8f});
    addCamera();
    addSun();
    MeshRenderer& box = addBox({0, 0, 5}, {2, 2, 2}, colorFromHex(0xFFFFFF));
    box.tint = {1, 0, 0, 1};
    frame();
    Rgb tinted = at(640, 360);
    EXPECT_LT(tinted.g, 10);
    box.lightingScale = 0;
    box.emissive = {0, 1, 0, 1};
    frame();
    Rgb glow = at(640, 360);
    EXPECT_LT(glow.r, 10);
    EXPECT_GT(glow.g, 250);
    // See-through: the sky shows through a half-transparent box.
    box.lightingScale = 1;
    box.emissive = {0, 0, 0, 0};
    box.tint = {1, 0, 0, 0.5f};
    frame();
    Rgb blended = at(640, 360);
    EXPECT_GT(blended.b, 60);
    EXPECT_GT(blended.r, 60);
}

TEST_F(RendererTest, TextMeshDrawsOnItsObjectsPlane) {
    plainSky({0.0f, 0.0f, 0.0f});
    addCamera();
    SceneObject& o = engine.createObject("speed");
    o.transform().setPosition({0, 0, 3});
    TextMesh& t = o.addComponent<TextMesh>();
    t.text = "8888";
    t.characterSize = 0.4f;
    t.color = {1, 1, 1, 1};
    frame();
    // Bright pixels sit around the centre, about as wide as four digits.
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y).r > 200) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 640, 12);
    EXPECT_NEAR((minY + maxY) / 2.0, 360, 12);
    // A capital's height on screen: 0.4 units at 3 units away with a 60 degree view.
    double capPixels = 0.4 / (2 * 3 * std::tan(30 * kDeg2Rad)) * 720;
    EXPECT_NEAR(maxY - minY, capPixels, capPixels * 0.15);
    EXPECT_GT(maxX - minX, 2.5 * capPixels);

    // Upper-left anchor: the text hangs right of and below the object's origin.
    t.anchor = TextAnchor::UpperLeft;
    frame();
    bool leftOfCentre = false, aboveCentre = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y).r > 200) {
                leftOfCentre |= x < 636;
                aboveCentre |= y < 356;
            }
    EXPECT_FALSE(leftOfCentre);
    EXPECT_FALSE(aboveCentre);
}

TEST_F(RendererTest, LargeMeshesDrawOnlyTheStretchesInView) {
    // A 1000-unit floor of 10-unit tiles, the camera in its middle looking along it: the
    // stretches behind the camera are not drawn, those in view go in one draw while unlit,
    // and only those near the lamp are lit by it.
    plainSky({0.2f, 0.4f, 0.8f});
    RenderSettings& s = renderSettings();
    s.ambientSky = s.ambientGround = Vec3(0.2f);
    MeshBuilder b;
    for (float z = -500; z < 500; z += 10)
        for (float x = -10; x < 10; x += 10)
            b.quad({x, 0, z}, {x, 0, z + 10}, {x + 10, 0, z + 10}, {x + 10, 0, z}, vec3::up,
                   colorFromHex(0xC0C0C0));
    SceneObject& floor = engine.createObject("floor");
    MeshRenderer& r = floor.addComponent<MeshRenderer>();
    r.mesh = b.build("floor");
    const int allTriangles = static_cast<int>(r.mesh->indices.size() / 3);
    addCamera({0, 2, 0}, {5, 0, 0});
    frame();
    EXPECT_EQ(renderer->stats().drawn, 1);
    EXPECT_LT(renderer->stats().triangles, allTriangles * 3 / 5);
    Rgb nearFloor = at(640, 600), farFloor = at(640, 380);  // about 4 and 17 units ahead
    SceneObject& lamp = engine.createObject("lamp");
    lamp.transform().setPosition({0, 1, 4});
    Light& l = lamp.addComponent<Light>();
    l.range = 5;
    l.intensity = 2;
    frame();
    EXPECT_GT(renderer->stats().drawn, 1);        // the lit stretches on their own
    EXPECT_GT(at(640, 600).r, nearFloor.r + 40);  // the lit spot
    EXPECT_TRUE(near(at(640, 380), farFloor, 2));
}

TEST_F(RendererTest, DetailsAreLeftOutBeyondTheirDistanceAndOnlyThere) {
    // Red posts every 5 units for 1000 along the road in one mesh, and one post of its own
    // 300 ahead: with a detail distance of 150 the stretches of the row beyond it and the
    // single far post are not drawn, while the near posts look the same.
    postRowView();
    MeshRenderer& posts = engine.createObject("posts").addComponent<MeshRenderer>();
    posts.mesh = postRow(0xE02020, "posts");
    MeshRenderer& single = addBox({0, 0.5f, 300}, {0.3f, 1, 0.3f}, colorFromHex(0xE02020), "far");
    frame();
    const int allDrawn = renderer->stats().triangles;
    const Span everything = redSpan();
    ASSERT_TRUE(everything.any());
    posts.detailDistance = single.detailDistance = 150;
    frame();
    EXPECT_LT(renderer->stats().triangles, allDrawn / 3);
    EXPECT_EQ(renderer->stats().culled, 1);  // the single far post
    const Span nearOnly = redSpan();
    EXPECT_EQ(nearOnly.minX, everything.minX);  // the nearest posts, at the left
    EXPECT_EQ(nearOnly.maxY, everything.maxY);
}

TEST_F(RendererTest, ALargeMeshTakesItsFarFormStretchByStretch) {
    // The red row of posts above with a green far form on the same bounds, swapping from 150
    // on: the near posts stay red, the far ones turn green, and every stretch is drawn once,
    // in one form or the other (as many triangles as the red row alone). The row's centre is
    // 500 away, so choosing one form for the whole row would turn it all green.
    postRowView();
    MeshPtr red = postRow(0xE02020, "posts"), green = postRow(0x20E020, "posts far");
    ASSERT_EQ(red->bounds.extents, green->bounds.extents);
    MeshRenderer& posts = engine.createObject("posts").addComponent<MeshRenderer>();
    posts.mesh = red;
    frame();
    const int allRed = renderer->stats().triangles;
    const Span everything = redSpan();
    ASSERT_TRUE(everything.any());
    posts.lodMesh = green;
    posts.lodDistance = 150;
    frame();
    EXPECT_EQ(renderer->stats().triangles, allRed);
    const Span nearRed = redSpan();
    ASSERT_TRUE(nearRed.any());
    EXPECT_EQ(nearRed.minX, everything.minX);  // the nearest posts, at the left
    EXPECT_EQ(nearRed.maxY, everything.maxY);
    EXPECT_LT(nearRed.maxX, everything.maxX);  // the far ones (toward the middle) not red...
    int greenPixels = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb c = at(x, y);
            if (c.g > 100 && c.r < 60 && c.b < 60) ++greenPixels;
        }
    EXPECT_GT(greenPixels, 0);  // ...but green
}

// The quality's view distance moves the scene's fog, and with it what is drawn at all; its
// far forms move where the stand-ins and details take over. Back at full quality the picture
// is as before.
TEST_F(RendererTest, QualityMovesTheFogAndTheFarForms) {
    const Vec3 fog(0.7f, 0.7f, 0.75f);
    linearFog(10, 100, fog);
    addCamera();
    addSun();
    MeshRenderer& box = addBox({0, 0, 80}, {12, 12, 1}, colorFromHex(0xE02020));
    frame();
    const Rgb full = at(640, 360);
    ASSERT_EQ(renderer->stats().drawn, 1);
    renderer->setQuality({1, 0.7f, 1});  // the fog now ends at 70
    frame();
    EXPECT_EQ(renderer->stats().drawn, 0);
    EXPECT_TRUE(near(at(640, 360), encoded(fog), 2));
    renderer->setQuality({1, 1.5f, 1});  // at 150: the box stands out more than at full
    frame();
    EXPECT_GT(at(640, 360).r - at(640, 360).b, full.r - full.b);
    EXPECT_EQ(renderSettings().fogEnd, 100);  // the scene's own settings are left alone

    // A green stand-in from 100 on: drawn at 80 only once the far forms come in to 0.5.
    MeshBuilder b;
    b.box({0, 0, 0}, {1, 1, 1}, colorFromHex(0x20E020));
    box.lodMesh = b.build("stand-in");
    box.lodDistance = 100;
    renderer->setQuality({});
    renderSettings().fogMode = FogMode::Off;
    frame();
    EXPECT_GT(at(640, 360).r, at(640, 360).g);
    renderer->setQuality({1, 1, 0.5f});
    frame();
    EXPECT_GT(at(640, 360).g, at(640, 360).r);
}

// A smaller scene is drawn into a buffer of its own and scaled up into the same place, while
// the canvas keeps the window's pixels: a canvas edge stays one pixel sharp, the scene's edge
// spreads over a few. Back at full size the scene goes straight to the window again.
TEST_F(RendererTest, ASmallerSceneIsScaledUpAndTheCanvasStaysSharp) {
    plainSky({0.2f, 0.4f, 0.8f});
    addCamera();
    MeshRenderer& box = addBox({0, 0, 5}, {2, 2, 2}, colorFromHex(0xE02020));
    box.lightingScale = 0;
    box.emissive = Vec4(0.8f, 0.05f, 0.05f, 1);
    Canvas2D::current().rect({100.5f, 100, 200, 100}, {0, 1, 0, 1});
    auto softPixels = [&](int row) {  // along a row: pixels neither sky nor box
        int n = 0;
        for (int x = 0; x < width; ++x) {
            const Rgb c = at(x, row);
            n += !near(c, encoded({0.2f, 0.4f, 0.8f}), 3) &&
                 !near(c, encoded({0.8f, 0.05f, 0.05f}), 3);
        }
        return n;
    };
    frame();
    const int sharpEdges = softPixels(360);
    const Span full = redSpan();
    const Rgb canvasEdge = at(100, 150), canvasInside = at(101, 150);
    renderer->setQuality({0.5f, 1, 1});
    Canvas2D::current().rect({100.5f, 100, 200, 100}, {0, 1, 0, 1});
    frame();
    EXPECT_EQ(renderer->stats().sceneWidth, 640);
    EXPECT_EQ(renderer->stats().sceneHeight, 360);
    EXPECT_GT(softPixels(360), sharpEdges);
    const Span scaled = redSpan();
    EXPECT_NEAR(scaled.minX, full.minX, 2);
    EXPECT_NEAR(scaled.maxX, full.maxX, 2);
    EXPECT_NEAR(scaled.minY, full.minY, 2);
    EXPECT_NEAR(scaled.maxY, full.maxY, 2);
    // The canvas rectangle's left edge (half a pixel of cover, then solid green) as before.
    EXPECT_TRUE(near(at(100, 150), canvasEdge, 1));
    EXPECT_TRUE(near(at(101, 150), canvasInside, 1));
    EXPECT_TRUE(near(canvasInside, {0, 255, 0}, 1));
    renderer->setQuality({});
    frame();
    EXPECT_EQ(renderer->stats().sceneWidth, 1280);
    EXPECT_EQ(softPixels(360), sharpEdges);
}

TEST_F(RendererTest, NoCameraDrawsOnlyTheCanvas) {
    addBox({0, 0, 5}, {2, 2, 2}, colorFromHex(0xE02020));
    Canvas2D::current().rect({100, 100, 50, 50}, {0, 1, 0, 1});
    frame();
    EXPECT_TRUE(near(at(640, 360), {0, 0, 0}, 0));
    EXPECT_TRUE(near(at(125, 125), {0, 255, 0}, 1));
    EXPECT_TRUE(Canvas2D::current().commands().empty());  // cleared for the next frame
}

TEST_F(RendererTest, MeshesGoToTheGpuOnceAndLeaveWithTheirLastUser) {
    engine.registerScene("Empty", [](Engine&) {});
    plainSky({0.2f, 0.4f, 0.8f});
    addCamera();
    MeshBuilder b;
    b.box({0, 0, 0}, {1, 1, 1}, colorFromHex(0xE02020));
    MeshPtr shared = b.build("shared");
    for (int i = 0; i < 20; ++i) {
        SceneObject& o = engine.createObject("car");
        o.transform().setPosition({(i % 5) - 2.0f, (i / 5) - 2.0f, 8});
        o.addComponent<MeshRenderer>().mesh = shared;
    }
    addBox({0, 0, 20}, {3, 3, 1}, colorFromHex(0x2020E0), "own mesh");
    frame();
    EXPECT_EQ(renderer->stats().uploadedMeshes, 2);
    EXPECT_EQ(renderer->stats().meshBinds, 2);  // sorted by mesh within a distance band
    frame();
    EXPECT_EQ(renderer->stats().uploadedMeshes, 2);

    // After a scene change, only the mesh someone still holds stays on the GPU.
    engine.loadSceneNow("Empty");
    frame();
    EXPECT_EQ(renderer->stats().uploadedMeshes, 1);
    shared.reset();
    engine.loadSceneNow("Empty");
    frame();
    EXPECT_EQ(renderer->stats().uploadedMeshes, 0);
}

TEST_F(RendererTest, SceneUnloadPutsDefaultSettingsBack) {
    engine.registerScene("Next", [](Engine&) {});
    renderSettings().fogEnd = 42;
    engine.loadSceneNow("Next");
    EXPECT_EQ(renderSettings().fogEnd, RenderSettings{}.fogEnd);
}

TEST_F(RendererTest, SteadyFrameAllocatesNothing) {
    addCamera();
    addSun();
    for (int i = 0; i < 60; ++i)
        addBox({(i % 10) - 5.0f, (i / 10) - 3.0f, 12 + i * 0.5f}, {0.8f, 0.8f, 0.8f},
               colorFromHex(0x20A0E0));
    SceneObject& lamp = engine.createObject("lamp");
    lamp.transform().setPosition({0, 0, 10});
    lamp.addComponent<Light>().range = 10;
    SceneObject& label = engine.createObject("label");
    label.transform().setPosition({0, 2, 5});
    TextMesh& text = label.addComponent<TextMesh>();
    auto record = [&](int n) {
        Canvas2D& c = Canvas2D::current();
        c.rect({10, 10, 300, 60}, {0, 0, 0, 0.5f}, 12);
        c.icon({20, 15, 50, 50}, Icon::Coin, {1, 0.8f, 0.2f, 1});
        c.pushClip({0, 0, 640, 720});
        c.text({80, 10, 220, 60}, n % 2 ? "12345 KMH" : "999 KMH", 32, {1, 1, 1, 1});
        c.popClip();
        text.text = n % 2 ? "88" : "123";
    };
    for (int i = 0; i < 3; ++i) {
        record(i);
        renderer->render();
    }
    long allocations = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 10; ++i) {
            record(i);
            renderer->render();
        }
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace ot::test
