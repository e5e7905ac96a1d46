#include "platform/render/renderer.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/base/log.h"
#include "platform/render/camera.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/enabled_list.h"
#include "platform/render/font.h"
#include "platform/render/gl.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/text_mesh.h"
#include "platform/render/window.h"

namespace ot {

using namespace gl;
using Mat3 = glm::mat3;

namespace {

constexpr int kMaxPointLights = 16;       // nearest the camera, per frame
constexpr int kMaxLightsPerObject = 4;    // of those, the nearest reaching an object
constexpr int kReleaseInterval = 120;     // frames between sweeps of unused GPU meshes
constexpr float kMinPixelRadius = 0.75f;  // objects smaller on screen are not drawn
constexpr float kClusterSpan = 120;       // meshes larger than this across x or z are split
constexpr float kClusterSize = 40;        // into stretches this size
constexpr uint32_t kJoinGap = 3 * 128;    // indices of culled stretches a joined draw may span
// Point lights are worked out per vertex on triangles small enough for their pools of light
// to stay round: edges up to 3 units for any scenery light (they reach 11 and more), and up
// to about 0.28 x the shortest reach among a draw's lights for longer ones, whose pools are
// broader and softer (road works' lamps reach 20, street lamps 30). Larger triangles light
// their pixels one by one. By size class: the longest edge, the reach it needs.
constexpr int kSizeClasses = 4;  // the last: lit per pixel
constexpr float kClassEdge[kSizeClasses - 1] = {3.0f, 5.5f, 8.0f};
constexpr float kClassReach[kSizeClasses - 1] = {0.0f, 20.0f, 28.0f};

// --- shaders (the GLSL subset shared by 330 core and ES 3.00) ------------------------------

// Meshes. Sun and ambient light are per vertex (exact for flat faces); so are the fog's
// colour (with the sun's scatter) and the view depth the fog grows with. Without point
// lights the vertex hands over the finished, screen-encoded colour and a pixel only mixes
// in the fog: llvmpipe pays per pixel, so that is the path nearly every object takes.
// The point lights, for both stages: per vertex on small triangles, per pixel on large ones.
const char* kPointLights = R"(
#if LIGHT_COUNT > 0
uniform vec4 uLightPos[LIGHT_COUNT];    // position, 1 / range squared
uniform vec3 uLightColor[LIGHT_COUNT];  // colour x intensity
#endif
vec3 pointLights(vec3 world, vec3 n) {
    vec3 light = vec3(0.0);
#if LIGHT_COUNT > 0
    for (int i = 0; i < LIGHT_COUNT; ++i) {  // a constant count: unrolled, no loop mask
        vec3 toLight = uLightPos[i].xyz - world;
        float d2 = dot(toLight, toLight);
        float fall = max(1.0 - d2 * uLightPos[i].w, 0.0);
        float facing = max(dot(n, toLight) * inversesqrt(d2 + 1e-4), 0.0) * 0.85 + 0.15;
        light += uLightColor[i] * (fall * fall * facing);
    }
#endif
    return light;
}
)";

const char* kMeshVertex = R"(
in vec3 aPos;
in vec3 aNormal;
in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uTint;
uniform vec3 uEmissive;
uniform float uLightingScale;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec4 uSunGlow;  // glow colour, fog scatter toward the sun (0 without a sun)
uniform float uExposure;
// Every face of a built mesh has one colour and one normal, so what depends on them alone is
// the same at all three corners: handed over flat, a pixel does not interpolate it.
#if PIXEL_LIGHTS || LIGHT_COUNT == 0
flat out vec4 vColor;  // the encoded lit colour; with point lights per pixel: the albedo
#else
out vec4 vColor;
#endif
out vec4 vFog;  // encoded fog colour, view depth
#if PIXEL_LIGHTS
flat out vec3 vLight;
out vec3 vWorld;
flat out vec3 vNormal;
#endif
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMat * aNormal);
    vec4 albedo = vec4(aColor.rgb * aColor.rgb, aColor.a) * uTint;  // stored gamma 2
    vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) +
                 uSunColor * max(dot(n, -uSunDir), 0.0);
    vec3 toVertex = world.xyz - uCamPos;
    float s = max(dot(toVertex * inversesqrt(dot(toVertex, toVertex) + 1e-6), -uSunDir), 0.0);
    s *= s;
    s *= s;
    s *= s;
    vec3 fogColor = mix(uFogColor, uSunGlow.rgb, uSunGlow.w * s) * uExposure;
    vFog = vec4(sqrt(clamp(fogColor, 0.0, 1.0)), dot(toVertex, uCamForward));
#if PIXEL_LIGHTS
    vColor = albedo;
    vLight = light;
    vWorld = world.xyz;
    vNormal = n;
#else
    light += pointLights(world.xyz, n);
    vec3 c = (albedo.rgb * light * uLightingScale + uEmissive) * uExposure;
    vColor = vec4(sqrt(clamp(c, 0.0, 1.0)), albedo.a);
#endif
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFragment = R"(
#if PIXEL_LIGHTS || LIGHT_COUNT == 0
flat in vec4 vColor;
#else
in vec4 vColor;
#endif
in vec4 vFog;
#if PIXEL_LIGHTS
flat in vec3 vLight;
in vec3 vWorld;
flat in vec3 vNormal;
uniform float uLightingScale;
uniform vec3 uEmissive;
uniform float uExposure;
#endif
uniform vec3 uFogParams;  // linear: scale and offset of depth; exponential: density
out vec4 fragColor;

void main() {
#if PIXEL_LIGHTS
    // One normal per face (flat shading), handed over as it stands.
    vec3 light = vLight + pointLights(vWorld, vNormal);
    vec3 c = sqrt(clamp((vColor.rgb * light * uLightingScale + uEmissive) * uExposure, 0.0, 1.0));
#else
    vec3 c = vColor.rgb;
#endif
#if FOG_MODE == 1
    c = mix(c, vFog.rgb, clamp(vFog.w * uFogParams.x + uFogParams.y, 0.0, 1.0));
#elif FOG_MODE == 2
    c = mix(c, vFog.rgb, 1.0 - exp2(-uFogParams.z * vFog.w));
#elif FOG_MODE == 3
    float x = uFogParams.z * vFog.w;
    c = mix(c, vFog.rgb, 1.0 - exp2(-x * x));
#endif
    fragColor = vec4(c, vColor.a);
}
)";

// The sky: a dome of directions around the camera at the far plane, drawn after the scene so
// only empty pixels pay for it. The gradient, the sun's glow and the fog band are worked out
// per vertex (the dome's rings crowd near the horizon, where they change fastest); a pixel
// only passes its colour on. The sun has rings of its own (see kSunVertex).
const char* kSkyVertex = R"(
in vec3 aDir;
uniform mat4 uViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uCurve;
uniform vec3 uSunDir;
uniform vec3 uGlowColor;
uniform vec4 uGlowParams;  // strength, sharpness, unused, 1 with a sun
uniform int uFogOn;
uniform vec3 uFogColor;
uniform vec2 uSkyFog;  // 1 / height, sun scatter
uniform float uExposure;
uniform vec2 uTurn;  // the sun's azimuth as (sin, cos): where the dome's azimuth 0 goes
out vec3 vColor;
void main() {
    vec3 dir = normalize(vec3(aDir.x * uTurn.y + aDir.z * uTurn.x, aDir.y,
                              aDir.z * uTurn.y - aDir.x * uTurn.x));
    float e = dir.y;
    vec3 c;
    if (e >= 0.0) c = mix(uHorizon, uZenith, mix(e, sqrt(e), uCurve));
    else c = mix(uHorizon, uGround, clamp(-e * 6.0, 0.0, 1.0));
    float s = max(dot(dir, -uSunDir), 0.0) * uGlowParams.w;
    c += uGlowColor * (uGlowParams.x * pow(s, uGlowParams.y));
    if (uFogOn != 0) {
        vec3 fogColor = mix(uFogColor, uGlowColor, uSkyFog.y * pow(s, 8.0));
        c = mix(c, fogColor, clamp(1.0 - e * uSkyFog.x, 0.0, 1.0));
    }
    vColor = sqrt(clamp(c * uExposure, 0.0, 1.0));
    gl_Position = (uViewProj * vec4(dir, 0.0)).xyww;
}
)";

