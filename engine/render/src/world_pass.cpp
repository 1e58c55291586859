#include "world_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include <glm/common.hpp>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/transform.h"
#include "frame_block.h"
#include "world_attributes.h"

namespace engine::render::detail {
namespace {

using render_detail::GpuMesh;

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLook;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vLook;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vColor = aColor;
    vLook = aLook;
    gl_Position = uViewProjection * world;
}
)";

// Both faces are lit (collider meshes have no outside): the normal is turned to the eye.
// Faces that look up get a little more of the ambient light than those that look down.
// The materials' patterns are worked out here from the world position, so no texture is
// read but the shadow map; lines are softened by their width on screen, so they do not
// shimmer far off.
constexpr const char* kFragmentShader = R"(
uniform highp sampler2DShadow uShadowMap;
uniform highp usampler2D uBlobCells;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vLook;
out vec4 fragColor;

// A value in 0..1 that looks random from cell to cell (no sine: cheap everywhere).
float Hash(vec2 cell) {
    vec3 q = fract(vec3(cell.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
// The two coordinates across the face, metres: x and z on a floor, along and up on a wall.
vec2 Across(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) return p.xz;
    if (a.x >= a.z) return vec2(p.z, p.y);
    return p.xy;
}
// 1 on the lines at whole values of t, `width` either side, softened by a pixel.
float Lines(float t, float width) {
    float distance = abs(fract(t + 0.5) - 0.5);
    float pixel = fwidth(t);
    return 1.0 - smoothstep(width - pixel, width + pixel, distance);
}
// 0 and 1 in turn, half a period each, softened by a pixel.
float Bands(float t) {
    float wave = abs(fract(t) - 0.5) * 2.0;
    float pixel = 2.0 * fwidth(t);
    return smoothstep(0.5 - pixel, 0.5 + pixel, wave);
}
vec3 Tiles(vec3 color, vec2 uv, float size) {
    vec2 t = uv / size;
    float tone = 0.9 + 0.14 * Hash(floor(t));
    float grout = max(Lines(t.x, 0.03), Lines(t.y, 0.03));
    return color * tone * (1.0 - 0.35 * grout);
}
vec3 Bricks(vec3 color, vec2 uv) {
    float row = floor(uv.y / 0.5);
    vec2 t = vec2(uv.x + 0.5 * mod(row, 2.0), uv.y / 0.5);
    float tone = 0.88 + 0.16 * Hash(vec2(floor(t.x), row));
    float mortar = max(Lines(t.x, 0.025), Lines(t.y, 0.05));
    return color * tone * (1.0 - 0.3 * mortar);
}
// MATERIAL is the program's own material: each is compiled apart, so a pixel works out only
// its own pattern (the software drivers run every branch of a shader, taken or not). BLOBS is
// 0 in the programs for the level's upright faces, which no runner's blob reaches.
vec3 Patterned(vec3 color, vec3 p, vec3 n) {
    vec2 uv = Across(p, n);
    bool top = n.y > 0.5;
#if MATERIAL == 1
    return Tiles(color, uv, 1.0);
#elif MATERIAL == 2
    return top ? Tiles(color, uv, 0.5) : Bricks(color, uv);
#elif MATERIAL == 3
    return mix(color, vec3(0.07, 0.06, 0.05), Bands((uv.x + uv.y) * 2.5));
#elif MATERIAL == 4
    float plank = floor(uv.x / 0.3);
    float tone = 0.85 + 0.2 * Hash(vec2(plank, 3.0));
    float grain = 0.94 + 0.06 * sin(uv.y * 23.0 + Hash(vec2(plank, 7.0)) * 40.0);
    return color * tone * grain * (1.0 - 0.45 * Lines(uv.x / 0.3, 0.04));
#elif MATERIAL == 5
    float bar = Lines(uv.x / 0.4, 0.16) * (top ? 0.0 : 1.0);
    float beam = Lines((uv.y - 0.3) / 2.2, 0.05);
    return color * mix(0.55, 1.25, max(bar, beam));
#elif MATERIAL == 6
    if (top) return Tiles(color, uv, 1.0);
    return color * (0.75 + 0.5 * Lines(uv.y / 0.35, 0.12));
#elif MATERIAL == 7
    return top ? Tiles(color * 1.12, uv, 0.5) : color * 0.78;
#elif MATERIAL == 8
    float w = sin(p.x * 1.7 + sin(p.z * 2.3)) * sin(p.z * 1.3 + sin(p.x * 2.9));
    return mix(color * 0.55, min(color * 1.6 + vec3(0.2, 0.1, 0.0), vec3(1.0)),
               smoothstep(-0.2, 0.6, w));
#else
    return color;
#endif
}
// 1 in the sun, 0 in shadow: one tap of the sun's depth, compared and blended over the four
// nearest texels (a soft edge a texel wide at the cost of one read), and the sun again
// towards the map's edge, where shadows fade out.
float Sunlit(vec3 p, vec3 n) {
    if (uShadow.y < 0.5) return 1.0;
    // Looked up a little off the surface and a little nearer the sun (5 cm of the map's
    // depth), so a lit face does not shadow itself in stripes. The bias is here rather than
    // a polygon offset in the shadow pass, whose path in the software driver upset the leak
    // checker's thread walk at exit.
    vec3 s = (uShadowMatrix * vec4(p + n * 0.05, 1.0)).xyz * 0.5 + 0.5;
    s.z -= uShadow.w;
    vec2 edge = abs(s.xy - 0.5);
    float fade = smoothstep(0.42, 0.5, max(edge.x, edge.y));
    if (fade >= 1.0 || s.z >= 1.0) return 1.0;
    float lit = texture(uShadowMap, s);
    return mix(lit, 1.0, fade);
}
// How much a runner standing over the point darkens it: a soft blob under the feet that
// widens and fades as the runner rises (to nothing 4 m up).
float Blob(vec3 p, vec4 r) {
    float above = max(r.y - p.y, 0.0);
    vec2 d = p.xz - r.xz;
    float reach = r.w * (1.0 + 0.25 * above);
    float blob = 1.0 - smoothstep(0.0625 * reach * reach, reach * reach, dot(d, d));
    return blob * (1.0 - above * 0.25) * step(p.y, r.y + 0.15);
}
// The blobs over the point: the metre square it stands in names the (at most two) runners
// whose blobs reach it, so a pixel works out two blobs however many runners there are.
float Blobs(vec3 p, vec3 n) {
    ivec2 cell = ivec2(floor((p.xz - uBlobGrid.xy) * uBlobGrid.z));
    cell = clamp(cell, ivec2(0), ivec2(int(uBlobGrid.w) - 1));
    uvec2 ids = texelFetch(uBlobCells, cell, 0).xy;
    float first = Blob(p, uRunners[int(max(ids.x, 1u)) - 1]) * float(min(ids.x, 1u));
    float second = Blob(p, uRunners[int(max(ids.y, 1u)) - 1]) * float(min(ids.y, 1u));
    return max(max(first, second), 0.0) * step(0.5, n.y) * uRunnerCount.y;
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uEye.xyz - vWorld;
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 base = Patterned(vColor.rgb, vWorld, n);
    float diffuse = max(dot(n, uToLight.xyz), 0.0);
    if (diffuse > 0.0 && vLook.x < 0.5) diffuse *= Sunlit(vWorld, n);
    float hemisphere = 0.8 + 0.2 * n.y;
#if BLOBS
    float blob = 1.0 - 0.55 * Blobs(vWorld, n);
#else
    float blob = 1.0;
#endif
    vec3 lit = base * (uAmbient.rgb * hemisphere + uLightColor.rgb * diffuse) * blob;
    vec3 color = mix(lit, base, vLook.x);
    float fog = clamp((length(toEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(color, uFogColor.rgb, fog), vColor.a);
}
)";

// The sun's depth: only where things are, no colour.
constexpr const char* kShadowVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
void main() {
    gl_Position = uShadowMatrix * (aModel * vec4(aPosition, 1.0));
}
)";

constexpr const char* kShadowFragmentShader = R"(
void main() {}
)";

// The sky: a triangle over the whole view at the far plane, drawn after the solid things
// where nothing stands; the horizon colour rises into the overhead one, with a glow where
// the sun is. The way from the eye to the far plane is worked out at the corners: across the
// view it changes linearly, so the pixels only blend it.
constexpr const char* kSkyVertexShader = R"(
out vec3 vToFar;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vec4 far = uInverseViewProjection * vec4(corner, 1.0, 1.0);
    vToFar = far.xyz / far.w - uEye.xyz;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragmentShader = R"(
in vec3 vToFar;
out vec4 fragColor;
void main() {
    vec3 direction = normalize(vToFar);
    float up = clamp(direction.y, 0.0, 1.0);
    vec3 sky = mix(uFogColor.rgb, uSkyTop.rgb, pow(up, 0.6));
    // The sun's glow, the 48th power of its closeness, by squaring (cheaper than pow).
    float s2 = max(dot(direction, uToLight.xyz), 0.0);
    s2 *= s2;
    float s4 = s2 * s2;
    float s16 = s4 * s4;
    s16 *= s16;
    float sun = s16 * s16 * s16;
    fragColor = vec4(sky + uLightColor.rgb * sun * 0.35, 1.0);
}
)";

