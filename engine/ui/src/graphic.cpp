/*
 * Gives graphics their colour, canvas and rectangle, and works out the outline an image fills.
 * Each graphic is in a live list from construction to destruction, and hit-testing walks that
 * list. Lookups are cached in members: the canvas until the hierarchy epoch changes, the picture
 * until the sprite name does. For an image, FillShape starts from DrawRect, which can fit the
 * rectangle to the picture's proportions, and cuts it to a straight or radial part.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include <glm/trigonometric.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite.h"
#include "live_list.h"

namespace engine::ui {

// ---- Graphic ---------------------------------------------------------------------------

Graphic::Graphic() {
    detail::LiveList<Graphic>::Add(this);
}

Graphic::~Graphic() {
    detail::LiveList<Graphic>::Remove(this);
}

glm::vec4 Graphic::DrawColor() const {
    glm::vec4 drawn = color * tint_;
    // Groups fade only the alpha: 0.8 under a group of 0.5 draws at 0.4.
    drawn.a *= GroupAlpha(GetGameObject());
    return drawn;
}

Canvas* Graphic::GetCanvas() const {
    const std::uint64_t epoch = detail::HierarchyEpoch();
    // Comparing epochs rather than testing for null means that having no canvas is remembered too.
    if (canvasEpoch_ != epoch) {
        canvas_ = GetGameObject().GetComponentInParent<Canvas>();
        canvasEpoch_ = epoch;
    }
    return canvas_.Get();
}

RectTransform& Graphic::GetRectTransform() const {
    if (RectTransform* rect = rect_.Get()) return *rect;
    RectTransform& rect = RectTransform::Of(GetGameObject());
    rect_ = &rect;
    return rect;
}

namespace detail {
const std::vector<Graphic*>& AllGraphics() {
    return LiveList<Graphic>::Items();
}
}  // namespace detail

// ---- Image -----------------------------------------------------------------------------

std::shared_ptr<const Sprite> Image::GetSprite() const {
    if (sprite.empty()) return nullptr;
    // A failed load also sets loaded_, so a null picture is returned again without asking the
    // library.
    if (loaded_ && loadedName_ == sprite) return loadedSprite_;
    SpriteLibrary* library = GetEngine().Get<SpriteLibrary>();
    // Nothing is cached here, so a library provided later is still picked up.
    if (!library) return nullptr;
    loadedSprite_ = library->Load(sprite);
    loadedName_ = sprite;
    loaded_ = true;
    return loadedSprite_;
}

void Image::SetNativeSize() {
    const auto picture = GetSprite();
    if (!picture) return;
    RectTransform& rect = GetRectTransform();
    // With both anchors at one point, the size delta is the whole size and not an addition to a
    // stretched span.
    rect.SetAnchorMax(rect.AnchorMin());
    rect.SetSizeDelta(glm::vec2(picture->Size()));
}

Rect Image::DrawRect() const {
    const RectTransform& transform = GetRectTransform();
    Rect rect = transform.GetRect();
    if (!preserveAspect) return rect;
    const auto picture = GetSprite();
    // Keeps zero out of the divisions below.
    if (!picture || picture->Size().x <= 0 || picture->Size().y <= 0 || rect.size.y <= 0.f)
        return rect;
    const float pictureRatio = static_cast<float>(picture->Size().x) / picture->Size().y;
    const float rectRatio = rect.size.x / rect.size.y;
    const glm::vec2 pivot = transform.Pivot();
    if (rectRatio > pictureRatio) {
        const float width = rect.size.y * pictureRatio;
        // The spare width is shared out by the pivot. A square picture in a 200 by 100 rectangle
        // is 100 wide; with pivot 0.5 it moves in by 50.
        rect.min.x += (rect.size.x - width) * pivot.x;
        rect.size.x = width;
    } else {
        const float height = rect.size.x / pictureRatio;
        rect.min.y += (rect.size.y - height) * pivot.y;
        rect.size.y = height;
    }
    return rect;
}

namespace {

FillOutline Corners(const Rect& rect) {
    const glm::vec2 max = rect.Max();
    FillOutline corners;
    // Counter-clockwise from the minimum corner, with y pointing up.
    for (const glm::vec2 corner : {rect.min, {max.x, rect.min.y}, max, {rect.min.x, max.y}})
        corners.Add(corner);
    return corners;
}

// Where the ray from the rectangle's centre at `degrees` (0 pointing right, counter-clockwise)
// leaves the rectangle.
glm::vec2 EdgePoint(const Rect& rect, float degrees) {
    const glm::vec2 direction{std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees))};
    const glm::vec2 half = rect.size * 0.5f;
    constexpr float kInfinite = std::numeric_limits<float>::infinity();
    // The nearer side ends the ray. In a 200 by 100 rectangle at 45 degrees the distances are
    // about 141 and 71, giving the centre plus (50, 50). A ray parallel to a pair of sides never
    // meets them, hence infinity.
    const float alongX = std::abs(direction.x) > 1e-6f ? half.x / std::abs(direction.x) : kInfinite;
    const float alongY = std::abs(direction.y) > 1e-6f ? half.y / std::abs(direction.y) : kInfinite;
    return rect.Center() + direction * std::min(alongX, alongY);
}

// The angle of the radial fill's origin: bottom, right, top, left.
float RadialStartDegrees(int origin) {
    switch (origin) {
        case 1:
            return 0.f;
        case 2:
            return 90.f;
        case 3:
            return 180.f;
        default:
            return -90.f;
    }
}

FillOutline RadialFan(const Rect& rect, float amount, int origin, bool clockwise) {
    const glm::vec2 centre = rect.Center();
    const float start = RadialStartDegrees(origin);
    const float sweep = 360.f * amount;
    const float turn = clockwise ? -1.f : 1.f;
    FillOutline fan;
    fan.Add(centre);
    fan.Add(EdgePoint(rect, start));
    // The corners passed on the way, in the order the fill reaches them.
    std::array<std::pair<float, glm::vec2>, 4> passed;
    std::size_t count = 0;
    for (const glm::vec2& corner : Corners(rect)) {
        const glm::vec2 offset = corner - centre;
        const float degrees = glm::degrees(std::atan2(offset.y, offset.x));
        // Degrees travelled from the start in the fill's direction. The difference is at least
        // -360, so adding 720 keeps fmod's operand positive.
        const float along = std::fmod((degrees - start) * turn + 720.f, 360.f);
        // A corner exactly at the end is left out, because the closing EdgePoint adds it. A
        // quarter clockwise from the bottom of a square passes one corner, the lower left, at 45
        // of 90 degrees.
        if (!(along > 0.f && along < sweep)) continue;
        // At most four: each goes in at its place (std::sort here draws a false array-bounds
        // warning from g++ 12 when optimising).
        std::size_t at = count++;
        for (; at > 0 && passed[at - 1].first > along; --at) passed[at] = passed[at - 1];
        passed[at] = {along, corner};
    }
    for (std::size_t i = 0; i < count; ++i) fan.Add(passed[i].second);
    fan.Add(EdgePoint(rect, start + sweep * turn));
    return fan;
}

}  // namespace

FillOutline Image::FillShape() const {
    const Rect rect = DrawRect();
    if (!filled) return Corners(rect);
    // Clamping would let NaN through, so an amount that is not finite counts as empty.
    const float amount = std::isfinite(fillAmount_) ? std::clamp(fillAmount_, 0.f, 1.f) : 0.f;
    if (amount <= 0.f) return {};
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            Rect part = rect;
            part.size.x *= amount;
            // Origin 1 fills from the far side: at 0.25 of a width of 200, the part is 50 wide and
            // starts 50 before the right edge.
            if (fillOrigin == 1) part.min.x = rect.Max().x - part.size.x;
            return Corners(part);
        }
        case FillMethod::Vertical: {
            Rect part = rect;
            part.size.y *= amount;
            if (fillOrigin == 1) part.min.y = rect.Max().y - part.size.y;
            return Corners(part);
        }
        case FillMethod::Radial360:
            return RadialFan(rect, amount, fillOrigin, fillClockwise);
    }
    return Corners(rect);
}

// ---- Text ------------------------------------------------------------------------------

glm::vec2 AlignmentFraction(TextAnchor anchor) {
    // Relies on the anchors being numbered row by row, three to a row: index 5 is column 2, row 1
    // and gives {1, 0.5}.
    const int index = static_cast<int>(anchor);
    const int column = index % 3;
    const int row = index / 3;  // 0 upper, 2 lower
    return {column * 0.5f, 1.f - row * 0.5f};
}

}  // namespace engine::ui