const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun: a disc with a soft rim and a halo round it, worked out per vertex on rings around
// its centre (see buildSunRings), so a pixel only passes its colour on. The disc's rim is a
// ring a pixel wide whose alpha goes from 1 to the halo's.
const char* kSunVertex = R"(
in vec4 aRing;  // direction round the centre (cos, sin), radius in disc radii, rim side
                // (-1, 1 the rim's inner and outer edge, 2 the halo's end)
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform float uRadius;    // tangent of the disc's angular radius
uniform float uFade;      // the fog band's hold on the sun, 0..1
uniform float uRim;       // half a pixel, in disc radii
uniform vec3 uHaloColor;  // screen-encoded
out vec4 vColor;
void main() {
    float r = aRing.z + clamp(aRing.w, -1.0, 1.0) * uRim;
    float disc = aRing.z < 1.0 || aRing.w < 0.0 ? 1.0 : 0.0;
    float halo = 0.55 * exp2(-0.8 * max(r - 1.0, 0.0)) * (1.0 - smoothstep(4.0, 8.0, r));
    if (aRing.w > 1.5) halo = 0.0;
    vColor = vec4(mix(uHaloColor, vec3(1.0, 0.99, 0.95), disc), max(disc, halo) * (1.0 - uFade));
    vec3 c = -uSunDir;
    vec3 u = normalize(abs(c.y) < 0.99 ? cross(vec3(0.0, 1.0, 0.0), c) : vec3(1.0, 0.0, 0.0));
    vec3 v = cross(c, u);
    vec2 q = aRing.xy * r;
    gl_Position = (uViewProj * vec4(c + (u * q.x + v * q.y) * uRadius, 0.0)).xyww;
}
)";

const char* kSunFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kTextVertex = R"(
in vec3 aPos;
in vec2 aUV;
in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUV = aUV;
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kTextFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uAtlas;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
uniform int uFogMode;
uniform vec3 uFogColor;   // screen-encoded
uniform vec3 uFogParams;  // as for meshes
out vec4 fragColor;
void main() {
    float s = texture(uAtlas, vUV).r;
    float w = max(fwidth(s), 1e-4);
    float alpha = clamp((s - 0.5) / w + 0.5, 0.0, 1.0) * vColor.a;
    if (alpha <= 0.0) discard;
    vec3 c = vColor.rgb;
    if (uFogMode != 0) {
        float d = dot(vWorld - uCamPos, uCamForward);
        float f;
        if (uFogMode == 1) f = clamp(d * uFogParams.x + uFogParams.y, 0.0, 1.0);
        else if (uFogMode == 2) f = 1.0 - exp2(-uFogParams.z * d);
        else f = 1.0 - exp2(-(uFogParams.z * d) * (uFogParams.z * d));
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, alpha);
}
)";

// The scene's own texture drawn up into the canvas area, a quad over the viewport.
const char* kPresentVertex = R"(
out vec2 vUV;
void main() {
    int i = gl_VertexID;  // two triangles: the driver's fast path for a plain textured quad
    vec2 p = vec2(i == 1 || i == 2 || i == 4 ? 1.0 : -1.0, i == 2 || i == 4 || i == 5 ? 1.0 : -1.0);
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kPresentFragment = R"(
in vec2 vUV;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUV); }
)";

// Frustum planes (normal, distance; inside when dot(n, p) + d >= 0) of a GL clip matrix.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    bool intersects(const Bounds& b) const {
        for (const Vec4& p : planes) {
            Vec3 n(p);
            float r = std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y +
                      std::fabs(n.z) * b.extents.z;
            if (glm::dot(n, b.center) + p.w < -r) return false;
        }
        return true;
    }
};

// The screen encoding: gamma 2 (a square root), cheap per pixel and close to sRGB.
Vec3 encodeForScreen(Vec3 linear) {
    return glm::sqrt(glm::clamp(linear, Vec3(0), Vec3(1)));
}

int fogModeIndex(FogMode m) {
    switch (m) {
    case FogMode::Linear:
        return 1;
    case FogMode::Exponential:
        return 2;
    case FogMode::ExponentialSquared:
        return 3;
    default:
        return 0;
    }
}

std::atomic<uint32_t> g_nextGpuId{1};

// A vertex as the GPU holds it, half the size of Vertex: llvmpipe fetches every vertex of a
// draw through memory. The normal as signed 10-bit parts (flat faces need no more); the
// colour as bytes, gamma 2 encoded so that dark colours keep their steps (the shader
// squares it back), alpha as it stands.
struct GpuVertex {
    Vec3 position;
    uint32_t normal;
    uint8_t color[4];
};

uint32_t packSigned10(float v) {
    const int q = static_cast<int>(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f));
    return static_cast<uint32_t>(q) & 0x3ffu;
}

uint8_t packUnit8(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

GpuVertex packVertex(const Vertex& v) {
    GpuVertex g;
    g.position = v.position;
    g.normal =
        packSigned10(v.normal.x) | packSigned10(v.normal.y) << 10 | packSigned10(v.normal.z) << 20;
    const Vec4 c = glm::clamp(v.color, Vec4(0), Vec4(1));
    g.color[0] = packUnit8(std::sqrt(c.x));
    g.color[1] = packUnit8(std::sqrt(c.y));
    g.color[2] = packUnit8(std::sqrt(c.z));
    g.color[3] = packUnit8(c.w);
    return g;
}

}  // namespace

// A stretch of a large mesh's triangles (its index buffer is sorted by stretch).
struct MeshCluster {
    uint32_t firstIndex = 0, indexCount = 0;
    Bounds bounds;       // local
    Vec3 cell{0, 0, 0};  // local centre of its square of the split (at the mesh's mid height)
    // Its first indices by size class: vertexLit[c] are the triangles small enough to light
    // per vertex under lights reaching kClassReach[c] and more.
    uint32_t vertexLit[kSizeClasses - 1] = {};
};

struct Renderer::GpuMesh {
    uint32_t id = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    GLenum indexType = GL_UNSIGNED_INT;  // 16-bit where the vertices allow
    uint32_t indexSize = 4;
    const Mesh* raw = nullptr;
    std::weak_ptr<const Mesh> owner;
    std::vector<MeshCluster> clusters;  // one for a mesh of ordinary size
};

struct Renderer::DrawItem {
    GpuMesh* mesh;
    uint32_t firstIndex, indexCount;
    Mat4 model;
    Vec4 tint;
    Vec3 emissive;
    float lightingScale;
    float depth;  // camera distance to the bounds' centre
    int variant;  // mesh program (see programIndex)
    uint64_t key;
    int lightCount;
    Vec4 lightPos[kMaxLightsPerObject];  // position, 1 / range squared
    Vec3 lightColor[kMaxLightsPerObject];
};

struct Renderer::PointLightData {
    Vec3 position;
    float range;
    Vec3 color;  // x intensity
    float distance2;
};

struct Renderer::TextVertex {
    Vec3 pos;
    Vec2 uv;
    Vec4 color;
};

