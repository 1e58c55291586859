/*
 * Collects a frame's meshes and draws them with one lit, fogged shader. Resolve picks a mesh and
 * its local placement for a renderer, Add sorts it into the opaque or transparent list, and Flush
 * draws opaque items, particles and transparent items in that order before emptying the lists.
 * Queued items hold plain mesh pointers, so the meshes must live until Flush. Capsules and
 * collider meshes are built on demand and cached, while the fixed shapes are uploaded once by
 * Build.
 */
#include "world_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/transform.h"

namespace engine::render::detail {
namespace {

using render_detail::GpuMesh;

// Normals have their own matrix because the model matrix would tilt them under uneven scaling.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormal * aNormal;
    gl_Position = uViewProjection * world;
}
)";

// Both faces are lit (collider meshes have no outside): the normal is turned to the eye.
// Faces that look up get a little more of the ambient light than those that look down.
constexpr const char* kFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uEye;
uniform float uUnlit;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uEye - vWorld;
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuse = max(dot(n, uToLight), 0.0);
    float hemisphere = 0.8 + 0.2 * n.y;
    vec3 lit = uColor.rgb * (uAmbient * hemisphere + uLightColor * diffuse);
    vec3 color = mix(lit, uColor.rgb, uUnlit);
    float fog = clamp((length(toEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(color, uFogColor, fog), uColor.a);
}
)";

// Capsule meshes are made per proportion, in steps of this much height per diameter.
constexpr float kCapsuleStep = 0.05f;

glm::mat4 Place(const glm::vec3& center, const glm::vec3& size) {
    // Scales first, then moves: with size 2 and centre 3, a vertex at 0.5 lands at 0.5 * 2 + 3 =
    // 4.
    return glm::scale(glm::translate(glm::mat4(1.f), center), size);
}

glm::vec3 Rgb(const glm::vec4& c) {
    return {c.r, c.g, c.b};
}

}  // namespace

Lighting LightingOf(const SceneLighting* source) {
    Lighting lighting;
    if (!source) {
        // Without a source, a default-made component supplies the values, so its member defaults
        // are the only place they are kept.
        const SceneLighting defaults;
        return LightingOf(&defaults);
    }
    const float length = glm::length(source->lightDirection);
    // The component says where light travels, the shader wants the way back to it: (0, -2, 0)
    // becomes (0, 1, 0). A zero or non-finite direction falls back to light from straight above.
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
    if (!program.Build(api, kVertexShader, kFragmentShader, error)) {
        Log::Error("Renderer: " + error);
        return false;
    }
    const GLuint id = program.Id();
    uModel = glGetUniformLocation(id, "uModel");
    uNormal = glGetUniformLocation(id, "uNormal");
    uViewProjection = glGetUniformLocation(id, "uViewProjection");
    uColor = glGetUniformLocation(id, "uColor");
    uToLight = glGetUniformLocation(id, "uToLight");
    uLightColor = glGetUniformLocation(id, "uLightColor");
    uAmbient = glGetUniformLocation(id, "uAmbient");
    uFogColor = glGetUniformLocation(id, "uFogColor");
    uFog = glGetUniformLocation(id, "uFog");
    uEye = glGetUniformLocation(id, "uEye");
    uUnlit = glGetUniformLocation(id, "uUnlit");
    box.Upload(render_detail::BuildBox());
    sphere.Upload(render_detail::BuildSphere());
    cylinder.Upload(render_detail::BuildCylinder());
    plane.Upload(render_detail::BuildPlane());
    if (!points.Build(api)) return false;
    // Set last, after both programs are built; while it is false the renderer draws only the sky.
    ready = true;
    return true;
}

const GpuMesh& WorldPass::Capsule(float heightOverDiameter) {
    const float ratio =
        std::isfinite(heightOverDiameter) ? std::clamp(heightOverDiameter, 1.f, 100.f) : 1.f;
    // Rounds to a step so that near-equal capsules share a mesh: 2.02 / 0.05 = 40.4 gives key 40,
    // a ratio of 2.0. The clamp bounds how many meshes can be made, and heights below the diameter
    // count as equal to it.
    const int key = static_cast<int>(std::lround(ratio / kCapsuleStep));
    auto& mesh = capsules[key];
    if (!mesh) {
        // Built from the key, not the ratio asked for, so the shared mesh doesn't depend on which
        // capsule came first. Being held by pointer, it keeps its address as the map grows.
        mesh = std::make_unique<GpuMesh>(render_detail::BuildCapsule(key * kCapsuleStep));
    }
    return *mesh;
}

