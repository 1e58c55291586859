#pragma once
/// Scripted views: the main camera is taken through fixed views, one view point after the
/// other (a boss's defeat plays one). While a view point runs, the camera brain is held, so
/// the player's virtual camera does not pull the camera back; it takes over again when the
/// sequence ends.

#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace parkour {

/// A place a scripted view looks from: the camera stands `viewDistance` behind the point,
/// facing along the point's forward.
class CameraViewPointPZ : public engine::Component {
public:
    /// Seconds of game time the move takes (when `smooth`) and the view is then held.
    float viewTime = 1.f;
    /// Metres behind the point, along its forward.
    float viewDistance = 0.f;
    /// Glide there from where the camera is, rather than cut.
    bool smooth = false;
    /// Raised when the camera has reached the view.
    engine::Event<> OnView;

    /// The view as a routine: a smooth point takes 2 × `viewTime` (move, then hold), a cut
    /// takes `viewTime`. Ends at once without a main camera.
    engine::Routine IEView();
};

/// Plays its view points in list order.
class CameraViewGroupPZ : public engine::Component {
public:
    std::vector<engine::Ref<CameraViewPointPZ>> viewPoints;

    /// Starts the sequence as a routine of this component.
    void View();
    /// The sequence: each point that is still there, to its end, in order; an empty list
    /// ends at once. Callers may await it inside their own routine.
    engine::Routine IEView();
};

}  // namespace parkour