Renderer::Renderer(Engine& engine, Window& window) : engine_(engine), window_(window) {
    ok_ = buildShaders();
    canvas_ = std::make_unique<CanvasRenderer>(window.isGLES());
    ok_ = ok_ && canvas_->ok();

    // The font atlas: one 8-bit channel, sampled smoothly for the distance field.
    const FontAtlas& atlas = FontAtlas::get();
    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    buildSkyDome();
    buildSunRings();
    glGenVertexArrays(1, &textVao_);
    glGenBuffers(1, &textVbo_);
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    const GLsizei stride = sizeof(TextVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(TextVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(TextVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(TextVertex, color));
    glBindVertexArray(0);

    meshes_.reserve(512);
    opaque_.reserve(1024);
    blended_.reserve(64);
    pointLights_.reserve(64);
    textVertices_.reserve(6 * 256);
    engine_.addSystem(this);
    window_.setFramesPaced(true);
}

Renderer::~Renderer() {
    engine_.removeSystem(this);
    window_.setFramesPaced(false);
    if (previousFrame_) glDeleteSync(static_cast<GLsync>(previousFrame_));
    releaseSceneTarget();
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
    }
    canvas_.reset();
    for (GLuint p : meshProgram_)
        if (p) glDeleteProgram(p);
    for (GLuint p : {skyProgram_, sunProgram_, textProgram_, presentProgram_})
        if (p) glDeleteProgram(p);
    glDeleteVertexArrays(1, &presentVao_);
    glDeleteVertexArrays(1, &sunVao_);
    glDeleteBuffers(1, &sunVbo_);
    glDeleteBuffers(1, &sunIbo_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteBuffers(1, &skyVbo_);
    glDeleteBuffers(1, &skyIbo_);
    glDeleteVertexArrays(1, &textVao_);
    glDeleteBuffers(1, &textVbo_);
    glDeleteTextures(1, &atlasTexture_);
}

int Renderer::programIndex(int lightCount, int fogMode, bool perPixel) {
    return ((perPixel && lightCount > 0 ? kMaxLightsPerObject + 1 : 0) + lightCount) * 4 + fogMode;
}

GLuint Renderer::meshProgram(int index) {
    if (meshProgram_[index] || meshProgramFailed_[index]) return meshProgram_[index];
    // Branches cost both of their sides on every pixel on llvmpipe, so the fog law and the
    // number of point lights are settled when compiling.
    const int lights = index / 4 % (kMaxLightsPerObject + 1), fog = index % 4;
    const bool perPixel = index / 4 > kMaxLightsPerObject;
    std::string defines = "#define FOG_MODE " + std::to_string(fog) + "\n#define LIGHT_COUNT " +
                          std::to_string(lights) + "\n#define PIXEL_LIGHTS " +
                          (perPixel ? "1" : "0") + "\n";
    GLuint m = buildProgram(lights ? "point-lit mesh" : "mesh",
                            (defines + kPointLights + kMeshVertex).c_str(),
                            (defines + kPointLights + kMeshFragment).c_str(), window_.isGLES(),
                            {"aPos", "aNormal", "aColor"});
    if (!m) {
        meshProgramFailed_[index] = true;
        return 0;
    }
    auto u = [m](const char* n) { return glGetUniformLocation(m, n); };
    mu_[index] = {u("uViewProj"), u("uModel"),         u("uNormalMat"),  u("uTint"),
                  u("uEmissive"), u("uLightingScale"), u("uCamPos"),     u("uCamForward"),
                  u("uSunDir"),   u("uSunColor"),      u("uAmbientSky"), u("uAmbientGround"),
                  u("uFogColor"), u("uFogParams"),     u("uSunGlow"),    u("uExposure"),
                  u("uLightPos"), u("uLightColor")};
    meshProgram_[index] = m;
    programFrame_[index] = 0;
    return m;
}

bool Renderer::buildShaders() {
    bool es = window_.isGLES();
    // The mesh programs are built when first needed (a scene's at its load, see warmUp); the
    // plainest one now, to find faults early. Each program held costs about half a megabyte
    // of the driver's memory, so none is built that the scene in view has no use for.
    if (!meshProgram(programIndex(0, 0, false))) return false;
    skyProgram_ = buildProgram("sky", kSkyVertex, kSkyFragment, es, {"aDir"});
    sunProgram_ = buildProgram("sun", kSunVertex, kSunFragment, es, {"aRing"});
    textProgram_ = buildProgram("text", kTextVertex, kTextFragment, es, {"aPos", "aUV", "aColor"});
    if (!skyProgram_ || !sunProgram_ || !textProgram_) return false;
    // Without it the scene is always drawn at full size.
    presentProgram_ = buildProgram("scene present", kPresentVertex, kPresentFragment, es, {});
    presentScene_ = glGetUniformLocation(presentProgram_, "uScene");
    glGenVertexArrays(1, &presentVao_);
    auto u = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    GLuint s = skyProgram_;
    su_ = {u(s, "uViewProj"), u(s, "uZenith"),   u(s, "uHorizon"),   u(s, "uGround"),
           u(s, "uCurve"),    u(s, "uSunDir"),   u(s, "uGlowColor"), u(s, "uGlowParams"),
           u(s, "uFogOn"),    u(s, "uFogColor"), u(s, "uSkyFog"),    u(s, "uExposure"),
           u(s, "uTurn")};
    GLuint sp = sunProgram_;
    sunu_ = {u(sp, "uViewProj"), u(sp, "uSunDir"),    u(sp, "uRadius"),
             u(sp, "uFade"),     u(sp, "uHaloColor"), u(sp, "uRim")};
    GLuint t = textProgram_;
    tu_ = {u(t, "uViewProj"), u(t, "uAtlas"),    u(t, "uCamPos"),   u(t, "uCamForward"),
           u(t, "uFogMode"),  u(t, "uFogColor"), u(t, "uFogParams")};
    return true;
}

// Splits a mesh longer or wider than kClusterSpan into square stretches of kClusterSize
// (across x and z, by each triangle's centre) so that the parts out of view are not drawn
// and each part takes only the point lights near it. Within a stretch the small triangles
// (lit per vertex) come first, then the medium ones (per vertex under wide lights only), then
// the large ones (lit per pixel). Returns the index buffer in cluster order; a mesh of
// ordinary size is one cluster.
static std::vector<uint32_t> clusterMesh(const Mesh& mesh, std::vector<MeshCluster>& clusters) {
    clusters.clear();
    const Bounds& b = mesh.bounds;
    const size_t triangles = mesh.indices.size() / 3;
    const bool split = std::max(b.extents.x, b.extents.z) * 2 > kClusterSpan && triangles >= 64;
    const Vec3 lo = b.min();
    const int nx =
        split ? std::max(1, static_cast<int>(std::ceil(b.extents.x * 2 / kClusterSize))) : 1;
    const int nz =
        split ? std::max(1, static_cast<int>(std::ceil(b.extents.z * 2 / kClusterSize))) : 1;
    // (cell x 3 + size class: small, medium, large; triangle)
    std::vector<std::pair<int, uint32_t>> cellOf(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const Vec3 p[3] = {mesh.vertices[mesh.indices[3 * t]].position,
                           mesh.vertices[mesh.indices[3 * t + 1]].position,
                           mesh.vertices[mesh.indices[3 * t + 2]].position};
        const Vec3 c = (p[0] + p[1] + p[2]) / 3.0f;
        int cx = std::clamp(static_cast<int>((c.x - lo.x) / kClusterSize), 0, nx - 1);
        int cz = std::clamp(static_cast<int>((c.z - lo.z) / kClusterSize), 0, nz - 1);
        float longest2 = 0;
        for (int k = 0; k < 3; ++k) {
            Vec3 e = p[k] - p[(k + 1) % 3];
            longest2 = std::max(longest2, glm::dot(e, e));
        }
        int size = 0;
        while (size < kSizeClasses - 1 && longest2 > kClassEdge[size] * kClassEdge[size]) ++size;
        cellOf[t] = {(cz * nx + cx) * kSizeClasses + size, static_cast<uint32_t>(t)};
    }
    std::stable_sort(cellOf.begin(), cellOf.end(),
                     [](const auto& a, const auto& c) { return a.first < c.first; });
    std::vector<uint32_t> out;
    out.reserve(mesh.indices.size());
    for (size_t i = 0; i < cellOf.size();) {
        const int cell = cellOf[i].first / kSizeClasses;
        MeshCluster cl;
        cl.firstIndex = static_cast<uint32_t>(out.size());
        Vec3 cmin(INFINITY), cmax(-INFINITY);
        for (; i < cellOf.size() && cellOf[i].first / kSizeClasses == cell; ++i) {
            for (int c = cellOf[i].first % kSizeClasses; c < kSizeClasses - 1; ++c)
                cl.vertexLit[c] += 3;
            for (int k = 0; k < 3; ++k) {
                uint32_t v = mesh.indices[3 * cellOf[i].second + k];
                out.push_back(v);
                cmin = glm::min(cmin, mesh.vertices[v].position);
                cmax = glm::max(cmax, mesh.vertices[v].position);
            }
        }
        cl.indexCount = static_cast<uint32_t>(out.size()) - cl.firstIndex;
        cl.bounds = split ? Bounds{(cmin + cmax) * 0.5f, (cmax - cmin) * 0.5f} : b;
        cl.cell =
            split ? Vec3(lo.x + (static_cast<float>(cell % nx) + 0.5f) * kClusterSize, b.center.y,
                         lo.z + (static_cast<float>(cell / nx) + 0.5f) * kClusterSize)
                  : b.center;
        clusters.push_back(cl);
    }
    return out;
}

Renderer::GpuMesh* Renderer::gpuMeshFor(const MeshPtr& mesh) {
    if (mesh->gpuId) {
        auto it = meshes_.find(mesh->gpuId);
        if (it != meshes_.end() && it->second->raw == mesh.get()) return it->second.get();
    }
    if (mesh->indices.empty() || mesh->vertices.empty()) return nullptr;
    auto g = std::make_unique<GpuMesh>();
    g->id = g_nextGpuId.fetch_add(1);
    g->raw = mesh.get();
    g->owner = mesh;
    g->indexCount = static_cast<GLsizei>(mesh->indices.size());
    glGenVertexArrays(1, &g->vao);
    glGenBuffers(1, &g->vbo);
    glGenBuffers(1, &g->ibo);
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    std::vector<GpuVertex> packed(mesh->vertices.size());
    std::transform(mesh->vertices.begin(), mesh->vertices.end(), packed.begin(), packVertex);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(GpuVertex)),
                 packed.data(), GL_STATIC_DRAW);
    std::vector<uint32_t> indices = clusterMesh(*mesh, g->clusters);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    if (mesh->vertices.size() <= 0xffff) {
        std::vector<uint16_t> shortIndices(indices.begin(), indices.end());
        g->indexType = GL_UNSIGNED_SHORT;
        g->indexSize = 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(shortIndices.size() * sizeof(uint16_t)),
                     shortIndices.data(), GL_STATIC_DRAW);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
    }
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(GpuVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                          (void*)offsetof(GpuVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          (void*)offsetof(GpuVertex, color));
    glBindVertexArray(0);
    mesh->gpuId = g->id;
    GpuMesh* raw = g.get();
    meshes_.emplace(g->id, std::move(g));
    return raw;
}