// Capsule meshes are made per proportion, in steps of this much height per diameter.
constexpr float kCapsuleStep = 0.05f;
// Round things narrower than these on screen, pixels, are drawn from their coarser meshes:
// ten sides below 40 pixels, six below 12 (a facet then strays about a pixel from the true
// outline).
constexpr float kCoarseBelowPixels[] = {40.f, 12.f};
constexpr int kCoarseSegments = 10;
constexpr int kRoughSegments = 6;

// The sun's shadow map: texels a side, and how far it reaches either side of its centre,
// metres (4.7 cm a texel), centred this far ahead of the eye along the view, so what is in
// front of the runner gets the most of it.
constexpr GLsizei kShadowMapSize = 1024;
constexpr float kShadowReach = 24.f;
constexpr float kShadowAhead = 12.f;
// The grid the map's centre moves on, metres: 64 texels, so a runner crosses it about every
// half second and the still level's depth is drawn again then.
constexpr float kShadowSnap = 3.f;
static_assert(kShadowSnap * kShadowMapSize / (2.f * kShadowReach) == 64.f,
              "the map moves by whole texels");
// The sun's eye for the map stands this far back towards it, and sees this deep.
constexpr float kSunBack = 60.f;
constexpr float kSunDepth = 120.f;
// Runners farther than this from the eye get no blob (a few pixels across, in the fog).
constexpr float kBlobDistance = 30.f;
// The shadow map's texture unit (unit 0 stays the interface's).
constexpr GLint kShadowUnit = 1;
// The blob grid's texture unit.
constexpr GLint kBlobUnit = 2;

