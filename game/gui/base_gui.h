#pragma once
/// Screens: the base of every screen, popups whose close buttons destroy them, and pause
/// popups that open by activating their object. Each screen is a component on the root of a
/// canvas created from a resource path; callers create it and call `Open`.

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "gui/gui_anim.h"

namespace WLExtension {

/// Base of every screen. It sets itself up once, when its component is created, and fades
/// in through the canvas group on its object each time it is shown; the fade only changes
/// the look, so its buttons work and its callbacks run as without it.
class BaseGUI : public engine::Component {
public:
    /// Seconds a screen takes to fade in, on real time (screens open while the game is paused).
    static constexpr float kFadeInSeconds = 0.2f;

    /// Run when the screen reports it has closed; nothing sets it in this game.
    std::function<void()> CloseCallback;

    /// True for a screen that hides rather than goes when it is done: `OpenScreen` keeps it
    /// and opens it again, so a screen shown again and again (the revive offer) is made once.
    virtual bool KeptWhenHidden() const { return false; }

    /// The name of the screen's scene object.
    const std::string& GuiName() const { return Name(); }
    /// The canvas on the screen's object, once set up (empty for popups).
    engine::ui::Canvas* MainCanvas() const { return mainCanvas.Get(); }

    /// Sets the screen up. Screens that set themselves up in `Open` override this to skip it,
    /// so their buttons are wired once.
    void Awake() override { SetUp(); }
    /// Starts the fade in.
    void OnEnable() override;
    /// Ends a running fade at once, leaving the group as it was before it.
    void OnDisable() override;
    /// Finds the canvas and the show/hide animation on the screen's object.
    virtual void SetUp();
    /// Shows the screen; does nothing in the base.
    virtual void Open() {}
    /// Hides the screen; does nothing in the base.
    virtual void Close() {}
    /// Reports the screen shown; does nothing in the base.
    virtual void OnOpened() {}
    /// Reports the screen closed: runs `CloseCallback` when set.
    virtual void OnClosed();
    /// Does nothing: `CloseCallback` stays unset.
    void OnClose(std::function<void()> /*callback*/) {}

protected:
    BaseGUI() = default;

    /// The screen's show/hide animation on the same object.
    engine::Ref<GUIAnim> anim;
    /// The canvas on the same object.
    engine::Ref<engine::ui::Canvas> mainCanvas;

private:
    /// The group the fade runs on: the object's own, else one added for it.
    engine::ui::CanvasGroup* FadeGroup();

    engine::Ref<engine::ui::CanvasGroup> fadeGroup_;
    /// The group's alpha without the fade (what content gave it).
    float fadeTarget_ = 1.f;
    engine::tween::Tween fade_;
};

/// A screen shown over the others and closed by its close buttons, which destroy it.
class BasePopupGUI : public BaseGUI {
public:
    /// Buttons that close the popup.
    std::vector<engine::Ref<engine::ui::Button>> closeButtons;

    /// Open popups. Nothing counts them in this game, so it stays 0.
    static inline int OpeningCount = 0;
    /// Whether a popup is open: `OpeningCount` > 0, which is never the case here.
    static bool HasOpeningPopup() { return OpeningCount > 0; }

    /// Makes every close button call `OnClosed` (an override included). The canvas and the
    /// animation are not looked up for popups.
    void SetUp() override;
    /// Does nothing.
    void Open() override {}
    /// Destroys the popup's object (at the end of the frame); `CloseCallback` is not run.
    void OnClosed() override;

protected:
    BasePopupGUI() = default;
};

/// A popup that opens by activating its object.
class BasePauseGUI : public BasePopupGUI {
public:
    /// Not used.
    bool isPaused = false;

    /// Activates the screen's object.
    void Open() override;
    /// Does nothing.
    void Close() override {}

protected:
    BasePauseGUI() = default;
};

}  // namespace WLExtension
