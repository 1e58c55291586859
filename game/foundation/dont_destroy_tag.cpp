/*
 * Publishes the waking tag as the instance, then makes its object persistent.
 */
#include "foundation/dont_destroy_tag.h"

#include "engine/engine.h"

namespace WLExtension {

void DontDestroyTag::Awake() {
    instance_ = this;
    GetEngine().Scenes().DontDestroyOnLoad(GetGameObject());
}

}  // namespace WLExtension