glm::mat4 Place(const glm::vec3& center, const glm::vec3& size) {
    // Scales first, then moves: with size 2 and centre 3, a vertex at 0.5 lands at 0.5 * 2 + 3 =
    // 4.
    return glm::scale(glm::translate(glm::mat4(1.f), center), size);
}

glm::vec3 Rgb(const glm::vec4& c) {
    return {c.r, c.g, c.b};
}

// From the world into the sun's shadow map's clip space: a square kShadowReach either side of
// a point ahead of the eye, seen along the light. The point moves on a grid of kShadowSnap
// metres along the sun's axes (a whole number of texels), so the shadows' edges do not crawl
// as the camera moves and the still level's depth stays valid until the grid is crossed.
glm::mat4 SunView(const ViewSetup& view, const glm::vec3& toLight) {
    // The eye looks along its +z in a left-handed view (the camera's), its -z in a right-handed
    // one: the perspective's w row says which.
    const float looksAlongZ = view.projection[2][3] < 0.f ? -1.f : 1.f;
    const glm::vec3 forward =
        looksAlongZ * glm::vec3(view.view[0][2], view.view[1][2], view.view[2][2]);
    glm::vec3 ahead(forward.x, 0.f, forward.z);
    const float flat = glm::length(ahead);
    ahead = flat > 1e-4f ? ahead / flat : glm::vec3(0.f);
    const glm::vec3 up =
        std::abs(toLight.y) > 0.99f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
    // The sun's axes, as its eye below sees them.
    const glm::mat3 axes(glm::lookAt(toLight, glm::vec3(0.f), up));
    glm::vec3 inSun = axes * (view.eye + ahead * kShadowAhead);
    if (!std::isfinite(inSun.x + inSun.y + inSun.z)) inSun = glm::vec3(0.f);
    inSun = glm::round(inSun / kShadowSnap) * kShadowSnap;
    const glm::vec3 centre = glm::transpose(axes) * inSun;
    const glm::mat4 sunEye = glm::lookAt(centre + toLight * kSunBack, centre, up);
    const glm::mat4 projection =
        glm::ortho(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 0.f, kSunDepth);
    return projection * sunEye;
}

}  // namespace

Lighting LightingOf(const SceneLighting* source) {
    Lighting lighting;
    if (!source) {
        const SceneLighting defaults;
        return LightingOf(&defaults);
    }
    const float length = glm::length(source->lightDirection);
    lighting.toLight = std::isfinite(length) && length > 1e-6f ? -source->lightDirection / length
                                                               : glm::vec3(0.f, 1.f, 0.f);
    lighting.lightColor = Rgb(source->lightColor);
    lighting.ambient = Rgb(source->ambientColor);
    lighting.sky = Rgb(source->skyColor);
    lighting.skyTop = Rgb(source->skyTopColor);
    lighting.fogStart = source->fogStart;
    lighting.fogEnd = source->fogEnd;
    return lighting;
}

