#include "engine/engine_access.h"
#include "engine/render.h"

#include "engine/gl.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/anim.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "engine/window.h"
#include "figure.h"
#include "preview_target.h"
#include "world_pass.h"

namespace engine::render {

// ---- Renderer --------------------------------------------------------------------------

namespace {
// Collider meshes of renderers that are gone are dropped this often, frames.
constexpr std::int64_t kSweepEveryFrames = 120;
// A preview's picture is as many pixels as its image covers, within these bounds.
constexpr int kPreviewMinPixels = 8;
constexpr int kPreviewMaxPixels = 1024;
// The preview's eye: its field of view, degrees, and how much of the view's height the
// figure fills.
constexpr float kPreviewFieldOfView = 30.f;
constexpr float kPreviewFill = 0.86f;
// Degrees the figures are turned when their preview is shown: a three-quarter view.
constexpr double kPreviewFirstTurn = -30.0;

// The pixels a figure preview's image covers on the screen (a screen-space canvas counts a
// unit a pixel), within the bounds above.
glm::ivec2 PreviewPixels(const FigurePreview& preview) {
    const auto* rect = preview.GetComponent<ui::RectTransform>();
    if (!rect) return {0, 0};
    const glm::mat4 world = preview.GetTransform().LocalToWorldMatrix();
    const glm::vec2 size = rect->GetRect().size * glm::vec2(glm::length(glm::vec3(world[0])),
                                                            glm::length(glm::vec3(world[1])));
    auto side = [](float pixels) {
        if (!std::isfinite(pixels) || pixels < 1.f) return 0;
        return std::clamp(static_cast<int>(std::lround(pixels)), kPreviewMinPixels,
                          kPreviewMaxPixels);
    };
    return {side(size.x), side(size.y)};
}

// The eye of a preview `size` pixels large framing a figure `height` metres tall standing on
// the origin and facing the eye (+Z).
ViewSetup PreviewView(glm::ivec2 size, float height, float pitchDegrees) {
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    const float halfTan = std::tan(glm::radians(kPreviewFieldOfView) * 0.5f);
    // Far enough for the figure's height, and for a figure's width in a narrow picture.
    const float fit = std::max(height, 0.9f * height / std::max(aspect, 0.1f) * 0.5f);
    const float distance = fit / kPreviewFill * 0.5f / halfTan;
    const glm::vec3 target(0.f, height * 0.5f, 0.f);
    const float pitch = glm::radians(std::clamp(pitchDegrees, -80.f, 80.f));
    ViewSetup view;
    view.eye = target + distance * glm::vec3(0.f, std::sin(pitch), std::cos(pitch));
    view.view = glm::lookAtLH(view.eye, target, glm::vec3(0.f, 1.f, 0.f));
    view.projection = glm::perspectiveLH_NO(glm::radians(kPreviewFieldOfView), aspect,
                                            distance * 0.1f, distance * 4.f);
    return view;
}

// Lit from the front and above, without fog.
detail::Lighting PreviewLighting() {
    detail::Lighting lighting = detail::LightingOf(nullptr);
    lighting.toLight = glm::normalize(glm::vec3(0.4f, 0.9f, 0.7f));
    lighting.fogStart = 1e5f;
    lighting.fogEnd = 2e5f;
    return lighting;
}
// The radius of the blob of shadow under a figure, per metre of its height.
constexpr float kBlobPerHeight = 0.3f;

// The enabled lighting of the active scene, else any enabled one.
const SceneLighting* CurrentLighting(Engine& engine) {
    const SceneLighting* found = nullptr;
    const Scene* active = engine.Scenes().ActiveScene();
    EngineAccess::Registry<SceneLighting>(engine).ForEach([&](SceneLighting& lighting) {
        if (!found || lighting.GetGameObject().GetScene() == active) found = &lighting;
    });
    return found;
}

const render_detail::GpuMesh& FigurePartMesh(detail::WorldPass& pass,
                                             const detail::FigurePart& part) {
    switch (part.shape) {
        case MeshShape::Sphere:
            return pass.sphere;
        case MeshShape::Capsule:
            return pass.Capsule(part.capsuleRatio);
        case MeshShape::Cylinder:
            return pass.cylinder;
        default:
            return pass.box;
    }
}
}  // namespace

Renderer::Renderer(Engine& engine, platform::Window& window)
    : engine_(engine),
      window_(window),
      world_(std::make_unique<detail::WorldPass>()),
      previews_(std::make_unique<detail::PreviewTargets>()) {
    world_->Build(window.Api());
}

Renderer::~Renderer() {
    // The previews' pictures go with the renderer: no preview keeps showing a deleted one.
    EngineAccess::Registry<FigurePreview>(engine_).ForEach(
        [](FigurePreview& preview) { preview.texture_ = 0; });
}

bool Renderer::Ready() const {
    return world_->ready;
}

void Renderer::StepEffects() {
    if (!world_->ready) return;
    const Time& time = engine_.GetTime();
    EngineAccess::Registry<anim::ParticleSystem>(engine_).ForEach(
        [&](anim::ParticleSystem& system) { world_->particles.Step(system, time); });
}

void Renderer::Run(FramePhase, float) {
    StepEffects();
    const Camera* camera = Camera::Main(engine_);
    if (!camera) {
        DrawSkyOnly();
        DrawPreviews();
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
    // glClear obeys the depth mask, so with writes off the old depth values would survive into
    // this frame.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::DrawWorld(const ViewSetup& view) {
    DrawSkyOnly();
    if (!world_->ready) return;
    DrawPreviews();
    detail::WorldPass& pass = *world_;
    const float height = static_cast<float>(window_.DrawableSize().y);
    const float pixelsPerMetre = view.projection[1][1] * height * 0.5f;
    pass.BeginFrame(view, pixelsPerMetre);
    // Still pieces are drawn from the static batch; the rest one instanced draw per mesh.
    pass.still.BeginFrame();
    EngineAccess::Registry<MeshRenderer>(engine_).ForEach([&](MeshRenderer& renderer) {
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
    EngineAccess::Registry<FigureRenderer>(engine_).ForEach([&](FigureRenderer& figure) {
        if (figure.previewedInFrame_ == frames_) return;  // shown in its preview instead
        AddFigure(figure, figure.GetTransform().LocalToWorldMatrix(), view,
                  figure.OpacitySeenFrom(view.eye));
    });
    EngineAccess::Registry<anim::ParticleSystem>(engine_).ForEach(
        [&](anim::ParticleSystem& system) {
            const auto& particles = pass.particles.ParticlesOf(system);
            pass.frameParticles.insert(pass.frameParticles.end(), particles.begin(),
                                       particles.end());
        });
    pass.Flush(view, detail::LightingOf(CurrentLighting(engine_)), pixelsPerMetre, stats_);
    if (++pass.framesSinceSweep >= kSweepEveryFrames) {
        pass.framesSinceSweep = 0;
        pass.SweepColliderMeshes();
        pass.still.Sweep();
        pass.particles.Sweep();
        previews_->Sweep();
    }
}

void Renderer::DrawPreviews() {
    ++frames_;
    if (!world_->ready) return;
    const glm::ivec2 screen = window_.DrawableSize();
    EngineAccess::Registry<FigurePreview>(engine_).ForEach(
        [&](FigurePreview& preview) { DrawPreview(preview); });
    glViewport(0, 0, screen.x, screen.y);
}

void Renderer::DrawPreview(FigurePreview& preview) {
    preview.texture_ = 0;
    const Transform* subject = preview.subject.Get();
    if (!subject) return;
    previewFigures_.clear();
    subject->GetGameObject().GetComponentsInChildren(previewFigures_);
    std::erase_if(previewFigures_,
                  [](const FigureRenderer* figure) { return !figure->IsActiveAndEnabled(); });
    const glm::ivec2 size = PreviewPixels(preview);
    detail::PreviewTarget* target =
        size.x > 0 && size.y > 0 ? previews_->For(preview, size) : nullptr;
    if (!target) return;
    for (FigureRenderer* figure : previewFigures_) figure->previewedInFrame_ = frames_;

    GLint screenBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target->Framebuffer());
    glViewport(0, 0, size.x, size.y);
    const glm::vec4 clear = preview.background;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    float height = 0.f;
    for (const FigureRenderer* figure : previewFigures_) height = std::max(height, figure->height);
    const ViewSetup view = PreviewView(size, std::isfinite(height) && height > 0.f ? height : 1.8f,
                                       preview.pitchDegrees);
    const float pixelsPerMetre = view.projection[1][1] * static_cast<float>(size.y) * 0.5f;
    detail::WorldPass& pass = *world_;
    pass.BeginFrame(view, pixelsPerMetre);
    // The figures stand on the stage, turned about its up; its own scale (an interface's
    // units) is taken out.
    const double shown = engine_.GetTime().unscaledTime - preview.shownAt_;
    const double turn = kPreviewFirstTurn + std::fmod(shown * preview.turnDegreesPerSecond, 360.0);
    const glm::mat4 stage =
        glm::rotate(glm::mat4(1.f), glm::radians(static_cast<float>(turn)), glm::vec3(0, 1, 0)) *
        glm::inverse(subject->LocalToWorldMatrix());
    for (FigureRenderer* figure : previewFigures_)
        AddFigure(*figure, stage * figure->GetTransform().LocalToWorldMatrix(), view,
                  std::clamp(figure->opacity, 0.f, 1.f));
    pass.Flush(view, PreviewLighting(), pixelsPerMetre, stats_, /*withStill=*/false);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenBuffer));
    preview.texture_ = target->Texture();
}

void Renderer::AddFigure(FigureRenderer& figure, const glm::mat4& world, const ViewSetup& view,
                         float alpha) {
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
    if (alpha <= 0.f) return;
    // A runner in the world gets its blob of shadow; a previewed one stands on no ground.
    if (figure.previewedInFrame_ != frames_)
        pass.AddRunner(glm::vec3(world[3]), figure.height * kBlobPerHeight);
    auto add = [&](detail::FigurePart part) {
        part.color.a *= alpha;
        pass.Add(&FigurePartMesh(pass, part), world * part.local, part.color, false, view.eye);
    };
    const detail::FigureParts parts = detail::PoseFigure(figure, state);
    for (const detail::FigurePart& part : parts) add(part);
    const detail::FeatureParts feature = detail::DressFigure(figure, parts);
    for (int i = 0; i < feature.count; ++i) add(feature.parts[i]);
    ++stats_.objects;
}

}  // namespace engine::render
