#pragma once
/// Show and hide animations of screens and the looping animations that carry no behaviour in
/// this game. Screens open and close at once; these exist so content naming them loads.

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "gui/looping_anim.h"

namespace WLExtension {

/// Whether a graphic part shows or hides.
enum class GraphicState { Visible = 0, Hidden = 1 };

/// Easing and length of one graphic part's move.
struct GraphicAnimConfigs {
    /// Easing of the move.
    engine::tween::Ease Ease = engine::tween::Ease::OutQuad;
    /// Length of the move, seconds.
    float TimeDo = 0.3f;
};

/// A fade to `Alpha`.
struct GraphicFadeConfig : GraphicAnimConfigs {
    /// Target opacity. [Limits: 0..1]
    float Alpha = 1.f;
};

/// A move to `AnchorPosition`.
struct MoveConfigs : GraphicAnimConfigs {
    /// Target anchored position, canvas pixels.
    glm::vec2 AnchorPosition{0.f};
};

/// A scale to `Scale`.
struct ScaleConfigs : GraphicAnimConfigs {
    /// Target local scale.
    glm::vec3 Scale{1.f};
};

/// One animated part of a screen's show or hide; animates nothing in this game.
class BaseGraphicAnim : public engine::Component {
protected:
    BaseGraphicAnim() = default;
};

/// Fades a graphic in and out (configured by `GraphicFadeConfig`); animates nothing.
class GraphicFade : public BaseGraphicAnim {};

/// Moves a graphic in and out (configured by `MoveConfigs`); animates nothing.
class GraphicMove : public BaseGraphicAnim {};

/// Scales a graphic in and out (configured by `ScaleConfigs`); animates nothing.
class GraphicScale : public BaseGraphicAnim {};

/// The show and hide animation of a screen; screens open and close without it here. (The
/// canvas group it would fade has no counterpart yet.)
class GUIAnim : public engine::Component {
public:
    /// Whether the screen takes input while it animates.
    bool animatingInteractable = false;
    /// Show at once, without the opening animation.
    bool skipOpenAnim = false;
    /// Hide at once, without the closing animation.
    bool skipCloseAnim = false;
    /// The parts that animate.
    std::vector<engine::Ref<BaseGraphicAnim>> graphicAnims;
};

/// Looping animations kept for content; `Play` and `Stop` do nothing.
class ClockWiseAnimation : public LoopingAnim {};
/// See `ClockWiseAnimation`.
class ComplexYoyoAnimation : public LoopingAnim {};
/// See `ClockWiseAnimation`.
class FadingSpriteRenderer : public LoopingAnim {};
/// See `ClockWiseAnimation`.
class LoadingTextAnim : public LoopingAnim {};
/// See `ClockWiseAnimation`.
class ScaleAnim : public LoopingAnim {};
/// See `ClockWiseAnimation`.
class ColoringAnim : public LoopingAnim {};
/// See `ClockWiseAnimation`.
class MaterialOffsetAnim : public LoopingAnim {};
/// See `ClockWiseAnimation`.
class ShakingAnim : public LoopingAnim {};
/// See `ClockWiseAnimation`.
class BGLoop : public LoopingAnim {};

/// Base of one-shot animations; plays nothing.
class SingleAnimation : public engine::Component {
public:
    /// Does nothing.
    virtual void Play() {}

protected:
    SingleAnimation() = default;
};

/// A springy one-shot; plays nothing.
class SpringAnimation : public SingleAnimation {};

}  // namespace WLExtension