bool WorldPass::Build(platform::GraphicsApi api) {
    std::string error;
    const std::string vertex = std::string(kFrameBlockGlsl) + kVertexShader;
    for (int blobs = 0; blobs < 2; ++blobs) {
        for (int material = 0; material < kMaterialCount; ++material) {
            const std::string fragment = "#define MATERIAL " + std::to_string(material) +
                                         "\n#define BLOBS " + std::to_string(blobs) + "\n" +
                                         kFrameBlockGlsl + kFragmentShader;
            render_detail::GlProgram& program =
                blobs ? programs[material] : uprightPrograms[material];
            if (!program.Build(api, vertex, fragment, error)) {
                Log::Error("Renderer: " + error);
                return false;
            }
            (blobs ? programIds : uprightProgramIds)[material] = program.Id();
            UseFrameBlock(program.Id());
            glUseProgram(program.Id());
            glUniform1i(program.Uniform("uShadowMap"), kShadowUnit);
            glUniform1i(program.Uniform("uBlobCells"), kBlobUnit);
        }
    }
    glUseProgram(0);
    if (!BuildShadows(api) || !BuildSky(api)) return false;
    glGenTextures(1, &blobCells);
    glActiveTexture(GL_TEXTURE0 + kBlobUnit);
    glBindTexture(GL_TEXTURE_2D, blobCells);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8UI, kBlobGridCells, kBlobGridCells, 0, GL_RG_INTEGER,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
    glGenBuffers(1, &frameBlock);
    glBindBuffer(GL_UNIFORM_BUFFER, frameBlock);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glGenBuffers(1, &instanceBuffer);
    box.Upload(render_detail::BuildBox());
    sphere.Upload(render_detail::BuildSphere());
    cylinder.Upload(render_detail::BuildCylinder());
    plane.Upload(render_detail::BuildPlane());
    coarseSphere.Upload(render_detail::BuildSphere(kCoarseSegments, 6));
    roughSphere.Upload(render_detail::BuildSphere(kRoughSegments, 4));
    coarseCylinder.Upload(render_detail::BuildCylinder(kCoarseSegments));
    roughCylinder.Upload(render_detail::BuildCylinder(kRoughSegments));
    sphere.SetCoarser(&coarseSphere);
    coarseSphere.SetCoarser(&roughSphere);
    cylinder.SetCoarser(&coarseCylinder);
    coarseCylinder.SetCoarser(&roughCylinder);
    for (GpuMesh* closed :
         {&box, &sphere, &coarseSphere, &roughSphere, &cylinder, &coarseCylinder, &roughCylinder})
        closed->SetClosed(true);
    if (!points.Build(api)) return false;
    ready = true;
    return true;
}

namespace {

// A depth texture the size of the shadow map with its framebuffer; false when the driver
// cannot draw into it.
bool MakeShadowTarget(GLuint& texture, GLuint& framebuffer) {
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    // Linear filtering of compared depths: each tap is already a 2x2 blend of lit and shadowed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return complete;
}

}  // namespace

bool WorldPass::BuildShadows(platform::GraphicsApi api) {
    std::string error;
    if (!shadowProgram.Build(api, std::string(kFrameBlockGlsl) + kShadowVertexShader,
                             std::string(kFrameBlockGlsl) + kShadowFragmentShader, error)) {
        Log::Error("Renderer: shadow map: " + error);
        return false;
    }
    UseFrameBlock(shadowProgram.Id());
    const bool live = MakeShadowTarget(shadowMap, shadowFramebuffer);
    const bool still = MakeShadowTarget(stillShadowMap, stillShadowFramebuffer);
    shadowsOn = live && still;
    // Without a usable map the world is drawn all in the sun, as before shadows.
    if (!shadowsOn) Log::Warning("Renderer: no shadow map (its framebuffer is incomplete)");
    return true;
}

bool WorldPass::BuildSky(platform::GraphicsApi api) {
    std::string error;
    if (!skyProgram.Build(api, std::string(kFrameBlockGlsl) + kSkyVertexShader,
                          std::string(kFrameBlockGlsl) + kSkyFragmentShader, error)) {
        Log::Error("Renderer: sky: " + error);
        return false;
    }
    UseFrameBlock(skyProgram.Id());
    glGenVertexArrays(1, &skyVertexArray);
    return true;
}

WorldPass::~WorldPass() {
    if (skyVertexArray) glDeleteVertexArrays(1, &skyVertexArray);
    if (shadowFramebuffer) glDeleteFramebuffers(1, &shadowFramebuffer);
    if (shadowMap) glDeleteTextures(1, &shadowMap);
    if (stillShadowFramebuffer) glDeleteFramebuffers(1, &stillShadowFramebuffer);
    if (stillShadowMap) glDeleteTextures(1, &stillShadowMap);
    if (blobCells) glDeleteTextures(1, &blobCells);
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (frameBlock) glDeleteBuffers(1, &frameBlock);
}

const GpuMesh& WorldPass::Capsule(float heightOverDiameter) {
    const float ratio =
        std::isfinite(heightOverDiameter) ? std::clamp(heightOverDiameter, 1.f, 100.f) : 1.f;
    const int key = static_cast<int>(std::lround(ratio / kCapsuleStep));
    auto& meshes = capsules[key];
    if (!meshes) {
        const float height = static_cast<float>(key) * kCapsuleStep;
        meshes = std::make_unique<CapsuleMeshes>();
        meshes->fine.Upload(render_detail::BuildCapsule(height));
        meshes->coarse.Upload(render_detail::BuildCapsule(height, kCoarseSegments, 3));
        meshes->rough.Upload(render_detail::BuildCapsule(height, kRoughSegments, 2));
        meshes->fine.SetCoarser(&meshes->coarse);
        meshes->coarse.SetCoarser(&meshes->rough);
        for (GpuMesh* closed : {&meshes->fine, &meshes->coarse, &meshes->rough})
            closed->SetClosed(true);
    }
    return meshes->fine;
}

