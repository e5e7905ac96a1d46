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

constexpr int kMaxPointLights = 16;     // nearest the camera, per frame
constexpr int kMaxLightsPerObject = 8;  // of those, the ones reaching an object
constexpr int kReleaseInterval = 120;   // frames between sweeps of unused GPU meshes

// --- shaders (the GLSL subset shared by 330 core and ES 3.00) ------------------------------

const char* kMeshVertex = R"(
in vec3 aPos;
in vec3 aNormal;
in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uTint;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vLight;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vec3 n = normalize(uNormalMat * aNormal);
    vNormal = n;
    vColor = aColor * uTint;
    float sun = max(dot(n, -uSunDir), 0.0);
    vLight = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uSunColor * sun;
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vLight;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform float uLightingScale;
uniform vec3 uEmissive;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec4 uFogParams;  // start, end, density, sun scatter
uniform vec4 uSunGlow;    // glow colour, 1 when there is a sun
uniform float uExposure;
uniform vec4 uPointPos[16];   // position, range
uniform vec3 uPointColor[16]; // colour x intensity
uniform int uLightCount;
uniform int uLightIndex[8];
out vec4 fragColor;

float fogAmount(float d) {
    if (uFogMode == 1) return clamp((d - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
    if (uFogMode == 2) return 1.0 - exp(-uFogParams.z * d);
    float x = uFogParams.z * d;
    return 1.0 - exp(-x * x);
}

void main() {
    vec3 light = vLight;
    if (uLightCount > 0) {
        vec3 n = normalize(vNormal);
        for (int i = 0; i < uLightCount; ++i) {
            int k = uLightIndex[i];
            vec3 toLight = uPointPos[k].xyz - vWorld;
            float d2 = dot(toLight, toLight);
            float r = uPointPos[k].w;
            float fall = clamp(1.0 - d2 / (r * r), 0.0, 1.0);
            float facing = max(dot(n, toLight * inversesqrt(d2 + 1e-4)), 0.0) * 0.85 + 0.15;
            light += uPointColor[k] * (fall * fall * facing);
        }
    }
    vec3 c = (vColor.rgb * light * uLightingScale + uEmissive) * uExposure;
    if (uFogMode != 0) {
        vec3 toFrag = vWorld - uCamPos;
        float d = length(toFrag);
        vec3 fogColor = uFogColor;
        if (uSunGlow.w > 0.0) {
            float s = max(dot(toFrag / max(d, 1e-4), -uSunDir), 0.0);
            fogColor = mix(fogColor, uSunGlow.rgb, uFogParams.w * pow(s, 8.0));
        }
        c = mix(c, fogColor * uExposure, fogAmount(d));
    }
    fragColor = vec4(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)), vColor.a);
}
)";