void Renderer::releaseUnusedMeshes() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second->owner.expired()) {
            GpuMesh& m = *it->second;
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::sceneUnloading() {
    renderSettings() = RenderSettings{};
    frame_ = 0;  // sweep released meshes at the next frame
}

void Renderer::setQuality(const RenderQuality& quality) {
    quality_ = quality;
    quality_.sceneScale = std::clamp(quality.sceneScale, 0.25f, 1.0f);
    quality_.viewDistance = std::max(quality.viewDistance, 0.05f);
    quality_.farForms = std::max(quality.farForms, 0.0f);
}

bool Renderer::ensureSceneTarget(int width, int height) {
    if (sceneFbo_ && sceneW_ == width && sceneH_ == height) return true;
    releaseSceneTarget();
    if (!presentProgram_) return false;
    // A texture drawn up by a quad, not a blit: the software rasteriser's blit waits for the
    // scene to be finished (5 ms of the frame on two cores), a texture read does not.
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glGenTextures(1, &sceneColor_);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        logWarning("renderer: cannot make a " + std::to_string(width) + "x" +
                   std::to_string(height) + " scene buffer; the scene is drawn at full size");
        releaseSceneTarget();
        glDeleteProgram(presentProgram_);
        presentProgram_ = 0;  // not tried again
        return false;
    }
    sceneW_ = width;
    sceneH_ = height;
    return true;
}

void Renderer::releaseSceneTarget() {
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteTextures(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
    sceneW_ = sceneH_ = 0;
}

void Renderer::render() {
    stats_ = Stats{};
    ++renderCount_;
    if (frame_++ % kReleaseInterval == 0) releaseUnusedMeshes();
    // The scene as this quality draws it: its fog (and so what is drawn at all) pulled in or
    // pushed out by the view distance.
    view_ = renderSettings();
    view_.fogStart *= quality_.viewDistance;
    view_.fogEnd *= quality_.viewDistance;
    view_.fogDensity /= quality_.viewDistance;
    farForms_ = quality_.farForms;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // With a camera the clear is the sky's colour straight down (the fog, or the sky's
    // ground colour without fog), which the dome does not reach.
    Camera* camera = Camera::main();
    const bool drawsScene = ok_ && camera && &camera->engine() == &engine_;
    const RenderSettings& rs = view_;
    const Vec3 bottom =
        drawsScene ? encodeForScreen((rs.fogMode != FogMode::Off ? rs.fogColor : rs.skyGround) *
                                     rs.exposure)
                   : Vec3(0);
    glClearColor(bottom.x, bottom.y, bottom.z, 1);
    glDepthMask(GL_TRUE);
    PixelRect vp = window_.canvasViewport();
    // The scene in a texture of its own when the quality wants it smaller.
    const int w = std::max(1, static_cast<int>(std::lround(vp.w * quality_.sceneScale)));
    const int h = std::max(1, static_cast<int>(std::lround(vp.h * quality_.sceneScale)));
    const bool own = drawsScene && (w != vp.w || h != vp.h) && ensureSceneTarget(w, h);
    if (!own && sceneFbo_) releaseSceneTarget();
    if (own) {
        // The window's bars and canvas area take the clear; the scene's quad covers the area.
        glViewport(0, 0, window_.drawableWidth(), window_.drawableHeight());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    }
    // The driver builds a program's code for the kind of buffer it first draws into: warm up
    // on the scene's own.
    const int fog = fogModeIndex(view_.fogMode);
    const bool lamps = view_.pointLights;
    const int target = own ? 1 : 0;
    if (ok_ && (fog != warmedFogMode_ || (lamps && !warmedPointLights_) || target != warmedTarget_))
        warmUp(fog, lamps, target);
    if (own) {
        glViewport(0, 0, w, h);
    } else {
        glViewport(0, 0, window_.drawableWidth(), window_.drawableHeight());
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!own) glViewport(vp.x, vp.y, vp.w, vp.h);

    if (drawsScene) {
        // The view takes the window's shape: no bars, and the picture never stretched.
        camera->aspect = static_cast<float>(vp.w) / static_cast<float>(vp.h);
        stats_.sceneWidth = own ? w : vp.w;
        stats_.sceneHeight = own ? h : vp.h;
        drawScene(*camera);
        if (own) {
            // Up into the canvas area, smoothly (linear filtering), before the canvas.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(vp.x, vp.y, vp.w, vp.h);
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glUseProgram(presentProgram_);
            glUniform1i(presentScene_, 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, sceneColor_);
            glBindVertexArray(presentVao_);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            glBindVertexArray(0);
            glDepthMask(GL_TRUE);
        }
    }

    glViewport(vp.x, vp.y, vp.w, vp.h);
    if (ok_) canvas_->draw(Canvas2D::current(), vp, atlasTexture_);
    glDisable(GL_SCISSOR_TEST);
    Canvas2D::current().clear();
    stats_.uploadedMeshes =
        static_cast<int>(meshes_.size()) - (warmMesh_ && warmMesh_->gpuId ? 1 : 0);

    if (!pendingShot_.empty()) {
        screenshot(pendingShot_);
        pendingShot_.clear();
    }

    // At most one frame in flight, so the game never runs frames ahead of the picture and a
    // frame's time is its real cost. This frame's fence goes in and the frame is handed over
    // first, then the wait for the previous one: the rasteriser goes on to this frame as
    // soon as it is done with the last, without waiting for this thread to ask for it.
#ifndef __EMSCRIPTEN__  // a page's frames are paced by the browser, which allows no waiting
    void* thisFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (previousFrame_) {
        glClientWaitSync(static_cast<GLsync>(previousFrame_), 0, 1000000000ull);
        glDeleteSync(static_cast<GLsync>(previousFrame_));
    }
    previousFrame_ = thisFrame;
#endif
}

namespace {

// Depth-tested, back faces culled (counter-clockwise is the front), no blending.
void setOpaqueDrawState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
}

}  // namespace