const GpuMesh* WorldPass::ColliderMesh(const MeshRenderer& renderer) {
    auto* collider = renderer.GetComponent<MeshCollider>();
    if (!collider) return nullptr;
    FromCollider& entry = colliderMeshes[&renderer];
    // A renderer made where a dead one was is a stranger: its mesh is built afresh.
    if (entry.mesh && entry.owner.Get() == &renderer && entry.version == renderer.MeshVersion())
        return entry.mesh->Empty() ? nullptr : entry.mesh.get();
    int skipped = 0;
    auto data = render_detail::BuildTriangleMesh(collider->vertices, collider->indices, &skipped);
    entry.owner = Ref<const Component>(&renderer);
    entry.version = renderer.MeshVersion();
    entry.mesh = std::make_unique<GpuMesh>(std::move(data));
    return entry.mesh->Empty() ? nullptr : entry.mesh.get();
}

void WorldPass::SweepColliderMeshes() {
    std::erase_if(colliderMeshes, [](const auto& entry) { return !entry.second.owner; });
}

const GpuMesh* WorldPass::Resolve(const MeshRenderer& renderer, glm::mat4& local) {
    const glm::vec3 size = renderer.size;
    switch (renderer.mesh) {
        case MeshShape::Box:
            local = Place(renderer.center, size);
            return &box;
        case MeshShape::Sphere:
            local = Place(renderer.center, size);
            return &sphere;
        case MeshShape::Cylinder:
            local = Place(renderer.center, size);
            return &cylinder;
        case MeshShape::Plane:
            // A plane is flat, so size.y is ignored. The 1 in its place keeps the matrix
            // invertible, which the normals in Flush need.
            local = Place(renderer.center, {size.x, 1.f, size.z});
            return &plane;
        case MeshShape::Capsule: {
            // Width and height share one scale so the round ends aren't stretched; the height
            // comes from the mesh's ratio instead. Size (0.5, 3, 0.5) picks ratio 6, and scaling
            // by 0.5 brings the height back to 3. The tiny minimum avoids dividing by zero.
            const float across = std::abs(size.x) > 1e-6f ? size.x : 1e-6f;
            local = Place(renderer.center, {across, across, size.z});
            return &Capsule(size.y / across);
        }
        case MeshShape::Collider:
            break;
    }
    // From here the shape follows the object's collider, and the renderer's own centre and size
    // are not used. The first kind found wins: box, sphere, capsule, character controller, then
    // triangle mesh.
    local = glm::mat4(1.f);
    GameObject& object = renderer.GetGameObject();
    if (auto* c = object.GetComponent<BoxCollider>()) {
        local = Place(c->Center(), c->Size());
        return &box;
    }
    if (auto* c = object.GetComponent<SphereCollider>()) {
        // The sphere mesh is scaled by its diameter, hence twice the radius.
        local = Place(c->Center(), glm::vec3(c->Radius() * 2.f));
        return &sphere;
    }
    auto capsule = [&](const glm::vec3& center, float radius, float height) -> const GpuMesh* {
        const float across = std::max(radius * 2.f, 1e-6f);
        local = Place(center, glm::vec3(across));
        return &Capsule(height / across);
    };
    if (auto* c = object.GetComponent<CapsuleCollider>())
        return capsule(c->Center(), c->Radius(), c->Height());
    if (auto* c = object.GetComponent<CharacterController>())
        return capsule(c->Center(), c->Radius(), c->Height());
    return ColliderMesh(renderer);
}

void WorldPass::BeginFrame(const ViewSetup& view, float pixels) {
    const glm::mat4 m = view.projection * view.view;
    auto row = [&m](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    for (int i = 0; i < 3; ++i) {
        frustum[2 * i] = row(3) + row(i);
        frustum[2 * i + 1] = row(3) - row(i);
    }
    eye = view.eye;
    pixelsPerMetre = pixels;
    // The map into clip space keeps or turns the order of a face's corners on screen alike
    // everywhere in front of the eye, as the sign of its determinant says (a right-handed
    // view keeps it: the sign is then negative).
    viewTurnsFaces = glm::determinant(m) > 0.f;
    runnerCount = 0;
}

void WorldPass::AddRunner(const glm::vec3& feet, float radius) {
    if (!std::isfinite(feet.x + feet.y + feet.z + radius)) return;
    const float distance = glm::length(feet - eye);
    if (distance > kBlobDistance) return;
    if (runnerCount < kMaxRunnerBlobs) {
        runners[runnerCount++] = glm::vec4(feet, radius);
        return;
    }
    // Full: the nearest keep their blobs.
    glm::vec4* farthest = std::max_element(
        runners, runners + runnerCount, [this](const glm::vec4& a, const glm::vec4& b) {
            return glm::length(glm::vec3(a) - eye) < glm::length(glm::vec3(b) - eye);
        });
    if (glm::length(glm::vec3(*farthest) - eye) > distance) *farthest = glm::vec4(feet, radius);
}

void WorldPass::Add(const GpuMesh* mesh, const glm::mat4& model, const glm::vec4& color, bool unlit,
                    const glm::vec3& eyeAt, Material material) {
    if (!mesh || mesh->Empty() || color.a <= 0.f) return;
    const glm::vec3 centre(model[3]);
    const float scale =
        std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                  glm::length(glm::vec3(model[2]))});
    const float radius = mesh->Radius() * scale;
    if (std::isfinite(radius)) {
        for (const glm::vec4& plane : frustum) {
            const float reach = radius * glm::length(glm::vec3(plane));
            if (glm::dot(glm::vec3(plane), centre) + plane.w < -reach) return;  // out of view
        }
        // The meshes are a unit across: `scale` is the width that shows.
        const float distance = glm::length(centre - eye);
        for (const float below : kCoarseBelowPixels) {
            if (mesh->Coarser() && scale * pixelsPerMetre < below * distance)
                mesh = mesh->Coarser();
        }
    }
    DrawItem item{mesh, model, color, unlit, glm::length(centre - eyeAt), material};
    if (color.a < 1.f) {
        transparent.push_back(item);
    } else {
        opaque.push_back(item);
    }
}