const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vRay;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - uCamPos;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uCurve;
uniform vec3 uSunDir;
uniform vec3 uGlowColor;
uniform vec4 uGlowParams;  // strength, sharpness, cos(disc radius), 1 when there is a sun
uniform int uFogOn;
uniform vec3 uFogColor;
uniform vec2 uSkyFog;      // height, sun scatter
uniform float uExposure;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    float e = dir.y;
    vec3 c = e >= 0.0 ? mix(uHorizon, uZenith, pow(e, uCurve))
                      : mix(uHorizon, uGround, clamp(-e * 6.0, 0.0, 1.0));
    float s = 0.0;
    if (uGlowParams.w > 0.0) {
        s = max(dot(dir, -uSunDir), 0.0);
        c += uGlowColor * (uGlowParams.x * pow(s, uGlowParams.y));
        float disc = smoothstep(uGlowParams.z - 0.00004, uGlowParams.z + 0.00004, s);
        c = mix(c, vec3(1.6, 1.5, 1.3), disc * step(0.0, e + 0.02));
    }
    if (uFogOn != 0) {
        vec3 fogColor = mix(uFogColor, uGlowColor, uSkyFog.y * pow(s, 8.0) * uGlowParams.w);
        c = mix(c, fogColor, 1.0 - smoothstep(0.0, max(uSkyFog.x, 1e-3), e));
    }
    c *= uExposure;
    fragColor = vec4(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
}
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
uniform int uFogMode;
uniform vec3 uFogColor;   // screen-encoded
uniform vec4 uFogParams;  // start, end, density
out vec4 fragColor;
void main() {
    float s = texture(uAtlas, vUV).r;
    float w = max(fwidth(s), 1e-4);
    float alpha = clamp((s - 0.5) / w + 0.5, 0.0, 1.0) * vColor.a;
    if (alpha <= 0.0) discard;
    vec3 c = vColor.rgb;
    if (uFogMode != 0) {
        float d = length(vWorld - uCamPos);
        float f;
        if (uFogMode == 1) f = clamp((d - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
        else if (uFogMode == 2) f = 1.0 - exp(-uFogParams.z * d);
        else f = 1.0 - exp(-(uFogParams.z * d) * (uFogParams.z * d));
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, alpha);
}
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

float distanceToBox(Vec3 p, const Bounds& b) {
    Vec3 d = glm::max(glm::abs(p - b.center) - b.extents, Vec3(0));
    return glm::length(d);
}

Vec3 encodeForScreen(Vec3 linear) {
    return glm::pow(glm::clamp(linear, Vec3(0), Vec3(1)), Vec3(1.0f / 2.2f));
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

}  // namespace

struct Renderer::GpuMesh {
    uint32_t id = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    const Mesh* raw = nullptr;
    std::weak_ptr<const Mesh> owner;
};

struct Renderer::DrawItem {
    GpuMesh* mesh;
    Mat4 model;
    Vec4 tint;
    Vec3 emissive;
    float lightingScale;
    float depth;  // camera distance to the bounds' centre
    uint64_t key;
    int lightCount;
    int lights[kMaxLightsPerObject];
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

    glGenVertexArrays(1, &emptyVao_);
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
}

Renderer::~Renderer() {
    engine_.removeSystem(this);
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
    }
    canvas_.reset();
    for (GLuint p : {meshProgram_, skyProgram_, textProgram_})
        if (p) glDeleteProgram(p);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &textVao_);
    glDeleteBuffers(1, &textVbo_);
    glDeleteTextures(1, &atlasTexture_);
}

bool Renderer::buildShaders() {
    bool es = window_.isGLES();
    meshProgram_ =
        buildProgram("mesh", kMeshVertex, kMeshFragment, es, {"aPos", "aNormal", "aColor"});
    skyProgram_ = buildProgram("sky", kSkyVertex, kSkyFragment, es, {});
    textProgram_ = buildProgram("text", kTextVertex, kTextFragment, es, {"aPos", "aUV", "aColor"});
    if (!meshProgram_ || !skyProgram_ || !textProgram_) return false;
    auto u = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    GLuint m = meshProgram_;
    mu_ = {u(m, "uViewProj"), u(m, "uModel"),         u(m, "uNormalMat"),     u(m, "uTint"),
           u(m, "uEmissive"), u(m, "uLightingScale"), u(m, "uCamPos"),        u(m, "uSunDir"),
           u(m, "uSunColor"), u(m, "uAmbientSky"),    u(m, "uAmbientGround"), u(m, "uFogMode"),
           u(m, "uFogColor"), u(m, "uFogParams"),     u(m, "uSunGlow"),       u(m, "uExposure"),
           u(m, "uPointPos"), u(m, "uPointColor"),    u(m, "uLightCount"),    u(m, "uLightIndex")};
    GLuint s = skyProgram_;
    su_ = {u(s, "uInvViewProj"), u(s, "uCamPos"), u(s, "uZenith"),   u(s, "uHorizon"),
           u(s, "uGround"),      u(s, "uCurve"),  u(s, "uSunDir"),   u(s, "uGlowColor"),
           u(s, "uGlowParams"),  u(s, "uFogOn"),  u(s, "uFogColor"), u(s, "uSkyFog"),
           u(s, "uExposure")};
    GLuint t = textProgram_;
    tu_ = {u(t, "uViewProj"), u(t, "uAtlas"),    u(t, "uCamPos"),
           u(t, "uFogMode"),  u(t, "uFogColor"), u(t, "uFogParams")};
    return true;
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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, color));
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