void Renderer::warmUp(int fogMode, bool pointLights, int target) {
    // The driver compiles a shader for the pipeline state of its first draw, which can take
    // a large part of a second on the software rasteriser: draw one tiny triangle with every
    // mesh program this fog law can use now (the frame's clear wipes it), rather than stall
    // in mid-ride when the first point lights come into view. Without lamps in the scene
    // only the unlit programs: each program's compiled code stays in memory.
    warmedFogMode_ = fogMode;
    warmedPointLights_ = pointLights;
    warmedTarget_ = target;
    if (!warmMesh_) {
        auto m = std::make_shared<Mesh>();
        m->name = "warm-up";
        m->vertices = {{{0, 0, 0}, {0, 0, -1}, {0, 0, 0, 1}},
                       {{0, 1e-3f, 0}, {0, 0, -1}, {0, 0, 0, 1}},
                       {{1e-3f, 0, 0}, {0, 0, -1}, {0, 0, 0, 1}}};
        m->indices = {0, 1, 2};
        m->computeBounds();
        warmMesh_ = m;
    }
    GpuMesh* g = gpuMeshFor(warmMesh_);
    if (!g) return;
    glViewport(0, 0, 1, 1);
    setOpaqueDrawState();
    glBindVertexArray(g->vao);
    const Mat4 identity(1.0f);
    // This fog law, and none for what lies before the fog (see addDrawItem).
    const int fogs[] = {fogMode, 0};
    for (int f = 0; f < (fogMode ? 2 : 1); ++f)
        for (int i = 0; i < (pointLights ? 2 * kMaxLightsPerObject + 1 : 1); ++i) {
            const bool perPixel = i > kMaxLightsPerObject;
            int index = programIndex(perPixel ? i - kMaxLightsPerObject : i, fogs[f], perPixel);
            if (!meshProgram(index)) continue;
            glUseProgram(meshProgram_[index]);
            glUniformMatrix4fv(mu_[index].viewProj, 1, GL_FALSE, glm::value_ptr(identity));
            glUniformMatrix4fv(mu_[index].model, 1, GL_FALSE, glm::value_ptr(identity));
            glDrawElements(GL_TRIANGLES, 3, g->indexType, nullptr);
            programFrame_[index] = 0;
        }
    glBindVertexArray(0);
}

