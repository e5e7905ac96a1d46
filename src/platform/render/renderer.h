// The forward renderer: draws the active scene from the main camera, then the 2D canvas,
// into the window's back buffer during the engine's render phase.
//
// Use:
//   auto window = Window::create({});
//   Renderer renderer(engine, *window);  // adds itself to the engine's systems
//   ... engine.step(dt) draws; window->swap() presents.
//   renderer.screenshot("shot.png");     // after a step, before the swap
//
// What a frame draws, in order:
//   1. the window cleared black (the bars around the 1280 x 720 canvas area)
//   2. every enabled MeshRenderer on an active object of this engine whose bounds meet the
//      camera's view (not smaller than a pixel, not wholly lost in fog), its lodMesh from
//      lodDistance on; opaque ones by coarse distance, near first, and by mesh: vertex
//      colour x tint, lit by the sun (the first enabled directional Light; light travels
//      along its object's forward), the hemisphere ambient and up to 16 point lights
//      nearest the camera (each object takes the 4 nearest that reach it), x lightingScale,
//      + emissive, then fog by view depth
//   3. the sky gradient with the sun's glow and disc, only where nothing was drawn
//   4. see-through meshes (tint alpha < 1), back to front
//   5. TextMesh text (unlit, fogged)
//   6. Canvas2D::current() over everything, scaled to the canvas area; then the canvas is
//      cleared for the next frame (see canvas2d.h)
// Steps 2 to 5 go into a texture of their own when the quality asks for a smaller scene (see
// render_quality.h), drawn up smoothly into the canvas area before step 6.
// At the end of the phase it waits for the previous frame to be finished, so at most one
// frame is in flight: the game never runs ahead of the picture, and a frame's time is what
// it costs.
//
// Design decisions:
// - Each mesh goes to the GPU once, the first time it is drawn (keyed by Mesh::gpuId), and
//   is released when the last MeshPtr to it goes; per object only a few uniforms change.
// - A mesh longer or wider than 120 units (a road piece's ground) is split on upload into
//   40-unit stretches, each culled and given its own point lights.
// - Written for Mesa's software rasteriser (llvmpipe), whose cost is pixels and runs both
//   sides of every branch: the sky is drawn last behind the scene, back faces are culled,
//   sun, ambient and the fog's colour are worked out per vertex (exact for flat-shaded
//   faces), and the fog law and point-light count are compiled into the shaders (the
//   variants of a scene's fog law are warmed up when it first shows, not mid-ride). Point
//   lights are worked out per vertex on triangles with edges up to 3 units (up to 8 under
//   lights of a long reach; a pixel then only mixes in its fog); on larger triangles each
//   point light costs every one of their pixels, lit or not, so scenery lit by lamps should be
//   built of small faces.
// - Lighting is done in linear light and encoded for the screen with gamma 2 at the end
//   (mesh and settings colours are linear). Canvas and TextMesh colours are screen colours.
// - The steady-state frame allocates nothing: draw lists, light lists and vertex buffers
//   are reused and only grow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/render_quality.h"
#include "platform/render/render_settings.h"
#include "platform/scene/engine.h"

namespace ot {

class Window;
class CanvasRenderer;
class Camera;
class MeshRenderer;
struct MeshCluster;

class Renderer : public EngineSystem {
  public:
    // Needs the window's GL context current (it is after Window::create). Adds itself to
    // the engine's systems; the destructor removes it and frees every GPU object.
    Renderer(Engine& engine, Window& window);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the shaders failed to build (logged); the frame is then only cleared.
    bool ok() const { return ok_; }

    // The picture's quality from the next frame on (full quality until set).
    void setQuality(const RenderQuality& quality);
    const RenderQuality& quality() const { return quality_; }

    void render() override;
    void sceneUnloading() override;

    // Writes the frame drawn last (the back buffer, before the swap) as a PNG of the canvas
    // area. False, logged, when the file cannot be written.
    bool screenshot(const std::string& pngPath);
    // Takes a screenshot at the end of the next render phase (for the input script).
    void requestScreenshot(const std::string& pngPath) { pendingShot_ = pngPath; }
    // Waits until the GPU has finished the frame (benchmarks time whole frames with it).
    void finish();
    // The canvas area of the back buffer as RGBA rows, top row first (after a step, before
    // the swap).
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    struct Stats {
        int meshRenderers = 0;  // enabled renderers with a mesh considered this frame
        int drawn = 0;  // draws after culling (unlit neighbouring stretches of a mesh share one)
        int culled = 0;
        int triangles = 0;
        int meshBinds = 0;  // vertex array switches
        int pointLights = 0;
        int uploadedMeshes = 0;               // meshes on the GPU now
        int sceneWidth = 0, sceneHeight = 0;  // pixels the 3D scene was drawn at
    };
    const Stats& stats() const { return stats_; }

