#include "foundation/recyclable_object.h"

#include "engine/game_object.h"
#include "engine/time.h"

namespace WLExtension {

void RecyclableObject::OnSpawn() {
    GetGameObject().SetActive(true);
    isInPool_ = false;
    if (isAutoRecycle) {
        StopAllRoutines();
        StartRoutine(IERecycle());
    }
}

void RecyclableObject::Recycle() {
    // A hook that recycles its own object again (directly or through another object) must
    // not run the hook a second time.
    if (isInPool_ || recycling_) return;
    recycling_ = true;
    StopAllRoutines();
    OnRecycled();
    isInPool_ = true;
    recycling_ = false;
    GetGameObject().SetActive(false);
}

engine::Routine RecyclableObject::IERecycle() {
    if (unscaledTime) {
        // Tested before the first wait, so a lifetime of 0 or less recycles inside OnSpawn.
        const double end = GetTime().unscaledTime + timeAutoRecycle;
        while (GetTime().unscaledTime < end) co_await engine::NextFrame{};
    } else {
        co_await engine::WaitForSeconds{timeAutoRecycle};
    }
    Recycle();
}

}  // namespace WLExtension