void Renderer::drawScene(Camera& camera) {
    const RenderSettings& rs = view_;
    const Mat4 view = camera.viewMatrix();
    const Mat4 proj = camera.projectionMatrix();
    const Mat4 viewProj = proj * view;
    const Vec3 eye = camera.transform().position();
    const Vec3 forward = camera.transform().forward();
    const Frustum frustum(viewProj);
    // Screen pixels per world unit at unit distance.
    const float pixelsPerUnit =
        stats_.sceneHeight * 0.5f / std::tan(camera.viewFieldOfView() * 0.5f * kDeg2Rad);

    // The sun: the first enabled directional light; point lights nearest the camera.
    Vec3 sunDir(0, -1, 0), sunColor(0);
    bool hasSun = false;
    pointLights_.clear();
    for (Light* l : EnabledList<Light>::items()) {
        if (&l->engine() != &engine_ || !l->alive()) continue;
        if (l->type == LightType::Directional) {
            if (!hasSun) {
                hasSun = true;
                sunDir = glm::normalize(l->transform().forward());
                sunColor = l->color * l->intensity;
            }
        } else if (l->intensity > 0 && l->range > 0) {
            Vec3 p = l->transform().position();
            Vec3 d = p - eye;
            pointLights_.push_back({p, l->range, l->color * l->intensity, glm::dot(d, d)});
        }
    }
    if (pointLights_.size() > kMaxPointLights) {
        std::partial_sort(pointLights_.begin(), pointLights_.begin() + kMaxPointLights,
                          pointLights_.end(), [](const PointLightData& a, const PointLightData& b) {
                              return a.distance2 < b.distance2;
                          });
        pointLights_.resize(kMaxPointLights);
    }
    stats_.pointLights = static_cast<int>(pointLights_.size());

    frameState_ = {viewProj, eye, forward, sunDir, sunColor, hasSun};

    // What to draw: visible, not wholly fogged, a mesh on the GPU.
    opaque_.clear();
    blended_.clear();
    const bool fogOn = rs.fogMode != FogMode::Off;
    for (MeshRenderer* r : EnabledList<MeshRenderer>::items()) {
        if (&r->engine() != &engine_ || !r->alive() || !r->mesh) continue;
        ++stats_.meshRenderers;
        Mat4 model = r->transform().localToWorldMatrix();
        Bounds wb = transformBounds(r->mesh->bounds, model);
        // Fog grows with view depth; a box wholly past full fog shows nothing of itself.
        float nearestDepth =
            glm::dot(wb.center - eye, forward) - glm::dot(wb.extents, glm::abs(forward));
        if (!frustum.intersects(wb) || (fogOn && fogFactor(rs, nearestDepth) >= 0.999f)) {
            ++stats_.culled;
            continue;
        }
        // Objects smaller than a pixel or two are left out, the far ones drawn simpler.
        const float depth = glm::length(wb.center - eye);
        const float radius = glm::length(wb.extents);
        if (depth > radius && radius * pixelsPerUnit < kMinPixelRadius * depth) {
            ++stats_.culled;
            continue;
        }
        const float lodDistance = r->lodDistance * farForms_;
        const float detailDistance = r->detailDistance * farForms_;
        if (detailDistance > 0 && depth > detailDistance + radius) {
            ++stats_.culled;
            continue;
        }
        GpuMesh* g = gpuMeshFor(r->mesh);
        GpuMesh* lod = r->lodMesh && lodDistance > 0 ? gpuMeshFor(r->lodMesh) : nullptr;
        if (!g) continue;
        // A large mesh and a stand-in on the same bounds split into the same squares: each
        // square takes the form for its own distance (the distance of the square, not of
        // what lies in it, so both forms agree on where the other takes over).
        const bool byStretch = lod && g->clusters.size() > 1 && lod->clusters.size() > 1 &&
                               r->mesh->bounds.center == r->lodMesh->bounds.center &&
                               r->mesh->bounds.extents == r->lodMesh->bounds.extents;
        if (lod && !byStretch && depth > lodDistance) g = lod;
        if (g->clusters.size() == 1) {
            if (detailDistance > 0 && depth > detailDistance) {
                ++stats_.culled;
                continue;
            }
            addDrawItem(*r, *g, g->clusters[0], model, wb, depth);
            continue;
        }
        // A large mesh goes stretch by stretch: each is culled and lit on its own.
        // (form: 0 every stretch, 1 the near ones, 2 the far ones)
        auto stretches = [&](GpuMesh& m, int form) {
            bool joinPrevious = false;  // to this renderer's last draw
            for (const MeshCluster& c : m.clusters) {
                if (form != 0) {
                    const float cellDepth = glm::length(Vec3(model * Vec4(c.cell, 1)) - eye);
                    if ((cellDepth > lodDistance) != (form == 2)) continue;
                }
                Bounds cb = transformBounds(c.bounds, model);
                float cNearest =
                    glm::dot(cb.center - eye, forward) - glm::dot(cb.extents, glm::abs(forward));
                if (!frustum.intersects(cb) || (fogOn && fogFactor(rs, cNearest) >= 0.999f))
                    continue;
                const float cDepth = glm::length(cb.center - eye);
                if (detailDistance > 0 && cDepth > detailDistance) continue;
                addDrawItem(*r, m, c, model, cb, cDepth, joinPrevious);
                joinPrevious = true;
            }
        };
        if (byStretch) {
            stretches(*g, 1);
            stretches(*lod, 2);
        } else {
            stretches(*g, 0);
        }
    }
    std::sort(opaque_.begin(), opaque_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
    std::sort(blended_.begin(), blended_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    stats_.drawn = static_cast<int>(opaque_.size() + blended_.size());

    setOpaqueDrawState();
    drawItems(opaque_);

    drawSky(viewProj, sunDir, hasSun, pixelsPerUnit);

    if (!blended_.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);
        drawItems(blended_);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    drawWorldText(viewProj, eye, forward);
    glBindVertexArray(0);
}

// The fog law as the shaders take it: linear as scale and offset of the depth, the
// exponential ones with their density folded into base 2.
static Vec3 fogShaderParams(const RenderSettings& rs) {
    switch (rs.fogMode) {
    case FogMode::Linear: {
        float span = std::max(rs.fogEnd - rs.fogStart, 1e-4f);
        return {1.0f / span, -rs.fogStart / span, 0};
    }
    case FogMode::Exponential:
        return {0, 0, rs.fogDensity * 1.44269504f};
    case FogMode::ExponentialSquared:
        return {0, 0, rs.fogDensity * 1.20112241f};  // sqrt(log2(e))
    default:
        return {0, 0, 0};
    }
}

void Renderer::addDrawItem(const MeshRenderer& r, GpuMesh& g, const MeshCluster& part,
                           const Mat4& model, const Bounds& wb, float depth, bool joinPrevious) {
    const RenderSettings& rs = view_;
    DrawItem item;
    item.mesh = &g;
    item.firstIndex = part.firstIndex;
    item.indexCount = part.indexCount;
    item.model = model;
    item.tint = r.tint;
    item.emissive = Vec3(r.emissive);
    item.lightingScale = r.lightingScale;
    item.depth = depth;
    item.lightCount = 0;
    // The point lights whose reach touches the box, nearest first.
    float lightDist2[kMaxLightsPerObject];
    for (const PointLightData& pl : pointLights_) {
        Vec3 gap = glm::max(glm::abs(pl.position - wb.center) - wb.extents, Vec3(0));
        float d2 = glm::dot(gap, gap);
        if (d2 >= pl.range * pl.range) continue;
        int at = item.lightCount;
        while (at > 0 && lightDist2[at - 1] > d2) --at;
        if (at >= kMaxLightsPerObject) continue;
        int last = std::min(item.lightCount, kMaxLightsPerObject - 1);
        for (int k = last; k > at; --k) {
            lightDist2[k] = lightDist2[k - 1];
            item.lightPos[k] = item.lightPos[k - 1];
            item.lightColor[k] = item.lightColor[k - 1];
        }
        lightDist2[at] = d2;
        item.lightPos[at] = Vec4(pl.position, 1.0f / (pl.range * pl.range));
        item.lightColor[at] = pl.color;
        item.lightCount = std::min(item.lightCount + 1, kMaxLightsPerObject);
    }
    // Lit, the small triangles take their point lights per vertex, the large ones per pixel
    // (a stretched model counts as large throughout). What lies wholly before the fog shows
    // (the bike, the road under it, the cars alongside) takes a program without it: its
    // pixels skip the fog's interpolation and mix.
    int fog = fogModeIndex(rs.fogMode);
    const float farthestDepth = glm::dot(wb.center - frameState_.eye, frameState_.forward) +
                                glm::dot(wb.extents, glm::abs(frameState_.forward));
    if (fog != 0 && fogFactor(rs, farthestDepth) < 1.0f / 512) fog = 0;
    const float stretch = std::max({glm::dot(Vec3(model[0]), Vec3(model[0])),
                                    glm::dot(Vec3(model[1]), Vec3(model[1])),
                                    glm::dot(Vec3(model[2]), Vec3(model[2]))});
    float reach2 = INFINITY;  // the shortest reach among the lights, squared
    for (int k = 0; k < item.lightCount; ++k) reach2 = std::min(reach2, 1.0f / item.lightPos[k].w);
    uint32_t small = item.lightCount == 0 ? part.indexCount : 0;
    if (item.lightCount > 0 && stretch <= 1.0625f)
        for (int c = 0; c < kSizeClasses - 1; ++c)
            if (reach2 >= kClassReach[c] * kClassReach[c]) small = part.vertexLit[c];
    auto push = [&](uint32_t first, uint32_t count, bool perPixel) {
        if (count == 0) return;
        item.firstIndex = first;
        item.indexCount = count;
        item.variant = programIndex(item.lightCount, fog, perPixel);
        if (r.tint.w < 0.999f) {
            item.key = 0;
            blended_.push_back(item);
        } else {
            // Unlit stretches of one mesh that follow each other in its index buffer (or
            // nearly: a few culled triangles between them are drawn too) go in one draw:
            // llvmpipe pays dearly per draw, and the ground alone came to hundreds.
            if (joinPrevious && item.lightCount == 0 && !opaque_.empty()) {
                DrawItem& last = opaque_.back();
                const uint32_t end = last.firstIndex + last.indexCount;
                if (last.mesh == &g && last.model == model && last.variant == item.variant &&
                    last.lightCount == 0 && first >= end && first - end <= kJoinGap) {
                    last.indexCount = first + count - last.firstIndex;
                    stats_.triangles += static_cast<int>((first - end) / 3);  // drawn too
                    return;
                }
            }
            // Near to far in coarse distance bands (hidden pixels are skipped), by program
            // within a band, then by mesh. Distance comes first: a pixel lit by lamps costs
            // several unlit ones, and by program first the city's far blocks, unlit, were
            // drawn before the lit street in front of them.
            auto band = static_cast<uint64_t>(std::clamp(std::log2(1.0f + depth), 0.0f, 30.0f));
            item.key = (band << 40) | (static_cast<uint64_t>(item.variant) << 32) | g.id;
            opaque_.push_back(item);
        }
    };
    push(part.firstIndex, small, false);
    push(part.firstIndex + small, part.indexCount - small, true);
    stats_.triangles += static_cast<int>(part.indexCount / 3);
}

void Renderer::setFrameUniforms(int v) {
    const Mat4& viewProj = frameState_.viewProj;
    const Vec3 eye = frameState_.eye, forward = frameState_.forward, sunDir = frameState_.sunDir,
               sunColor = frameState_.sunColor;
    const bool hasSun = frameState_.hasSun;
    const RenderSettings& rs = view_;
    const MeshUniforms& u = mu_[v];
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(u.camPos, 1, glm::value_ptr(eye));
    glUniform3fv(u.camForward, 1, glm::value_ptr(forward));
    glUniform3fv(u.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(u.sunColor, 1, glm::value_ptr(sunColor));
    Vec3 ambSky = rs.ambientSky * rs.ambientIntensity;
    Vec3 ambGround = rs.ambientGround * rs.ambientIntensity;
    glUniform3fv(u.ambientSky, 1, glm::value_ptr(ambSky));
    glUniform3fv(u.ambientGround, 1, glm::value_ptr(ambGround));
    glUniform3fv(u.fogColor, 1, glm::value_ptr(rs.fogColor));
    Vec3 fp = fogShaderParams(rs);
    glUniform3fv(u.fogParams, 1, glm::value_ptr(fp));
    glUniform4f(u.sunGlow, rs.sunGlowColor.x, rs.sunGlowColor.y, rs.sunGlowColor.z,
                hasSun ? rs.fogSunScatter : 0.0f);
    glUniform1f(u.exposure, rs.exposure);
}

void Renderer::drawItems(const std::vector<DrawItem>& items) {
    const GpuMesh* bound = nullptr;
    int program = -1;
    for (const DrawItem& it : items) {
        if (it.variant != program) {
            program = it.variant;
            if (!meshProgram(program)) continue;
            glUseProgram(meshProgram_[program]);
            if (programFrame_[program] != renderCount_) {
                programFrame_[program] = renderCount_;
                setFrameUniforms(program);
            }
        }
        if (!meshProgram_[program]) continue;
        const MeshUniforms& u = mu_[program];
        if (it.mesh != bound) {
            glBindVertexArray(it.mesh->vao);
            bound = it.mesh;
            ++stats_.meshBinds;
        }
        Mat3 normalMat = glm::inverseTranspose(Mat3(it.model));
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(it.model));
        glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        glUniform4fv(u.tint, 1, glm::value_ptr(it.tint));
        glUniform3fv(u.emissive, 1, glm::value_ptr(it.emissive));
        glUniform1f(u.lightingScale, it.lightingScale);
        if (it.lightCount > 0) {
            glUniform4fv(u.lightPos, it.lightCount, glm::value_ptr(it.lightPos[0]));
            glUniform3fv(u.lightColor, it.lightCount, glm::value_ptr(it.lightColor[0]));
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it.indexCount), it.mesh->indexType,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(it.firstIndex) *
                                                     it.mesh->indexSize));
    }
}

