#include "engine/render.h"

#include <epoxy/gl.h>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/window.h"
#include "world_pass.h"

namespace engine::render {

// ---- Components ------------------------------------------------------------------------

void MeshRenderer::OnEnable() {
    GetEngine().Registry<MeshRenderer>().Add(*this, entry_);
}

void MeshRenderer::OnDisable() {
    entry_.Leave();
}

void SceneLighting::OnEnable() {
    GetEngine().Registry<SceneLighting>().Add(*this, entry_);
}

void SceneLighting::OnDisable() {
    entry_.Leave();
}

// ---- Renderer --------------------------------------------------------------------------

namespace {
// Collider meshes of renderers that are gone are dropped this often, frames.
constexpr std::int64_t kSweepEveryFrames = 120;

// The enabled lighting of the active scene, else any enabled one.
const SceneLighting* CurrentLighting(Engine& engine) {
    const SceneLighting* found = nullptr;
    const Scene* active = engine.Scenes().ActiveScene();
    engine.Registry<SceneLighting>().ForEach([&](SceneLighting& lighting) {
        if (!found || lighting.GetGameObject().GetScene() == active) found = &lighting;
    });
    return found;
}
}  // namespace

Renderer::Renderer(Engine& engine, platform::Window& window)
    : engine_(engine), window_(window), world_(std::make_unique<detail::WorldPass>()) {
    world_->Build(window.Api());
}

Renderer::~Renderer() = default;

bool Renderer::Ready() const {
    return world_->ready;
}

void Renderer::Run(FramePhase, float) {
    const Camera* camera = Camera::Main(engine_);
    if (!camera) {
        DrawSkyOnly();
        return;
    }
    const glm::ivec2 size = window_.DrawableSize();
    ViewSetup view;
    view.view = camera->ViewMatrix();
    view.projection =
        camera->ProjectionMatrix(size.y > 0 ? static_cast<float>(size.x) / size.y : 1.f);
    view.eye = camera->GetTransform().Position();
    DrawWorld(view);
}

void Renderer::DrawSkyOnly() {
    stats_ = {};
    const glm::ivec2 size = window_.DrawableSize();
    glViewport(0, 0, size.x, size.y);
    const detail::Lighting lighting = detail::LightingOf(CurrentLighting(engine_));
    glClearColor(lighting.sky.r, lighting.sky.g, lighting.sky.b, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::DrawWorld(const ViewSetup& view) {
    DrawSkyOnly();
    if (!world_->ready) return;
    detail::WorldPass& pass = *world_;
    engine_.Registry<MeshRenderer>().ForEach([&](MeshRenderer& renderer) {
        glm::mat4 local(1.f);
        const render_detail::GpuMesh* mesh = pass.Resolve(renderer, local);
        if (!mesh) return;
        ++stats_.objects;
        pass.Add(mesh, renderer.GetTransform().LocalToWorldMatrix() * local, renderer.color,
                 renderer.unlit, view.eye);
    });
    pass.Flush(view, detail::LightingOf(CurrentLighting(engine_)), stats_);
    if (++pass.framesSinceSweep >= kSweepEveryFrames) {
        pass.framesSinceSweep = 0;
        pass.SweepColliderMeshes();
    }
}

}  // namespace engine::render
