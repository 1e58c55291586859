#pragma once
/// The persistent application manager: starts the background music and the first banner.

#include <memory>

#include "engine/audio.h"
#include "foundation/singleton.h"

namespace parkour {

class AppManagerPZ : public WLExtension::Singleton<AppManagerPZ> {
public:
    /// The background music.
    std::shared_ptr<engine::audio::AudioClip> bgSound;

    bool IsInitialized() const { return isInitialized_; }
    /// One-time set-up: survive scene loads; on the first launch also music and banner.
    void FirstInit(bool isFirst);
    /// `FirstInit(false)`, the music, then the scene "HomeScene".
    void FirstPlay();

    void Start() override;

    // Hooks without effect.
    void CheckLoadScene() {}
    void CheckShowSelectView() {}
    void OnRate() {}

private:
    void StartBackgroundMusic();
    bool isInitialized_ = false;
};

}  // namespace parkour
