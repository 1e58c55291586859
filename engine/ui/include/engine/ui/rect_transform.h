#pragma once
/// Rectangles of the interface: where an element sits in its parent's rectangle (anchors,
/// pivot, anchored position, size), and the conversions between screen points and points
/// of a rectangle.
///
/// Layout. An element's anchors (`anchorMin`, `anchorMax`, fractions of the parent's
/// rectangle) mark a box in the parent; its size is that box's size plus `sizeDelta`; its
/// pivot (a fraction of its own rectangle) sits at `anchoredPosition` from the anchor
/// reference point (the point of the anchor box at the element's pivot fractions). Equal
/// anchors make a fixed-size element pinned to one point of its parent; anchors 0 and 1
/// stretch it with the parent.
///
/// The object's transform holds the truth of where an element is: its local x, y is the
/// pivot's place in the parent's local space (from the parent's pivot). The anchored
/// position is read from and written to it, so moving the transform (a tween, say) moves
/// the anchored position with it. When the parent's rectangle changes (a new screen size)
/// the layout keeps each element's anchored position and moves its transform to match.
/// Until an element's first layout, its local x, y is read as its anchored position (so
/// content's "position" of an element is its anchored position); after it moves to another
/// parent, its local position stays where the move left it and its anchored position
/// follows from it.
///
/// The layout of every canvas is brought up to date in the UI phase when something changed
/// (`LayoutSystem`); rectangles read between two layouts are those of the last one, with
/// this element's own changes applied at once. Sizes are in canvas units: the canvas's
/// reference pixels (see `CanvasScaler`).

#include <array>
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace engine::ui {

class LayoutSystem;

/// An axis-aligned rectangle: its bottom-left corner `min` and its `size` (x right, y up).
struct Rect {
    glm::vec2 min{0.f};
    glm::vec2 size{0.f};

    glm::vec2 Max() const { return min + size; }
    glm::vec2 Center() const { return min + size * 0.5f; }
    /// True when `point` lies inside or on the edge.
    bool Contains(glm::vec2 point) const {
        const glm::vec2 max = Max();
        return point.x >= min.x && point.y >= min.y && point.x <= max.x && point.y <= max.y;
    }
    friend bool operator==(const Rect& a, const Rect& b) {
        return a.min == b.min && a.size == b.size;
    }
};

class RectTransform : public Component {
public:
    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    glm::vec2 Pivot() const { return pivot_; }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    /// Each setter keeps the anchored position (moving the transform when the anchor
    /// reference point moves) and asks for a layout of the element's subtree.
    void SetAnchorMin(glm::vec2 anchor);
    void SetAnchorMax(glm::vec2 anchor);
    /// Both anchors at one point: a fixed-size element pinned there (older content's "anchor").
    void SetAnchor(glm::vec2 anchor);
    void SetPivot(glm::vec2 pivot);
    void SetSizeDelta(glm::vec2 sizeDelta);

    /// The pivot's offset from the anchor reference point, canvas units.
    glm::vec2 AnchoredPosition() const;
    /// Moves the transform so the pivot sits `position` from the anchor reference point.
    void SetAnchoredPosition(glm::vec2 position);

    /// The rectangle in the element's own local space (its pivot at the origin).
    Rect GetRect() const;
    /// The four corners in world space: bottom-left, top-left, top-right, bottom-right. For
    /// a screen-space overlay canvas, world space is screen pixels.
    std::array<glm::vec3, 4> WorldCorners() const;
    /// The rectangle in its root canvas's units, from the canvas's bottom-left corner (the
    /// box around its corners when it is turned). Without a canvas, its local rectangle.
    Rect CanvasRect() const;

    /// True once a layout has placed it in its parent.
    bool LaidOut() const { return laidOut_; }

    void Awake() override;
    void OnEnable() override;

    /// The object's rectangle transform, added (with the defaults) when it has none: every
    /// object of an interface has one, added at its first layout or first use when it was
    /// not authored. An object takes one only: a second one is reported and not used.
    static RectTransform& Of(GameObject& object);

private:
    friend class LayoutSystem;

    /// The anchor reference point in the parent's local space, for `parentRect_`.
    glm::vec2 AnchorReference() const;
    /// Moves the transform so that the anchored position stays as the reference point moves.
    void FollowAnchorReference();
    /// Layout: the parent's rectangle is `parentRect` (in the parent's local space).
    void Place(const Rect& parentRect);
    /// Layout: a root canvas drives this rectangle to `size`, centred on its pivot.
    void Drive(glm::vec2 size);
    /// The parent changed after a layout: its local position stays as the move left it.
    void KeepLocalPositionOnNextPlace();

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 sizeDelta_{100.f, 100.f};
    // The parent's rectangle as of the last layout (empty, at the origin, before the first),
    // and the anchor reference point the transform's local position currently counts from.
    Rect parentRect_;
    glm::vec2 anchorReference_{0.f};
    glm::vec2 drivenSize_{0.f};
    bool driven_ = false;
    bool laidOut_ = false;
    bool keepLocalPosition_ = false;
};

/// The point of the rectangle's plane under `screenPoint`, in the rectangle's local space
/// (its pivot at the origin). `camera` is the canvas's event camera: null for screen-space
/// overlay canvases, whose world space is screen pixels. False (and `localPoint` untouched)
/// when the point's ray misses the plane (parallel to it, or the plane is behind the camera).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec2& localPoint);
/// The same point in world space.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec3& worldPoint);
/// True when `screenPoint` falls inside the rectangle (edges included).
bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint,
                                  const Camera* camera);
/// Where a world point appears on the screen, pixels from the bottom-left corner: through
/// `camera`, or (null) as a screen-space overlay canvas shows it.
glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& worldPoint);

namespace detail {
/// Changes whenever a layout may be needed (a rectangle changed, an element appeared).
std::uint64_t LayoutEpoch();
void BumpLayoutEpoch();
/// Changes whenever the hierarchy above interface elements may have changed (a parent
/// change, a canvas added or removed), so cached canvases are looked up again.
std::uint64_t HierarchyEpoch();
void BumpHierarchyEpoch();
}  // namespace detail

}  // namespace engine::ui
