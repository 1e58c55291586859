#include "bullet_parts.h"
#include "engine/game_object.h"

namespace engine {

using namespace physics_detail;

namespace {

/// Tells every trigger receiver on `object` that `other` entered or left. The one place
/// trigger reports reach components.
void DeliverTrigger(GameObject& object, Collider& other, bool enter) {
    const Ref<Collider> otherRef(&other);
    object.ForEachReceiver<TriggerReceiver>(
        [&](TriggerReceiver& receiver) {
            if (!otherRef) return;  // an earlier receiver destroyed the other side
            if (enter) {
                receiver.OnTriggerEnter(other);
            } else {
                receiver.OnTriggerExit(other);
            }
        },
        /*includeDisabled=*/true);
}

/// Records whether any contact point between the two objects has them interpenetrating.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() < 0) penetrating = true;
        return 0;
    }
    bool penetrating = false;
};

}  // namespace

int PhysicsWorld::OverlappingTriggerPairCount() const {
    int count = 0;
    for (const auto& [key, pair] : parts_->pairs) count += pair.reported ? 1 : 0;
    return count;
}

int PhysicsWorld::CachedPairCount() const {
    return parts_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
}

bool PhysicsWorld::Penetrating(const btCollisionObject& a, const btCollisionObject& b) const {
    // The ghost's cached pairs only say the boxes overlap; the shapes decide.
    PenetrationCallback callback;
    parts_->world.contactPairTest(const_cast<btCollisionObject*>(&a),
                                  const_cast<btCollisionObject*>(&b), callback);
    return callback.penetrating;
}

void PhysicsWorld::UpdateTriggers() {
    WorldParts& parts = *parts_;
    parts.world.computeOverlappingPairs();
    const std::uint32_t mark = ++triggerMark_;
    for (Collider* trigger : triggers_) {
        auto* ghost = static_cast<btPairCachingGhostObject*>(trigger->body_->object.get());
        const int count = ghost->getNumOverlappingObjects();
        for (int i = 0; i < count; ++i) {
            Collider* other = ColliderOf(ghost->getOverlappingObject(i));
            if (!other || other == trigger || other->world_ != this) continue;
            // Colliders of one object never report to each other.
            if (&other->GetGameObject() == &trigger->GetGameObject()) continue;
            ColliderBody& triggerBody = *trigger->body_;
            ColliderBody& otherBody = *other->body_;
            auto [it, inserted] = parts.pairs.try_emplace(PairKey(triggerBody.id, otherBody.id));
            TriggerPair& pair = it->second;
            // The trigger's side hears first; of two triggers, the older one.
            const bool triggerFirst = !otherBody.ghost || triggerBody.id < otherBody.id;
            if (inserted) {
                pair.a = Ref<Collider>(triggerFirst ? trigger : other);
                pair.b = Ref<Collider>(triggerFirst ? other : trigger);
            }
            if (pair.mark == mark) continue;  // two triggers: seen from the other one already
            pair.mark = mark;
            ColliderBody& a = *pair.a->body_;
            ColliderBody& b = *pair.b->body_;
            if (!pair.tested || pair.stampA != a.stamp || pair.stampB != b.stamp) {
                pair.penetrating = Penetrating(*a.object, *b.object);
                pair.tested = true;
                pair.stampA = a.stamp;
                pair.stampB = b.stamp;
            }
            if (pair.penetrating != pair.reported) QueueTriggerEvent(pair, pair.penetrating);
        }
    }
    // Pairs whose boxes no longer overlap (or whose layers stopped colliding) are over.
    for (auto it = parts.pairs.begin(); it != parts.pairs.end();) {
        if (it->second.mark == mark) {
            ++it;
            continue;
        }
        if (it->second.reported) QueueTriggerEvent(it->second, false);
        it = parts.pairs.erase(it);
    }
    DeliverTriggerEvents();
}

void PhysicsWorld::QueueTriggerEvent(TriggerPair& pair, bool enter) {
    // What receivers are told is settled here, in order, so an exit queued later (a collider
    // disabled by an earlier receiver) always follows its enter.
    pair.reported = enter;
    parts_->events.push_back({pair.a, pair.b, enter});
}

void PhysicsWorld::DeliverTriggerEvents() {
    if (delivering_) return;  // the delivery under way picks the new ones up
    delivering_ = true;
    auto& events = parts_->events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TriggerEvent event = events[i];  // a copy: receivers may queue more
        Collider* a = event.a.Get();
        Collider* b = event.b.Get();
        if (!a || !b) continue;
        DeliverTrigger(a->GetGameObject(), *b, event.enter);
        a = event.a.Get();
        b = event.b.Get();
        if (!a || !b) continue;
        DeliverTrigger(b->GetGameObject(), *a, event.enter);
    }
    events.clear();
    delivering_ = false;
}

void PhysicsWorld::DropPairsOf(Collider& collider, bool report) {
    const std::uint32_t id = collider.body_->id;
    auto& pairs = parts_->pairs;
    for (auto it = pairs.begin(); it != pairs.end();) {
        const std::uint64_t key = it->first;
        if (static_cast<std::uint32_t>(key >> 32) != id && static_cast<std::uint32_t>(key) != id) {
            ++it;
            continue;
        }
        if (report && it->second.reported) QueueTriggerEvent(it->second, false);
        it = pairs.erase(it);
    }
}

}  // namespace engine
