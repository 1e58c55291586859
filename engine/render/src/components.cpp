#include "engine/engine.h"
#include "engine/render_components.h"

namespace engine::render {

void MeshRenderer::OnEnable() {
    GetEngine().Registry<MeshRenderer>().Add(*this, entry_);
}

void MeshRenderer::OnDisable() {
    entry_.Leave();
}

void FigureRenderer::OnEnable() {
    GetEngine().Registry<FigureRenderer>().Add(*this, entry_);
}

void FigureRenderer::OnDisable() {
    entry_.Leave();
    actionStartedAt_ = -1.0;
    actionWasSet_ = false;
}

void FigurePreview::OnEnable() {
    GetEngine().Registry<FigurePreview>().Add(*this, entry_);
    shownAt_ = GetEngine().GetTime().unscaledTime;
}

void FigurePreview::OnDisable() {
    entry_.Leave();
    texture_ = 0;
}

void SceneLighting::OnEnable() {
    GetEngine().Registry<SceneLighting>().Add(*this, entry_);
}

void SceneLighting::OnDisable() {
    entry_.Leave();
}

}  // namespace engine::render
