#pragma once
/// The movement hint: a hand glides round a loop of screen points to show the player to drag
/// on the screen, until the player really drags on the look panel (a report longer than 0.1
/// pixels); then the hand is hidden for the life of this component. Until then it also steps
/// aside while a notice shows over play (see `ScreenNoticePZ`), so it never covers one.

#include <vector>

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/transform.h"

namespace parkour {

class MovingTutorialPZ : public engine::Component {
public:
    /// A drag report must be longer than this to dismiss the hand, pixels.
    static constexpr float kDismissPixels = 0.1f;

    /// Seconds of game time of one leg of the loop.
    float time = 1.f;
    /// The hand; may be empty.
    engine::Ref<engine::Transform> hand;
    /// The loop's points, in order (the last leg returns to the first).
    std::vector<engine::Ref<engine::Transform>> paths;
    /// The running hand loop.
    engine::RoutineHandle animRoutine;
    /// The player has dragged.
    bool hasMoved = false;

    MovingTutorialPZ() { UseFrameHooks(engine::FrameHooks::Update); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// Travels the loop 0 → 1 → … → last → 0 forever, one leg per `time`; each leg takes at
    /// least one frame, so a `time` of 0 never holds the frame up. Ends at once with fewer than
    /// two points.
    engine::Routine HandLoop();
    void OnDrag(glm::vec2 delta);

    engine::ListenerId dragListener_ = 0;
};

}  // namespace parkour