void Renderer::drawSky(const Mat4& viewProj, Vec3 sunDir, bool hasSun, float pixelsPerUnit) {
    const RenderSettings& rs = view_;
    const bool fogOn = rs.fogMode != FogMode::Off;
    const float invFogHeight = 1.0f / std::max(rs.skyFogHeight, 1e-3f);
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(su_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(su_.zenith, 1, glm::value_ptr(rs.skyZenith));
    glUniform3fv(su_.horizon, 1, glm::value_ptr(rs.skyHorizon));
    glUniform3fv(su_.ground, 1, glm::value_ptr(rs.skyGround));
    glUniform1f(su_.curve, clamp01(rs.skyCurve));
    glUniform3fv(su_.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(su_.glowColor, 1, glm::value_ptr(rs.sunGlowColor));
    glUniform4f(su_.glowParams, rs.sunGlowStrength, std::max(1.0f, rs.sunGlowSharpness), 0,
                hasSun ? 1.0f : 0.0f);
    glUniform1i(su_.fogOn, fogOn ? 1 : 0);
    glUniform3fv(su_.fogColor, 1, glm::value_ptr(rs.fogColor));
    glUniform2f(su_.skyFog, invFogHeight, rs.fogSunScatter);
    glUniform1f(su_.exposure, rs.exposure);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // The dome's azimuth 0 to the sun's.
    const Vec2 toSun = Vec2(-sunDir.x, -sunDir.z);
    const float toSunLength = glm::length(toSun);
    const Vec2 turn = hasSun && toSunLength > 1e-4f ? toSun / toSunLength : Vec2(0, 1);
    glUniform2f(su_.turn, turn.x, turn.y);
    glBindVertexArray(skyVao_);
    const int first = fogOn ? skyFoggedFirst_ : 0;
    glDrawElements(GL_TRIANGLES, skyIndexCount_ - first, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * 4));

    // The sun's disc, behind everything the scene drew, fading into the horizon's fog.
    float elevation = -sunDir.y;
    if (hasSun && rs.sunDiscSize > 0 && elevation > -0.05f) {
        float fade = fogOn ? clamp01(1.0f - elevation * invFogHeight) : 0.0f;
        if (elevation < 0) fade = 1;
        if (fade < 1) {
            glUseProgram(sunProgram_);
            glUniformMatrix4fv(sunu_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform3fv(sunu_.sunDir, 1, glm::value_ptr(sunDir));
            const float radius = std::tan(rs.sunDiscSize * kDeg2Rad);
            glUniform1f(sunu_.radius, radius);
            glUniform1f(sunu_.fade, fade);
            glUniform1f(sunu_.rim, 0.5f / std::max(radius * pixelsPerUnit, 1.0f));
            Vec3 halo = encodeForScreen(glm::mix(rs.sunGlowColor, Vec3(1), 0.5f) * rs.exposure);
            glUniform3fv(sunu_.haloColor, 1, glm::value_ptr(halo));
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glBindVertexArray(sunVao_);
            glDrawElements(GL_TRIANGLES, sunIndexCount_, GL_UNSIGNED_INT, nullptr);
            glDisable(GL_BLEND);
        }
    }
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

namespace {

// A fixed indexed mesh whose one attribute (0) is a float vector, as the sky's dome and the
// sun's rings are: made once, bound with its own vertex array.
template <class V>
void uploadStaticMesh(const std::vector<V>& verts, const std::vector<uint32_t>& idx, uint32_t& vao,
                      uint32_t& vbo, uint32_t& ibo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(V)), verts.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, V::length(), GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
    glBindVertexArray(0);
}

}  // namespace

void Renderer::buildSunRings() {
    // Radii in disc radii: the centre, the rim's inner and outer edge (moved half a pixel in
    // and out when drawn), then the halo, closer together where it falls fastest. Its last
    // stretch fades to nothing by 6 radii (past 5 it is under a twentieth, and its own law
    // would keep it going to 8 for pixels that hardly change: the sun's pixels cost as much
    // as any others, and there are half as many again out to 8). 32 steps round keep a disc
    // of 30 pixels round to a tenth of a pixel.
    struct Ring {
        float radius, rimSide;
    };
    const Ring rings[] = {{0, 0},     {1, -1},   {1, 1},     {1.5f, 0}, {2, 0},
                          {2.75f, 0}, {3.5f, 0}, {4.25f, 0}, {5, 0},    {6, 2}};
    const int ringCount = static_cast<int>(std::size(rings)), around = 32;
    std::vector<Vec4> verts;
    std::vector<uint32_t> idx;
    for (const Ring& r : rings)
        for (int a = 0; a < around; ++a) {
            const float t = static_cast<float>(a) * 2 * kPi / around;
            verts.push_back({std::cos(t), std::sin(t), r.radius, r.rimSide});
        }
    for (int r = 0; r + 1 < ringCount; ++r)
        for (int a = 0; a < around; ++a) {
            const uint32_t i0 = r * around + a, i1 = r * around + (a + 1) % around;
            const uint32_t i2 = i0 + around, i3 = i1 + around;
            if (r == 0)
                idx.insert(idx.end(), {i0, i2, i3});  // the centre's ring is one point
            else
                idx.insert(idx.end(), {i0, i2, i1, i1, i2, i3});
        }
    sunIndexCount_ = static_cast<int>(idx.size());
    uploadStaticMesh(verts, idx, sunVao_, sunVbo_, sunIbo_);
}

void Renderer::buildSkyDome() {
    // Rings by elevation (degrees), close together near the horizon. The dome is turned so
    // that azimuth 0 faces the sun: steps of 3.75 degrees where its glow and the fog's glow
    // change around it, wider further off, where the colour hardly changes along a ring.
    // Below the horizon the fog's colour holds all the way down, and the road and ground
    // cover the view a little further down (they are no more than a few metres away there):
    // with fog the dome stops 1 degree down and the frame's clear colour, the fog's, stands
    // in below. The band down to 10 degrees, first in the index buffer, is drawn without fog
    // alone, where the sky's ground colour takes over from the horizon's.
    const float rings[] = {-10, -1, 0, 1, 2, 3, 4.5f, 6, 8, 10, 13, 17, 22, 28, 36, 46, 58, 72, 90};
    std::vector<float> around;  // azimuths from the sun, 0 to 360
    for (float a = 0; a < 45; a += 3.75f) around.push_back(a);
    for (float a = 45; a < 75; a += 7.5f) around.push_back(a);
    for (float a = 75; a < 285; a += 15) around.push_back(a);
    for (float a = 285; a < 315; a += 7.5f) around.push_back(a);
    for (float a = 315; a <= 360; a += 3.75f) around.push_back(a);
    const int ringCount = static_cast<int>(std::size(rings));
    const int columns = static_cast<int>(around.size());  // the last one closes the ring
    std::vector<Vec3> dirs;
    std::vector<uint32_t> idx;
    for (int r = 0; r < ringCount; ++r)
        for (float az : around) {
            float el = rings[r] * kDeg2Rad, a = az * kDeg2Rad;
            dirs.push_back({std::cos(el) * std::sin(a), std::sin(el), std::cos(el) * std::cos(a)});
        }
    for (int r = 0; r + 1 < ringCount; ++r) {
        if (r == 1) skyFoggedFirst_ = static_cast<int>(idx.size());
        for (int a = 0; a + 1 < columns; ++a) {
            uint32_t i0 = r * columns + a, i1 = i0 + 1, i2 = i0 + columns, i3 = i2 + 1;
            idx.insert(idx.end(), {i0, i2, i1, i1, i2, i3});
        }
    }
    skyIndexCount_ = static_cast<GLsizei>(idx.size());
    uploadStaticMesh(dirs, idx, skyVao_, skyVbo_, skyIbo_);
}

void Renderer::drawWorldText(const Mat4& viewProj, Vec3 eye, Vec3 forward) {
    textVertices_.clear();
    for (TextMesh* t : EnabledList<TextMesh>::items()) {
        if (&t->engine() != &engine_ || !t->alive() || t->text.empty() || t->color.w <= 0) continue;
        const Font& font = Font::get(false);
        if (!font.loaded()) break;
        const Mat4 m = t->transform().localToWorldMatrix();
        const float em = t->characterSize / std::max(font.capHeight(), 1e-3f);
        std::string_view s = t->text;
        int lines = 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
        float blockH = font.lineHeight() + (lines - 1) * font.lineSpacing();  // ems
        int a = static_cast<int>(t->anchor);
        int col = a % 3, row = a / 3;  // left/centre/right, upper/middle/lower
        float top = row == 0 ? 0.0f : row == 1 ? blockH * 0.5f : blockH;  // y of the block top
        size_t start = 0;
        for (int line = 0; line < lines; ++line) {
            size_t end = s.find('\n', start);
            std::string_view text =
                s.substr(start, end == std::string_view::npos ? end : end - start);
            start = end == std::string_view::npos ? s.size() : end + 1;
            float width = font.lineWidth(text);
            float left = col == 0 ? 0.0f : col == 1 ? -width * 0.5f : -width;
            float baseline = top - font.ascent() - line * font.lineSpacing();
            font.forEachGlyph(text, [&](const Glyph& g, float pen) {
                if (!g.visible) return;
                float x0 = (left + pen + g.x0) * em, x1 = (left + pen + g.x1) * em;
                float y0 = (baseline + g.y0) * em, y1 = (baseline + g.y1) * em;
                Vec3 p00(m * Vec4(x0, y0, 0, 1)), p10(m * Vec4(x1, y0, 0, 1));
                Vec3 p11(m * Vec4(x1, y1, 0, 1)), p01(m * Vec4(x0, y1, 0, 1));
                TextVertex v00{p00, {g.u0, g.v1}, t->color}, v10{p10, {g.u1, g.v1}, t->color};
                TextVertex v11{p11, {g.u1, g.v0}, t->color}, v01{p01, {g.u0, g.v0}, t->color};
                textVertices_.insert(textVertices_.end(), {v00, v10, v11, v00, v11, v01});
            });
        }
    }
    if (textVertices_.empty()) return;
    const RenderSettings& rs = view_;
    // Fresh storage every frame: writing into the buffer the previous frame still draws from
    // would make the driver wait for it.
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(textVertices_.size() * sizeof(TextVertex)),
                 textVertices_.data(), GL_STREAM_DRAW);
    glUseProgram(textProgram_);
    glUniformMatrix4fv(tu_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(tu_.atlas, 0);
    glUniform3fv(tu_.camPos, 1, glm::value_ptr(eye));
    glUniform3fv(tu_.camForward, 1, glm::value_ptr(forward));
    glUniform1i(tu_.fogMode, fogModeIndex(rs.fogMode));
    Vec3 fog = encodeForScreen(rs.fogColor * rs.exposure);
    glUniform3fv(tu_.fogColor, 1, glm::value_ptr(fog));
    Vec3 fp = fogShaderParams(rs);
    glUniform3fv(tu_.fogParams, 1, glm::value_ptr(fp));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glBindVertexArray(textVao_);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(textVertices_.size()));
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void Renderer::finish() {
    glFinish();
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    PixelRect vp = window_.canvasViewport();
    width = vp.w;
    height = vp.h;
    pixels_.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(vp.x, vp.y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's rows run bottom up; images run top down.
    rgba.resize(pixels_.size());
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels_.data() + (height - 1 - y) * rowBytes, rowBytes,
                    rgba.data() + y * rowBytes);
    return true;
}

bool Renderer::screenshot(const std::string& pngPath) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) {
        logError("screenshot: cannot read the frame for " + pngPath);
        return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the frame is opaque
    if (!stbi_write_png(pngPath.c_str(), w, h, 4, rgba.data(), w * 4)) {
        logError("screenshot: cannot write " + pngPath);
        return false;
    }
    return true;
}

}  // namespace ot