void WorldPass::UploadFrameBlock(const ViewSetup& view, const Lighting& lighting,
                                 float pixelsPerMetre, bool world, const glm::mat4& shadowMatrix) {
    FrameBlock block;
    block.viewProjection = view.projection * view.view;
    block.eye = glm::vec4(view.eye, 1.f);
    block.toLight = glm::vec4(lighting.toLight, 0.f);
    block.lightColor = glm::vec4(lighting.lightColor, 1.f);
    block.ambient = glm::vec4(lighting.ambient, 1.f);
    block.fogColor = glm::vec4(lighting.sky, 1.f);
    block.fog = {lighting.fogStart, lighting.fogEnd, pixelsPerMetre, 0.f};
    block.inverseViewProjection = glm::inverse(block.viewProjection);
    block.shadowMatrix = shadowMatrix;
    block.skyTop = glm::vec4(lighting.skyTop, 1.f);
    // A preview's figures stand on no ground: no shadow falls on them and no blob under them.
    const bool shadows = shadowsOn && world;
    const int blobs = world ? runnerCount : 0;
    block.shadow = {1.f / static_cast<float>(kShadowMapSize), shadows ? 1.f : 0.f, kShadowReach,
                    0.f};
    std::copy(runners, runners + blobs, block.runners);
    block.runnerCount = glm::vec4(static_cast<float>(blobs), blobs > 0 ? 1.f : 0.f, 0.f, 0.f);
    block.blobGrid = glm::vec4(blobGridCorner.x, blobGridCorner.y, 1.f / kBlobCellMetres,
                               static_cast<float>(kBlobGridCells));
    glBindBuffer(GL_UNIFORM_BUFFER, frameBlock);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &block);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBlockBinding, frameBlock);
}

void WorldPass::UploadBlobCells() {
    // Nearest first, so where more than two blobs meet the nearest two show.
    std::sort(runners, runners + runnerCount, [this](const glm::vec4& a, const glm::vec4& b) {
        return glm::length(glm::vec3(a) - eye) < glm::length(glm::vec3(b) - eye);
    });
    blobGridCorner = glm::floor(glm::vec2(eye.x, eye.z) / kBlobCellMetres) * kBlobCellMetres -
                     glm::vec2(kBlobGridCells / 2) * kBlobCellMetres;
    blobCellIds.fill(0);
    for (int i = 0; i < runnerCount; ++i) {
        const glm::vec4& r = runners[i];
        // A blob reaches twice its radius at most (4 m up, where it has faded out).
        const float reach = 2.f * r.w;
        const glm::ivec2 low(
            glm::floor((glm::vec2(r.x, r.z) - reach - blobGridCorner) / kBlobCellMetres));
        const glm::ivec2 high(
            glm::floor((glm::vec2(r.x, r.z) + reach - blobGridCorner) / kBlobCellMetres));
        for (int z = std::max(low.y, 0); z <= std::min(high.y, kBlobGridCells - 1); ++z) {
            for (int x = std::max(low.x, 0); x <= std::min(high.x, kBlobGridCells - 1); ++x) {
                std::uint8_t* slots =
                    &blobCellIds[static_cast<std::size_t>(z * kBlobGridCells + x) * 2];
                std::uint8_t* free = slots[0] == 0 ? slots : slots[1] == 0 ? slots + 1 : nullptr;
                if (free) *free = static_cast<std::uint8_t>(i + 1);
            }
        }
    }
    glActiveTexture(GL_TEXTURE0 + kBlobUnit);
    glBindTexture(GL_TEXTURE_2D, blobCells);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kBlobGridCells, kBlobGridCells, GL_RG_INTEGER,
                    GL_UNSIGNED_BYTE, blobCellIds.data());
    glActiveTexture(GL_TEXTURE0);
}

void WorldPass::UploadInstances() {
    instances.clear();
    auto add = [this](const DrawItem& item) {
        instances.push_back({item.model, glm::inverseTranspose(glm::mat3(item.model)), item.color,
                             item.unlit ? 1.f : 0.f, static_cast<float>(item.material)});
    };
    for (const DrawItem& item : transparent) add(item);
    StreamInto(GL_ARRAY_BUFFER, instanceBuffer, instanceCapacity, instances.data(),
               static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)));
}

