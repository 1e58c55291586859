#include "foundation/new_behaviour_script.h"

#include "engine/ads.h"

namespace parkour {

void NewBehaviourScript::Start() {
    engine::ads::Ads().ShowBanner(engine::ads::BannerPosition::Bottom,
                                  engine::ads::BannerType::SmartBanner);
}

}  // namespace parkour
