#pragma once
/// Short-lived scene objects (bullets, effects, carried items, models, bots, labels): spawned
/// live, optionally ending themselves after a lifetime, and recycled into an inactive state.

#include <string>
#include <utility>

#include "engine/component.h"
#include "engine/routine.h"

namespace WLExtension {

/// Base of every recyclable object. Live: `IsInPool()` false and the object active.
/// Recycled: `IsInPool()` true and the object inactive; it is never destroyed here.
class RecyclableObject : public engine::Component {
public:
    /// When set, each spawn starts a timer that recycles the object on its own.
    bool isAutoRecycle = false;
    /// When set, that timer runs on real time; otherwise on game time (paused at time scale 0).
    bool unscaledTime = false;
    /// Lifetime after a spawn when `isAutoRecycle` is set, seconds; 0 or less ends it at once
    /// on real time, on the next frame on game time.
    float timeAutoRecycle = 1.f;

    /// Activates the object and marks it live; with `isAutoRecycle` set, stops this
    /// component's routines and starts the lifetime anew (also when it is already live).
    virtual void OnSpawn();
    /// Stops this component's routines, runs `OnRecycled`, marks it recycled and deactivates
    /// the object. Ignored when it is already recycled or while a recycle is under way.
    void Recycle();

    /// Sets the name of the pool the object belongs to.
    void SetPoolName(std::string name) { poolName_ = std::move(name); }
    /// The name of the pool the object belongs to; empty unless set.
    const std::string& PoolName() const { return poolName_; }

    /// True from `Recycle` until the next `OnSpawn`; false on a freshly created instance.
    bool IsInPool() const { return isInPool_; }
    /// Overrides the pool flag without touching the object.
    void SetIsInPool(bool inPool) { isInPool_ = inPool; }

protected:
    /// Runs during `Recycle`, after the routines stopped and before the object deactivates
    /// (`IsInPool()` still false). Does nothing in the base.
    virtual void OnRecycled() {}

    /// The lifetime started by `OnSpawn`: waits `timeAutoRecycle` seconds, then recycles.
    engine::Routine IERecycle();

private:
    std::string poolName_;
    bool isInPool_ = false;
    bool recycling_ = false;
};

}  // namespace WLExtension
