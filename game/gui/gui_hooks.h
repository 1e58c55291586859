#pragma once
/// Parts of the interface library kept for content and later screens; none of them acts in
/// this game. Callers create screens straight from their resource paths instead.

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "foundation/singleton.h"
#include "gui/base_gui.h"
#include "gui/list_hooks.h"

namespace WLExtension {

/// Would open, close and cache screens by type and resource sub-path; opens nothing.
class GUIController : public AutoInstantiateSingletonWL<GUIController> {
public:
    /// Always null.
    template <class T>
    T* GetGUI() {
        return nullptr;
    }
    /// Always null.
    template <class T>
    T* OpenGUI() {
        return nullptr;
    }
    /// Does nothing.
    template <class T>
    void CloseGUI() {}
    /// Does nothing.
    void HideAllGUI() {}
};

/// The resource sub-path a screen type would be opened from by `GUIController`.
struct GUISubPathAttribute {
    /// Path under "gui/".
    std::string SubPath;
};

/// A popup with tabs, each holding one `T`; switches nothing.
template <class T>
class GroupGUI : public BasePopupGUI {
public:
    /// The tabs, in order.
    std::vector<engine::Ref<BaseTab<T>>> tabs;
};

/// Callbacks of one curtain transition.
struct TransitionSettings {
    /// After the curtain has closed over the screen.
    std::function<void()> OnOpenComplete;
    /// When the curtain starts to open again.
    std::function<void()> OnClose;
    /// When the transition is over.
    std::function<void()> OnFinish;
};

/// A curtain between screens; plays no transition.
class TransitionGUI : public BaseGUI {
public:
    /// Does nothing.
    void Transition(const TransitionSettings& /*settings*/) {}
};

/// Would move screen markers over the world objects they follow; moves nothing.
class TransformFollowerManager : public engine::Component {};
/// A screen marker over a world object; follows nothing.
class TransformFollowerUI : public engine::Component {};
/// A screen marker holding one `T`; follows nothing.
template <class T>
class UIFollowPoint : public engine::Component {
public:
    /// The value the marker shows.
    T data{};
};
/// An image whose fill would follow another's; follows nothing.
class ImageFillFollow : public engine::Component {};
/// Would match the canvas scaler to the screen's shape; changes nothing.
class AutoMatchCanvas : public engine::Component {};
/// Extra screen behaviour; adds nothing.
class BaseGUIExtension : public engine::Component {};

/// The rating popup; the game never asks for a rating.
class RateGUI : public BasePopupGUI {};
/// One star of the rating popup; rates nothing.
class RateStar : public engine::Component {};

/// A countdown widget; counts nothing.
class Timer : public engine::Component {};

}  // namespace WLExtension
