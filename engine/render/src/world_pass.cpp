#include "world_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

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
layout(location = 3) in float aUnlit;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out float vUnlit;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vColor = aColor;
    vUnlit = aUnlit;
    gl_Position = uViewProjection * world;
}
)";

// Both faces are lit (collider meshes have no outside): the normal is turned to the eye.
// Faces that look up get a little more of the ambient light than those that look down.
constexpr const char* kFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in float vUnlit;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uEye.xyz - vWorld;
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuse = max(dot(n, uToLight.xyz), 0.0);
    float hemisphere = 0.8 + 0.2 * n.y;
    vec3 lit = vColor.rgb * (uAmbient.rgb * hemisphere + uLightColor.rgb * diffuse);
    vec3 color = mix(lit, vColor.rgb, vUnlit);
    float fog = clamp((length(toEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(color, uFogColor.rgb, fog), vColor.a);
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

glm::mat4 Place(const glm::vec3& center, const glm::vec3& size) {
    return glm::scale(glm::translate(glm::mat4(1.f), center), size);
}

glm::vec3 Rgb(const glm::vec4& c) {
    return {c.r, c.g, c.b};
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
    lighting.fogStart = source->fogStart;
    lighting.fogEnd = source->fogEnd;
    return lighting;
}

bool WorldPass::Build(platform::GraphicsApi api) {
    std::string error;
    const std::string vertex = std::string(kFrameBlockGlsl) + kVertexShader;
    const std::string fragment = std::string(kFrameBlockGlsl) + kFragmentShader;
    if (!program.Build(api, vertex, fragment, error)) {
        Log::Error("Renderer: " + error);
        return false;
    }
    UseFrameBlock(program.Id());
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
    if (!points.Build(api)) return false;
    ready = true;
    return true;
}

WorldPass::~WorldPass() {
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
            local = Place(renderer.center, {size.x, 1.f, size.z});
            return &plane;
        case MeshShape::Capsule: {
            const float across = std::abs(size.x) > 1e-6f ? size.x : 1e-6f;
            local = Place(renderer.center, {across, across, size.z});
            return &Capsule(size.y / across);
        }
        case MeshShape::Collider:
            break;
    }
    local = glm::mat4(1.f);
    GameObject& object = renderer.GetGameObject();
    if (auto* c = object.GetComponent<BoxCollider>()) {
        local = Place(c->Center(), c->Size());
        return &box;
    }
    if (auto* c = object.GetComponent<SphereCollider>()) {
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
}

void WorldPass::Add(const GpuMesh* mesh, const glm::mat4& model, const glm::vec4& color, bool unlit,
                    const glm::vec3& eyeAt) {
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
    DrawItem item{mesh, model, color, unlit, 0.f};
    if (color.a < 1.f) {
        item.distance = glm::length(centre - eyeAt);
        transparent.push_back(item);
    } else {
        opaque.push_back(item);
    }
}

void WorldPass::UploadFrameBlock(const ViewSetup& view, const Lighting& lighting,
                                 float pixelsPerMetre) {
    FrameBlock block;
    block.viewProjection = view.projection * view.view;
    block.eye = glm::vec4(view.eye, 1.f);
    block.toLight = glm::vec4(lighting.toLight, 0.f);
    block.lightColor = glm::vec4(lighting.lightColor, 1.f);
    block.ambient = glm::vec4(lighting.ambient, 1.f);
    block.fogColor = glm::vec4(lighting.sky, 1.f);
    block.fog = {lighting.fogStart, lighting.fogEnd, pixelsPerMetre, 0.f};
    glBindBuffer(GL_UNIFORM_BUFFER, frameBlock);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &block);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBlockBinding, frameBlock);
}

void WorldPass::UploadInstances() {
    instances.clear();
    auto add = [this](const DrawItem& item) {
        instances.push_back({item.model, glm::inverseTranspose(glm::mat3(item.model)), item.color,
                             item.unlit ? 1.f : 0.f});
    };
    for (const DrawItem& item : opaque) add(item);
    for (const DrawItem& item : transparent) add(item);
    StreamInto(GL_ARRAY_BUFFER, instanceBuffer, instanceCapacity, instances.data(),
               static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)));
}

namespace {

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
    attribute(kUnlitAttribute, 1, offsetof(Instance, unlit));
    for (GLuint column = 0; column < 4; ++column)
        attribute(kModelAttribute + column, 4,
                  offsetof(Instance, model) + column * sizeof(glm::vec4));
    for (GLuint column = 0; column < 3; ++column)
        attribute(kNormalMatrixAttribute + column, 3,
                  offsetof(Instance, normal) + column * sizeof(glm::vec3));
}

}  // namespace

void WorldPass::DrawRuns(const std::vector<DrawItem>& items, std::size_t first,
                         RenderStats& stats) {
    for (std::size_t i = 0; i < items.size();) {
        const GpuMesh* mesh = items[i].mesh;
        std::size_t end = i + 1;
        while (end < items.size() && items[end].mesh == mesh) ++end;
        mesh->Bind();
        ++stats.meshSwitches;
        PointInstances(instanceBuffer, first + i);
        mesh->DrawInstanced(static_cast<GLsizei>(end - i));
        ++stats.drawCalls;
        stats.triangles += mesh->Triangles() * static_cast<int>(end - i);
        i = end;
    }
}

void WorldPass::Flush(const ViewSetup& view, const Lighting& lighting, float pixelsPerMetre,
                      RenderStats& stats, bool withStill) {
    // Solid things grouped by mesh, so each mesh is one instanced draw; see-through ones far
    // to near (a run of one mesh among them is still one draw: copies are drawn in order).
    std::sort(opaque.begin(), opaque.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
    std::sort(transparent.begin(), transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    UploadFrameBlock(view, lighting, pixelsPerMetre);
    UploadInstances();

    glUseProgram(program.Id());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    if (withStill) {
        if (still.Draw()) ++stats.drawCalls;
        stats.triangles += still.Triangles();
        stats.batched = still.Members();
        stats.batchBuilds = still.Builds();
    }
    DrawRuns(opaque, 0, stats);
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
        glUseProgram(program.Id());
    }
    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawRuns(transparent, opaque.size(), stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    opaque.clear();
    transparent.clear();
}

}  // namespace engine::render::detail