const GpuMesh* WorldPass::ColliderMesh(const MeshRenderer& renderer) {
    auto* collider = renderer.GetComponent<MeshCollider>();
    if (!collider) return nullptr;
    FromCollider& entry = colliderMeshes[&renderer];
    // A renderer made where a dead one was is a stranger: its mesh is built afresh.
    if (entry.mesh && entry.owner.Get() == &renderer && entry.version == renderer.MeshVersion())
        return entry.mesh->Empty() ? nullptr : entry.mesh.get();
    int skipped = 0;
    const auto data =
        render_detail::BuildTriangleMesh(collider->vertices, collider->indices, &skipped);
    entry.owner = Ref<const Component>(&renderer);
    entry.version = renderer.MeshVersion();
    entry.mesh = std::make_unique<GpuMesh>(data);
    // An empty mesh stays cached, so a collider without usable triangles isn't rebuilt every
    // frame, but callers get null and draw nothing.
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

void WorldPass::Add(const GpuMesh* mesh, const glm::mat4& model, const glm::vec4& color, bool unlit,
                    const glm::vec3& eye) {
    if (!mesh || mesh->Empty() || color.a <= 0.f) return;
    DrawItem item{mesh, model, color, unlit, 0.f};
    if (color.a < 1.f) {
        // Measured to the model's origin, not its nearest point. Opaque items skip this because
        // they are not sorted by distance.
        item.distance = glm::length(glm::vec3(model[3]) - eye);
        transparent.push_back(item);
    } else {
        opaque.push_back(item);
    }
}

void WorldPass::Flush(const ViewSetup& view, const Lighting& lighting, float pixelsPerMetre,
                      RenderStats& stats) {
    // Solid things grouped by mesh, so each mesh is bound once; see-through ones far to near.
    std::sort(opaque.begin(), opaque.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
    std::sort(transparent.begin(), transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    glUseProgram(program.Id());
    const glm::mat4 viewProjection = view.projection * view.view;
    glUniformMatrix4fv(uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(uToLight, 1, glm::value_ptr(lighting.toLight));
    glUniform3fv(uLightColor, 1, glm::value_ptr(lighting.lightColor));
    glUniform3fv(uAmbient, 1, glm::value_ptr(lighting.ambient));
    // Fog takes the sky colour, the same one the screen was cleared to, so distant things fade
    // into the background.
    glUniform3fv(uFogColor, 1, glm::value_ptr(lighting.sky));
    // With fog from 50 to 150, a point 100 away is half fogged.
    glUniform2f(uFog, lighting.fogStart, lighting.fogEnd);
    glUniform3fv(uEye, 1, glm::value_ptr(view.eye));

    const GpuMesh* bound = nullptr;
    auto draw = [&](const DrawItem& item) {
        // Skips binding when the mesh is the one already bound, which pays off because the opaque
        // list is sorted by mesh.
        if (item.mesh != bound) {
            item.mesh->Bind();
            bound = item.mesh;
            ++stats.meshSwitches;
        }
        // The inverse transpose keeps normals at right angles to their surface under uneven
        // scaling; the shader makes them unit length again.
        const glm::mat3 normal = glm::inverseTranspose(glm::mat3(item.model));
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4fv(uColor, 1, glm::value_ptr(item.color));
        glUniform1f(uUnlit, item.unlit ? 1.f : 0.f);
        item.mesh->Draw();
        ++stats.drawCalls;
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // Both sides of a triangle must be drawn, as the fragment shader lights whichever faces the
    // eye.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    for (const DrawItem& item : opaque) draw(item);
    if (!frameParticles.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Particles are still tested against solid depth but don't write their own, so they can't
        // cut holes in one another or in what is blended later.
        glDepthMask(GL_FALSE);
        points.Draw(frameParticles, viewProjection, pixelsPerMetre);
        stats.particles += static_cast<int>(frameParticles.size());
        ++stats.drawCalls;
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        frameParticles.clear();
        // PointPass::Draw switched the program and unbound the vertex array. The program is
        // restored and the bound mesh forgotten, so the next item binds again; the uniforms set
        // above are kept by the program.
        glUseProgram(program.Id());
        bound = nullptr;
    }
    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const DrawItem& item : transparent) draw(item);
        // Writes are turned back on so that they are not left off for whatever draws next.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    // The lists last one frame; leftovers would be drawn again and might point at meshes freed by
    // a sweep.
    opaque.clear();
    transparent.clear();
}

}  // namespace engine::render::detail
