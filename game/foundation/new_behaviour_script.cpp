/*
 * Requests the bottom banner once, at start, and does nothing when the engine holds no ads
 * service.
 */
#include "foundation/new_behaviour_script.h"

#include "engine/ads.h"
#include "engine/engine.h"

namespace parkour {

void NewBehaviourScript::Start() {
    if (auto* ads = GetEngine().Get<engine::ads::AdsService>())
        ads->ShowBanner(engine::ads::BannerPosition::Bottom, engine::ads::BannerType::SmartBanner);
}

}  // namespace parkour