  private:
    struct GpuMesh;
    struct DrawItem;
    struct PointLightData;
    struct TextVertex;

    bool buildShaders();
    // The texture the scene is drawn into at the quality's size; false (logged once) when
    // the driver will not make it, and the scene then goes straight to the window.
    bool ensureSceneTarget(int width, int height);
    void releaseSceneTarget();
    GpuMesh* gpuMeshFor(const MeshPtr& mesh);
    void releaseUnusedMeshes();
    // Readies the mesh programs of a fog law (and its lamps) on the bound target (0: the
    // window, 1: the scene's own buffer).
    void warmUp(int fogMode, bool pointLights, int target);
    void drawScene(Camera& camera);
    static int programIndex(int lightCount, int fogMode, bool perPixel);
    uint32_t meshProgram(int index);  // built on first use; 0 if it does not build
    void setFrameUniforms(int program);
    void addDrawItem(const MeshRenderer& r, GpuMesh& g, const MeshCluster& part, const Mat4& model,
                     const Bounds& worldBounds, float depth, bool joinPrevious = false);
    void drawItems(const std::vector<DrawItem>& items);
    void drawSky(const Mat4& viewProj, Vec3 sunDir, bool hasSun, float pixelsPerUnit);
    void buildSkyDome();
    void buildSunRings();
    void drawWorldText(const Mat4& viewProj, Vec3 eye, Vec3 forward);

    Engine& engine_;
    Window& window_;
    bool ok_ = false;
    Stats stats_;
    uint64_t frame_ = 0;        // frames since the last sweep of unused meshes was due
    uint64_t renderCount_ = 0;  // frames drawn

    // GL objects (ids)
    // Mesh programs by point-light count (0 to 4), whether those are lit per vertex or per
    // pixel, and fog mode (0 to 3).
    static constexpr int kMeshPrograms = 40;
    uint32_t meshProgram_[kMeshPrograms] = {};
    bool meshProgramFailed_[kMeshPrograms] = {};
    uint64_t programFrame_[kMeshPrograms] = {};  // frame whose shared uniforms it holds
    struct FrameState {
        Mat4 viewProj{1.0f};
        Vec3 eye{0}, forward{0, 0, 1}, sunDir{0, -1, 0}, sunColor{0};
        bool hasSun = false;
    } frameState_;
    uint32_t skyProgram_ = 0, sunProgram_ = 0, textProgram_ = 0;
    uint32_t skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
    int skyIndexCount_ = 0;
    int skyFoggedFirst_ = 0;  // the dome's first index drawn with fog (see buildSkyDome)
    uint32_t sunVao_ = 0, sunVbo_ = 0, sunIbo_ = 0;
    int sunIndexCount_ = 0;
    uint32_t textVao_ = 0, textVbo_ = 0;  // 3D text, rebuilt each frame
    uint32_t atlasTexture_ = 0;
    struct MeshUniforms {
        int viewProj, model, normalMat, tint, emissive, lightingScale, camPos, camForward, sunDir,
            sunColor, ambientSky, ambientGround, fogColor, fogParams, sunGlow, exposure, lightPos,
            lightColor;
    } mu_[kMeshPrograms]{};
    struct SkyUniforms {
        int viewProj, zenith, horizon, ground, curve, sunDir, glowColor, glowParams, fogOn,
            fogColor, skyFog, exposure, turn;
    } su_{};
    struct SunUniforms {
        int viewProj, sunDir, radius, fade, haloColor, rim;
    } sunu_{};
    struct TextUniforms {
        int viewProj, atlas, camPos, camForward, fogMode, fogColor, fogParams;
    } tu_{};

    RenderQuality quality_;
    // The frame's scene settings as drawn: the scene's own with the quality's view distance.
    RenderSettings view_;
    float farForms_ = 1.0f;
    // The scene's own buffer (0 while the scene goes straight to the window), drawn up into
    // the canvas area by presentProgram_.
    uint32_t sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneW_ = 0, sceneH_ = 0;
    uint32_t presentProgram_ = 0, presentVao_ = 0;
    int presentScene_ = -1;

    std::unordered_map<uint32_t, std::unique_ptr<GpuMesh>> meshes_;
    std::vector<DrawItem> opaque_, blended_;
    std::vector<PointLightData> pointLights_;
    std::vector<TextVertex> textVertices_;
    std::vector<uint8_t> pixels_;
    std::unique_ptr<CanvasRenderer> canvas_;
    std::string pendingShot_;
    void* previousFrame_ = nullptr;   // fence at the end of the previous frame (GLsync)
    int warmedFogMode_ = -1;          // fog law whose mesh programs have been warmed up
    bool warmedPointLights_ = false;  // and whether its point-lit ones were
    int warmedTarget_ = 0;            // on which target (see warmUp)
    MeshPtr warmMesh_;
};

}  // namespace ot
