#include "engine/engine.h"
#include "engine/engine_access.h"
#include "engine/render_components.h"

namespace engine::render {

void MeshRenderer::OnEnable() {
    EngineAccess::Registry<MeshRenderer>(GetEngine()).Add(*this, entry_);
}

void MeshRenderer::OnDisable() {
    entry_.Leave();
}

void FigureRenderer::OnEnable() {
    EngineAccess::Registry<FigureRenderer>(GetEngine()).Add(*this, entry_);
}

void FigureRenderer::OnDisable() {
    entry_.Leave();
    actionStartedAt_ = -1.0;
    actionWasSet_ = false;
}

void SceneLighting::OnEnable() {
    EngineAccess::Registry<SceneLighting>(GetEngine()).Add(*this, entry_);
}

void SceneLighting::OnDisable() {
    entry_.Leave();
}

}  // namespace engine::render