namespace {

// Back faces culled or not; with `turned` the front faces are the clockwise ones on screen.
void SetCulling(bool cull, bool turned) {
    if (!cull) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(turned ? GL_CW : GL_CCW);
}

// Points the bound vertex array's per-copy inputs at the instances from `first` on.
void PointInstances(GLuint buffer, std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = first * sizeof(Instance);
    auto attribute = [base](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offset));
        glVertexAttribDivisor(location, 1);
    };
    attribute(kColorAttribute, 4, offsetof(Instance, color));
    attribute(kUnlitAttribute, 2, offsetof(Instance, unlit));
    for (GLuint column = 0; column < 4; ++column)
        attribute(kModelAttribute + column, 4,
                  offsetof(Instance, model) + column * sizeof(glm::vec4));
    for (GLuint column = 0; column < 3; ++column)
        attribute(kNormalMatrixAttribute + column, 3,
                  offsetof(Instance, normal) + column * sizeof(glm::vec3));
}

}  // namespace

void WorldPass::DrawRuns(const std::vector<DrawItem>& items, RenderStats& stats) {
    const GLuint* inUse = nullptr;
    for (std::size_t i = 0; i < items.size();) {
        const DrawItem& head = items[i];
        std::size_t end = i + 1;
        while (end < items.size() && items[end].mesh == head.mesh &&
               items[end].material == head.material)
            ++end;
        const GLuint& id = programIds[static_cast<int>(head.material)];
        if (inUse != &id) glUseProgram(id);
        inUse = &id;
        head.mesh->Bind();
        ++stats.meshSwitches;
        PointInstances(instanceBuffer, i);
        head.mesh->DrawInstanced(static_cast<GLsizei>(end - i));
        ++stats.drawCalls;
        stats.triangles += head.mesh->Triangles() * static_cast<int>(end - i);
        i = end;
    }
}

void WorldPass::DrawStill(RenderStats& stats) {
    // Every face of the batch is wound to be seen from its front (open pieces are in it
    // both ways round), so the back faces of solid pieces are culled.
    SetCulling(true, viewTurnsFaces);
    using Faces = StaticBatch::Faces;
    for (int index = 0; index < kMaterialCount; ++index) {
        const auto material = static_cast<Material>(index);
        for (const Faces faces : {Faces::Upright, Faces::Others}) {
            if (!still.Has(material, faces)) continue;
            glUseProgram(faces == Faces::Upright ? uprightProgramIds[index] : programIds[index]);
            still.Draw(material, faces);
            ++stats.drawCalls;
        }
    }
    SetCulling(false, false);
    stats.triangles += still.Triangles();
}

WorldPass::TexelRect WorldPass::MoverTexels(const glm::mat4& shadowMatrix) const {
    TexelRect rect;
    const float texelsPerMetre = static_cast<float>(kShadowMapSize) / (2.f * kShadowReach);
    for (const DrawItem& item : opaque) {
        const glm::vec4 at = shadowMatrix * item.model[3];
        const float scale =
            std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                      glm::length(glm::vec3(item.model[2]))});
        const float reach = item.mesh->Radius() * scale * texelsPerMetre + 2.f;
        const glm::vec2 centre = (glm::vec2(at) * 0.5f + 0.5f) * static_cast<float>(kShadowMapSize);
        if (!std::isfinite(centre.x + centre.y + reach))
            return {0, 0, kShadowMapSize, kShadowMapSize};
        rect.Add(static_cast<int>(std::floor(centre.x - reach)),
                 static_cast<int>(std::floor(centre.y - reach)),
                 static_cast<int>(std::ceil(centre.x + reach)),
                 static_cast<int>(std::ceil(centre.y + reach)));
    }
    rect.Clamp(kShadowMapSize);
    return rect;
}

void WorldPass::DrawMoverShadows(RenderStats& stats) {
    moverPositions.clear();
    moverIndices.clear();
    for (const DrawItem& item : opaque) {
        // The shadow map's texels are 4.7 cm: round things cast it from their coarser mesh.
        const GpuMesh* mesh = item.mesh->Coarser() ? item.mesh->Coarser() : item.mesh;
        const render_detail::MeshData& data = mesh->Data();
        const auto base = static_cast<std::uint32_t>(moverPositions.size());
        for (const render_detail::MeshVertex& v : data.vertices)
            moverPositions.push_back(glm::vec3(item.model * glm::vec4(v.position, 1.f)));
        for (const std::uint32_t index : data.indices) moverIndices.push_back(base + index);
    }
    if (moverIndices.empty()) return;
    moverShadows.Bind(
        [] {
            glEnableVertexAttribArray(kPositionAttribute);
            glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3),
                                  nullptr);
        },
        moverPositions.data(), static_cast<GLsizeiptr>(moverPositions.size() * sizeof(glm::vec3)),
        moverIndices.data(), static_cast<GLsizeiptr>(moverIndices.size() * sizeof(std::uint32_t)));
    SetIdentityInstance();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(moverIndices.size()), GL_UNSIGNED_INT,
                   nullptr);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(moverIndices.size() / 3);
}

