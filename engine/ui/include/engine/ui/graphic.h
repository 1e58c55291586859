#pragma once
/// What an interface draws: images (pictures or plain rectangles, with fill) and text
/// labels. Every graphic fills its object's rectangle, draws in hierarchy order on its
/// canvas (later siblings on top) and, when it is a raycast target, takes the pointers
/// that land on it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Canvas;
class Sprite;

/// The outline of what an image shows (see `Image::FillShape`): at most the centre, the
/// fill's two edge points and the four corners, kept in place so drawing allocates nothing.
class FillOutline {
public:
    static constexpr std::size_t kMaxPoints = 8;

    void Add(glm::vec2 point) {
        if (count_ < kMaxPoints) points_[count_++] = point;
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const glm::vec2& operator[](std::size_t i) const { return points_[i]; }
    const glm::vec2* begin() const { return points_.data(); }
    const glm::vec2* end() const { return points_.data() + count_; }

private:
    std::array<glm::vec2, kMaxPoints> points_{};
    std::size_t count_ = 0;
};

class Graphic : public Component {
public:
    Graphic();
    ~Graphic() override;

    /// [r, g, b, a], each 0..1.
    glm::vec4 color{1.f};
    /// Takes pointers (and hides what is below it from them).
    bool raycastTarget = true;

    float Alpha() const { return color.a; }
    void SetAlpha(float alpha) { color.a = alpha; }
    /// The multiplier a button puts on its target graphic for its state; white by default.
    glm::vec4 Tint() const { return tint_; }
    void SetTint(glm::vec4 tint) { tint_ = tint; }
    /// The colour drawn: colour times tint, its alpha times the canvas groups' alpha.
    glm::vec4 DrawColor() const;

    /// The nearest canvas on this object or above it, or null.
    Canvas* GetCanvas() const;
    /// The object's rectangle (added when missing).
    RectTransform& GetRectTransform() const;

private:
    glm::vec4 tint_{1.f};
    mutable Ref<Canvas> canvas_;
    mutable std::uint64_t canvasEpoch_ = 0;
    mutable Ref<RectTransform> rect_;
};

/// How a filled image shows part of itself. Origins: horizontal 0 left, 1 right; vertical
/// 0 bottom, 1 top; radial 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { Horizontal, Vertical, Radial360 };

/// A picture, or a plain rectangle of its colour when it has none.
class Image : public Graphic {
public:
    /// Name of the picture under the content folder ("gui/icons/play" for
    /// `gui/icons/play.png`); empty draws a plain rectangle, and so does a missing picture
    /// (reported once).
    std::string sprite;
    /// Shows only `FillAmount` of itself, by `fillMethod` from `fillOrigin`.
    bool filled = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    /// Radial fill turns clockwise (on the screen) from its origin.
    bool fillClockwise = true;
    /// Draws the picture at its own shape, as large as fits, placed by the pivot.
    bool preserveAspect = false;

    /// [Limits: 0..1 when drawn; the stored value is kept as set]
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = amount; }

    /// The picture named by `sprite`, or null (none named, none found, no `SpriteLibrary`).
    std::shared_ptr<const Sprite> GetSprite() const;
    /// Sizes the rectangle to the picture's pixel size, pinning it at its min anchor
    /// (both anchors there); nothing without a picture.
    void SetNativeSize();
    /// The part of the rectangle the picture is drawn in, local (see `GetRect`): the whole
    /// rectangle, or with `preserveAspect` and a picture the largest part of the picture's
    /// shape, placed by the pivot along the axis it does not fill.
    Rect DrawRect() const;
    /// The outline of what shows, local. Not filled, or filled horizontally or vertically:
    /// the four corners of the part that shows (counter-clockwise from bottom-left; empty
    /// when nothing does). Radial: the centre of `DrawRect` first, then points of the edge
    /// from the start of the fill to its end, in the fill's direction (a fan around the
    /// centre; empty at fill 0).
    FillOutline FillShape() const;

private:
    float fillAmount_ = 1.f;
    mutable std::string loadedName_;
    mutable std::shared_ptr<const Sprite> loadedSprite_;
    mutable bool loaded_ = false;
};

/// Where text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
/// The fraction of the rectangle (x from the left, y from the bottom) text aligns to.
glm::vec2 AlignmentFraction(TextAnchor anchor);

/// Text wider than its rectangle wraps onto new lines, or runs on past the edge.
enum class HorizontalWrapMode { Wrap, Overflow };
/// Lines beyond the rectangle's height are cut off, or run on past the edge.
enum class VerticalWrapMode { Truncate, Overflow };

/// A text label.
class Text : public Graphic {
public:
    std::string text;
    /// Canvas units. [Limits: 1.. when drawn]
    int fontSize = 24;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    /// Distance between lines, in lines.
    float lineSpacing = 1.f;
};

namespace detail {
/// Every graphic of this thread, in the order they were made (see `AllCanvases`).
const std::vector<Graphic*>& AllGraphics();
}  // namespace detail

}  // namespace engine::ui
