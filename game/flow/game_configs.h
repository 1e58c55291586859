#pragma once
/// Game-wide configuration assets: common effect clips and the two camera views.

#include <memory>

#include <glm/vec3.hpp>

#include "audio/audio_manager.h"
#include "engine/asset.h"

namespace parkour {

/// Tuning of one camera view.
struct ViewConfigs {
    float PlayerRadius = 0;
    float CameraDistance = 0;
    glm::vec3 CFTLocalPosition{0.f};
    glm::vec3 GraphicLocalPosition{0.f};
};

class GameConfigsPZ : public engine::Asset {
public:
    std::shared_ptr<GameAudioConfigPZ> Audio;
    ViewConfigs TPSConfigs;
    ViewConfigs FPSConfigs;
};

}  // namespace parkour