void WorldPass::DrawMovers(RenderStats& stats) {
    // The list is sorted by material: each material's triangles follow on from the last's.
    moverVertices.clear();
    moverShadedIndices.clear();
    std::size_t ends[kMaterialCount]{};
    for (const DrawItem& item : opaque) {
        AppendPlaced(*item.mesh, item.model, item.color, item.unlit, item.material, moverVertices,
                     [this](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                         moverShadedIndices.insert(moverShadedIndices.end(), {a, b, c});
                     });
        ends[static_cast<int>(item.material)] = moverShadedIndices.size();
    }
    if (moverShadedIndices.empty()) return;
    movers.Bind(PointMergedVertices, moverVertices.data(),
                static_cast<GLsizeiptr>(moverVertices.size() * sizeof(MergedVertex)),
                moverShadedIndices.data(),
                static_cast<GLsizeiptr>(moverShadedIndices.size() * sizeof(std::uint32_t)));
    SetIdentityInstance();
    SetCulling(true, viewTurnsFaces);
    std::size_t first = 0;
    for (int material = 0; material < kMaterialCount; ++material) {
        const std::size_t end = ends[material];
        if (end <= first) continue;
        glUseProgram(programIds[material]);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - first), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        first = end;
    }
    SetCulling(false, false);
    stats.triangles += static_cast<int>(moverShadedIndices.size() / 3);
}

void WorldPass::DrawStillShadow(RenderStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, stillShadowFramebuffer);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (still.Draw()) ++stats.drawCalls;
    stats.triangles += still.Triangles();
    ++stillShadowDraws;
}

void WorldPass::DrawShadowMap(const glm::mat4& shadowMatrix, RenderStats& stats) {
    // The caller's target (the window, or another pass's offscreen picture) comes back after.
    GLint target = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glDepthMask(GL_TRUE);
    glUseProgram(shadowProgram.Id());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const int drawsBefore = stats.drawCalls;
    const int trianglesBefore = stats.triangles;
    const bool current = stillShadowValid && stillShadowMatrix == shadowMatrix &&
                         stillShadowBatchBuilds == still.Builds();
    // The map the shader reads is the still depth with last frame's moving things over it:
    // only where those stood is the still depth copied back (all of it when it was drawn
    // again), then this frame's are drawn.
    TexelRect restore = lastMoverTexels;
    if (!current) {
        DrawStillShadow(stats);
        stillShadowValid = true;
        stillShadowMatrix = shadowMatrix;
        stillShadowBatchBuilds = still.Builds();
        restore = {0, 0, kShadowMapSize, kShadowMapSize};
    }
    if (!restore.Empty()) {
        // A copy of depths of one format and size (a block copy in the software drivers).
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillShadowFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFramebuffer);
        glBlitFramebuffer(restore.x0, restore.y0, restore.x1, restore.y1, restore.x0, restore.y0,
                          restore.x1, restore.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    lastMoverTexels = MoverTexels(shadowMatrix);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    DrawMoverShadows(stats);
    stats.shadowDraws = stats.drawCalls - drawsBefore;
    stats.shadowTriangles = stats.triangles - trianglesBefore;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void WorldPass::DrawSky(RenderStats& stats) {
    // Only where nothing was drawn: the depth there is still the clear value, the far plane.
    glUseProgram(skyProgram.Id());
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void WorldPass::Flush(const ViewSetup& view, const Lighting& lighting, float pixelsPerMetre,
                      RenderStats& stats, bool withStill) {
    // Solid things grouped by material, so each material is one merged draw, near to far
    // within it (the driver skips shading what is already hidden); see-through ones far to
    // near (a run of one mesh among them is still one draw: copies are drawn in order).
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.material != b.material ? a.material < b.material : a.distance < b.distance;
    });
    std::sort(transparent.begin(), transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    if (withStill) UploadBlobCells();
    const glm::mat4 shadowMatrix = SunView(view, lighting.toLight);
    UploadFrameBlock(view, lighting, pixelsPerMetre, withStill, shadowMatrix);
    UploadInstances();
    if (shadowsOn && withStill) DrawShadowMap(shadowMatrix, stats);

    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE0 + kBlobUnit);
    glBindTexture(GL_TEXTURE_2D, blobCells);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    if (withStill) {
        DrawStill(stats);
        stats.batched = still.Members();
        stats.batchBuilds = still.Builds();
        stats.stillShadowDraws = stillShadowDraws;
    }
    DrawMovers(stats);
    if (withStill) DrawSky(stats);
    if (!frameParticles.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        points.Draw(frameParticles);
        stats.particles += static_cast<int>(frameParticles.size());
        ++stats.drawCalls;
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        frameParticles.clear();
    }
    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // See-through solids show their far side through the near one: no face is culled.
        DrawRuns(transparent, stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    opaque.clear();
    transparent.clear();
}

}  // namespace engine::render::detail