void Renderer::render() {
    stats_ = Stats{};
    if (frame_++ % kReleaseInterval == 0) releaseUnusedMeshes();

    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, window_.drawableWidth(), window_.drawableHeight());
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PixelRect vp = window_.canvasViewport();
    glViewport(vp.x, vp.y, vp.w, vp.h);

    Camera* camera = Camera::main();
    if (ok_ && camera && &camera->engine() == &engine_) drawScene(*camera);

    glViewport(vp.x, vp.y, vp.w, vp.h);
    if (ok_) canvas_->draw(Canvas2D::current(), vp, atlasTexture_);
    glDisable(GL_SCISSOR_TEST);
    Canvas2D::current().clear();
    stats_.uploadedMeshes = static_cast<int>(meshes_.size());

    if (!pendingShot_.empty()) {
        screenshot(pendingShot_);
        pendingShot_.clear();
    }
}

void Renderer::drawScene(Camera& camera) {
    const RenderSettings& rs = renderSettings();
    const Mat4 view = camera.viewMatrix();
    const Mat4 proj = camera.projectionMatrix();
    const Mat4 viewProj = proj * view;
    const Vec3 eye = camera.transform().position();
    const Frustum frustum(viewProj);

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

    // What to draw: visible, not wholly fogged, a mesh on the GPU.
    opaque_.clear();
    blended_.clear();
    const bool fogOn = rs.fogMode != FogMode::Off;
    for (MeshRenderer* r : EnabledList<MeshRenderer>::items()) {
        if (&r->engine() != &engine_ || !r->alive() || !r->mesh) continue;
        ++stats_.meshRenderers;
        Mat4 model = r->transform().localToWorldMatrix();
        Bounds wb = transformBounds(r->mesh->bounds, model);
        if (!frustum.intersects(wb) || (fogOn && fogFactor(rs, distanceToBox(eye, wb)) >= 0.999f)) {
            ++stats_.culled;
            continue;
        }
        GpuMesh* g = gpuMeshFor(r->mesh);
        if (!g) continue;
        DrawItem item;
        item.mesh = g;
        item.model = model;
        item.tint = r->tint;
        item.emissive = Vec3(r->emissive);
        item.lightingScale = r->lightingScale;
        item.depth = glm::length(wb.center - eye);
        item.lightCount = 0;
        float radius = glm::length(wb.extents);
        for (int i = 0; i < static_cast<int>(pointLights_.size()); ++i) {
            const PointLightData& pl = pointLights_[i];
            if (glm::length(pl.position - wb.center) - radius < pl.range &&
                item.lightCount < kMaxLightsPerObject)
                item.lights[item.lightCount++] = i;
        }
        bool seeThrough = r->tint.w < 0.999f;
        if (seeThrough) {
            item.key = 0;
            blended_.push_back(item);
        } else {
            // Near to far in coarse distance bands, and by mesh within a band.
            auto band =
                static_cast<uint64_t>(std::clamp(std::log2(1.0f + item.depth), 0.0f, 30.0f));
            item.key = (band << 32) | g->id;
            opaque_.push_back(item);
        }
        stats_.triangles += g->indexCount / 3;
    }
    std::sort(opaque_.begin(), opaque_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
    std::sort(blended_.begin(), blended_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    stats_.drawn = static_cast<int>(opaque_.size() + blended_.size());

    // Per-frame uniforms of the mesh program.
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(mu_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(mu_.camPos, 1, glm::value_ptr(eye));
    glUniform3fv(mu_.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(mu_.sunColor, 1, glm::value_ptr(sunColor));
    Vec3 ambSky = rs.ambientSky * rs.ambientIntensity,
         ambGround = rs.ambientGround * rs.ambientIntensity;
    glUniform3fv(mu_.ambientSky, 1, glm::value_ptr(ambSky));
    glUniform3fv(mu_.ambientGround, 1, glm::value_ptr(ambGround));
    glUniform1i(mu_.fogMode, fogModeIndex(rs.fogMode));
    glUniform3fv(mu_.fogColor, 1, glm::value_ptr(rs.fogColor));
    glUniform4f(mu_.fogParams, rs.fogStart, rs.fogEnd, rs.fogDensity, rs.fogSunScatter);
    glUniform4f(mu_.sunGlow, rs.sunGlowColor.x, rs.sunGlowColor.y, rs.sunGlowColor.z,
                hasSun ? 1.0f : 0.0f);
    glUniform1f(mu_.exposure, rs.exposure);
    if (!pointLights_.empty()) {
        Vec4 pos[kMaxPointLights];
        Vec3 col[kMaxPointLights];
        for (size_t i = 0; i < pointLights_.size(); ++i) {
            pos[i] = Vec4(pointLights_[i].position, pointLights_[i].range);
            col[i] = pointLights_[i].color;
        }
        auto n = static_cast<GLsizei>(pointLights_.size());
        glUniform4fv(mu_.pointPos, n, glm::value_ptr(pos[0]));
        glUniform3fv(mu_.pointColor, n, glm::value_ptr(col[0]));
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    drawItems(opaque_, false);

    drawSky(viewProj, eye, sunDir, hasSun);

    if (!blended_.empty()) {
        glUseProgram(meshProgram_);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);
        drawItems(blended_, true);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    drawWorldText(viewProj, eye);
    glBindVertexArray(0);
}

void Renderer::drawItems(const std::vector<DrawItem>& items, bool) {
    const GpuMesh* bound = nullptr;
    int lastLightCount = -1;
    for (const DrawItem& it : items) {
        if (it.mesh != bound) {
            glBindVertexArray(it.mesh->vao);
            bound = it.mesh;
            ++stats_.meshBinds;
        }
        Mat3 normalMat = glm::inverseTranspose(Mat3(it.model));
        glUniformMatrix4fv(mu_.model, 1, GL_FALSE, glm::value_ptr(it.model));
        glUniformMatrix3fv(mu_.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        glUniform4fv(mu_.tint, 1, glm::value_ptr(it.tint));
        glUniform3fv(mu_.emissive, 1, glm::value_ptr(it.emissive));
        glUniform1f(mu_.lightingScale, it.lightingScale);
        if (it.lightCount != lastLightCount || it.lightCount > 0) {
            glUniform1i(mu_.lightCount, it.lightCount);
            if (it.lightCount > 0) glUniform1iv(mu_.lightIndex, it.lightCount, it.lights);
            lastLightCount = it.lightCount;
        }
        glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

void Renderer::drawSky(const Mat4& viewProj, Vec3 eye, Vec3 sunDir, bool hasSun) {
    const RenderSettings& rs = renderSettings();
    // The sky sits at the far plane and fills only what the scene left empty.
    Mat4 inv = glm::inverse(viewProj);
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(su_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(su_.camPos, 1, glm::value_ptr(eye));
    glUniform3fv(su_.zenith, 1, glm::value_ptr(rs.skyZenith));
    glUniform3fv(su_.horizon, 1, glm::value_ptr(rs.skyHorizon));
    glUniform3fv(su_.ground, 1, glm::value_ptr(rs.skyGround));
    glUniform1f(su_.curve, std::max(0.05f, rs.skyCurve));
    glUniform3fv(su_.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(su_.glowColor, 1, glm::value_ptr(rs.sunGlowColor));
    float discCos = rs.sunDiscSize > 0 ? std::cos(rs.sunDiscSize * kDeg2Rad) : 2.0f;
    glUniform4f(su_.glowParams, rs.sunGlowStrength, std::max(1.0f, rs.sunGlowSharpness), discCos,
                hasSun ? 1.0f : 0.0f);
    glUniform1i(su_.fogOn, rs.fogMode != FogMode::Off ? 1 : 0);
    glUniform3fv(su_.fogColor, 1, glm::value_ptr(rs.fogColor));
    glUniform2f(su_.skyFog, rs.skyFogHeight, rs.fogSunScatter);
    glUniform1f(su_.exposure, rs.exposure);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void Renderer::drawWorldText(const Mat4& viewProj, Vec3 eye) {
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
    const RenderSettings& rs = renderSettings();
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    size_t bytes = textVertices_.size() * sizeof(TextVertex);
    if (bytes > textVboCapacity_) {
        textVboCapacity_ = std::max(bytes, textVboCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(textVboCapacity_), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), textVertices_.data());
    glUseProgram(textProgram_);
    glUniformMatrix4fv(tu_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(tu_.atlas, 0);
    glUniform3fv(tu_.camPos, 1, glm::value_ptr(eye));
    glUniform1i(tu_.fogMode, fogModeIndex(rs.fogMode));
    Vec3 fog = encodeForScreen(rs.fogColor * rs.exposure);
    glUniform3fv(tu_.fogColor, 1, glm::value_ptr(fog));
    glUniform4f(tu_.fogParams, rs.fogStart, rs.fogEnd, rs.fogDensity, 0);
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
