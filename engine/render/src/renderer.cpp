#include "engine/render.h"

#include <epoxy/gl.h>

#include "engine/anim.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/window.h"
#include "figure.h"
#include "world_pass.h"

namespace engine::render {

// ---- Renderer --------------------------------------------------------------------------

namespace {
// Collider meshes of renderers that are gone are dropped this often, frames.
constexpr std::int64_t kSweepEveryFrames = 120;
// The radius of the blob of shadow under a figure, per metre of its height.
constexpr float kBlobPerHeight = 0.3f;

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

void Renderer::StepEffects() {
    if (!world_->ready) return;
    const Time& time = engine_.GetTime();
    engine_.Registry<anim::ParticleSystem>().ForEach(
        [&](anim::ParticleSystem& system) { world_->particles.Step(system, time); });
}

void Renderer::Run(FramePhase, float) {
    StepEffects();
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
    const float height = static_cast<float>(window_.DrawableSize().y);
    const float pixelsPerMetre = view.projection[1][1] * height * 0.5f;
    pass.BeginFrame(view, pixelsPerMetre);
    // Still pieces are drawn from the static batch; the rest one instanced draw per mesh.
    pass.still.BeginFrame();
    engine_.Registry<MeshRenderer>().ForEach([&](MeshRenderer& renderer) {
        glm::mat4 local(1.f);
        const render_detail::GpuMesh* mesh = pass.Resolve(renderer, local);
        if (!mesh || mesh->Empty()) return;
        ++stats_.objects;
        pass.still.Note(renderer, *mesh, renderer.GetTransform().LocalToWorldMatrix() * local);
    });
    pass.still.EndWalk();
    for (const detail::StillNote* note : pass.still.Noted()) {
        if (!note->inBatch)
            pass.Add(note->mesh, note->model, note->color, note->unlit, view.eye, note->material);
    }
    engine_.Registry<FigureRenderer>().ForEach(
        [&](FigureRenderer& figure) { AddFigure(figure, view); });
    engine_.Registry<anim::ParticleSystem>().ForEach([&](anim::ParticleSystem& system) {
        const auto& particles = pass.particles.ParticlesOf(system);
        pass.frameParticles.insert(pass.frameParticles.end(), particles.begin(), particles.end());
    });
    pass.Flush(view, detail::LightingOf(CurrentLighting(engine_)), pixelsPerMetre, stats_);
    if (++pass.framesSinceSweep >= kSweepEveryFrames) {
        pass.framesSinceSweep = 0;
        pass.SweepColliderMeshes();
        pass.still.Sweep();
        pass.particles.Sweep();
    }
}

void Renderer::AddFigure(FigureRenderer& figure, const ViewSetup& view) {
    detail::WorldPass& pass = *world_;
    const auto* animator = figure.GetComponent<anim::Animator>();
    using anim::Animator;
    detail::FigureState state = detail::ReadFigureState(
        figure, animator,
        animator ? animator->GetFloat(Animator::StringToHash(figure.speedParameter)) : 0.f,
        animator ? animator->GetInteger(Animator::StringToHash(figure.stateParameter)) : 0,
        animator ? animator->GetInteger(Animator::StringToHash(figure.vehicleParameter)) : 0);
    if (animator) {
        // The arm thrust starts when the action trigger is seen set, and runs its time.
        const bool set = animator->IsTriggerSet(Animator::StringToHash(figure.actionParameter));
        if (set && !figure.actionWasSet_) figure.actionStartedAt_ = state.time;
        figure.actionWasSet_ = set;
        const double since = state.time - figure.actionStartedAt_;
        if (figure.actionStartedAt_ >= 0.0 && since >= 0.0 && since < detail::kThrustSeconds)
            state.thrust = static_cast<float>(since / detail::kThrustSeconds);
    }
    const glm::mat4 world = figure.GetTransform().LocalToWorldMatrix();
    pass.AddRunner(glm::vec3(world[3]), figure.height * kBlobPerHeight);
    for (const detail::FigurePart& part : detail::PoseFigure(figure, state)) {
        const render_detail::GpuMesh* mesh = part.shape == MeshShape::Sphere ? &pass.sphere
                                             : part.shape == MeshShape::Capsule
                                                 ? &pass.Capsule(part.capsuleRatio)
                                                 : &pass.box;
        pass.Add(mesh, world * part.local, part.color, false, view.eye);
    }
    ++stats_.objects;
}

}  // namespace engine::render
