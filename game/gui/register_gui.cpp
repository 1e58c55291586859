/*
 * Ties the C++ types of the interface to the text names that content uses for them, and lists the
 * members content can set. `RegisterGuiTypes` fills the one registry passed in, group by group,
 * with enums ahead of the types that have enum fields. Within a group a base is entered before the
 * types that name it in `.Base`, so new entries belong below their base. The strings are
 * independent of the C++ identifiers: renaming a class or member here leaves its content name as
 * it was, while changing a string changes what content has to write.
 */
#include "gui/register_gui.h"

#include "engine/tween.h"
#include "engine/type_registry.h"
#include "engine/ui.h"
#include "gui/audio_toggle.h"
#include "gui/base_gui.h"
#include "gui/button_scale.h"
#include "gui/game_screens.h"
#include "gui/gui_anim.h"
#include "gui/gui_hooks.h"
#include "gui/list_hooks.h"
#include "gui/looping_anim.h"
#include "gui/reward_button.h"
#include "gui/screen_notice.h"
#include "gui/setting_toggle.h"
#include "gui/toggle_button.h"

namespace WLExtension {

// Sits outside the unnamed namespace, unlike the group helpers below, so other source files can
// link to it and register the tween enums alone. `RegisterEnums` calls it as well, so whoever runs
// `RegisterGuiTypes` gets these names without a second call.
void RegisterTweenEnums(engine::TypeRegistry& registry) {
    using engine::tween::Ease;
    // The table is written by hand: an easing added to `Ease` has no text name until it gets a
    // pair here.
    registry.Enum<Ease>({{"Linear", Ease::Linear},           {"InQuad", Ease::InQuad},
                         {"OutQuad", Ease::OutQuad},         {"InOutQuad", Ease::InOutQuad},
                         {"InCubic", Ease::InCubic},         {"OutCubic", Ease::OutCubic},
                         {"InOutCubic", Ease::InOutCubic},   {"InSine", Ease::InSine},
                         {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
                         {"InExpo", Ease::InExpo},           {"OutExpo", Ease::OutExpo},
                         {"InOutExpo", Ease::InOutExpo},     {"InBack", Ease::InBack},
                         {"OutBack", Ease::OutBack},         {"InOutBack", Ease::InOutBack},
                         {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
                         {"InOutBounce", Ease::InOutBounce}, {"InElastic", Ease::InElastic},
                         {"OutElastic", Ease::OutElastic}});
    using engine::tween::LoopType;
    registry.Enum<LoopType>({{"Restart", LoopType::Restart},
                             {"Yoyo", LoopType::Yoyo},
                             {"Incremental", LoopType::Incremental}});
}

namespace {

// Each pair maps a text to an enumerator, so content does not depend on the numbers: "Center"
// gives `AnimPivot::Center`, which is 1 today, and still would if the enum were renumbered.
void RegisterEnums(engine::TypeRegistry& registry) {
    RegisterTweenEnums(registry);
    registry.Enum<AnimAxis>({{"X", AnimAxis::X}, {"Y", AnimAxis::Y}, {"Z", AnimAxis::Z}});
    registry.Enum<AnimPivot>({{"Positive", AnimPivot::Positive},
                              {"Center", AnimPivot::Center},
                              {"Negative", AnimPivot::Negative}});
    registry.Enum<ButtonScaleType>(
        {{"ZoomIn", ButtonScaleType::ZoomIn}, {"ZoomOut", ButtonScaleType::ZoomOut}});
    registry.Enum<GraphicState>(
        {{"Visible", GraphicState::Visible}, {"Hidden", GraphicState::Hidden}});
    registry.Enum<AudioMixerGroupType>({{"Master", AudioMixerGroupType::Master},
                                        {"BgMusic", AudioMixerGroupType::BgMusic},
                                        {"SFX", AudioMixerGroupType::SFX}});
}

// The type given to `.Base` repeats by hand the C++ base from the class declaration; when a screen
// moves to another base, both places have to change together.
void RegisterScreens(engine::TypeRegistry& registry) {
    // The constructor is protected, so code outside the class and its descendants cannot create a
    // plain `BaseGUI`; the entry is there for the `.Base` links below. It has no fields because
    // the animation and canvas references are looked up by `SetUp`, not given by content.
    registry.Component<BaseGUI>("BaseGUI");
    // `SetUp` wires the buttons in `closeButtons`, and `Awake` runs it once, so the list has to be
    // filled before then; a button added later is not wired by that pass.
    registry.Component<BasePopupGUI>("BasePopupGUI")
        .Base<BaseGUI>()
        .Field("closeButtons", &BasePopupGUI::closeButtons);
    registry.Component<BasePauseGUI>("BasePauseGUI")
        .Base<BasePopupGUI>()
        .Field("isPaused", &BasePauseGUI::isPaused);

    using namespace parkour;
    // The using-directive above covers the rest of this function. Names declared in `WLExtension`
    // still win over equal ones in `parkour`, because lookup reaches the inner namespace first.
    registry.Component<CurrencyGUIPZ>("CurrencyGUIPZ").Base<BaseGUI>();
    registry.Component<FlashGUIPZ>("FlashGUIPZ").Base<BaseGUI>();
    registry.Component<LoadWorldGUIPZ>("LoadWorldGUIPZ").Base<BaseGUI>();
    registry.Component<SelectViewGUIPZ>("SelectViewGUIPZ").Base<BaseGUI>();
    registry.Component<StartGUIPZ>("StartGUIPZ").Base<BaseGUI>();
    // From here to `RipGUIPZ` the screens sit three levels deep: pause popup, popup, screen. They
    // declare no members of their own; `closeButtons` and `isPaused` are listed on the base
    // entries alone.
    registry.Component<CameraSettingGUIPZ>("CameraSettingGUIPZ").Base<BasePauseGUI>();
    registry.Component<CompleteGameGUIPZ>("CompleteGameGUIPZ").Base<BasePauseGUI>();
    registry.Component<GiftGUIPZ>("GiftGUIPZ").Base<BasePauseGUI>();
    registry.Component<LoseGUIPZ>("LoseGUIPZ").Base<BasePauseGUI>();
    registry.Component<MapGUIPZ>("MapGUIPZ").Base<BasePauseGUI>();
    registry.Component<RestartGameGUIPZ>("RestartGameGUIPZ").Base<BasePauseGUI>();
    registry.Component<RipGUIPZ>("RipGUIPZ").Base<BasePauseGUI>();
    registry.Component<CoinBarPZ>("CoinBarPZ");
    registry.Component<SettingGroupPZ>("SettingGroupPZ");
    registry.Component<StageProgressUIPZ>("StageProgressUIPZ");
    registry.Component<TimeCounterPZ>("TimeCounterPZ");
    registry.Component<TMPCountdownPZ>("TMPCountdownPZ");

    registry.Component<RateGUI>("RateGUI").Base<BasePopupGUI>();
    registry.Component<RateStar>("RateStar");
    registry.Component<TransitionGUI>("TransitionGUI").Base<BaseGUI>();
    // Entered with `Struct` because it is plain data and does not derive from `engine::Component`.
    registry.Struct<GUISubPathAttribute>("GUISubPathAttribute")
        .Field("SubPath", &GUISubPathAttribute::SubPath);
    registry.Component<GUIController>("GUIController");
    registry.Component<TransformFollowerManager>("TransformFollowerManager");
    registry.Component<TransformFollowerUI>("TransformFollowerUI");
    registry.Component<ImageFillFollow>("ImageFillFollow");
    registry.Component<AutoMatchCanvas>("AutoMatchCanvas");
    registry.Component<BaseGUIExtension>("BaseGUIExtension");
    registry.Component<Timer>("Timer");
}

void RegisterWidgets(engine::TypeRegistry& registry) {
    registry.Component<ScreenNoticePZ>("ScreenNoticePZ");
    // `isPressed` and the two events are left out: they are run-time state, set by pointer
    // handling and by listeners. The tween's length is a constant, so content can change how far
    // the button grows (1.2 by default) but not the 0.1 seconds it takes.
    registry.Component<ButtonScale>("ButtonScale")
        .Base<engine::ui::Button>()
        .Field("muteClickSound", &ButtonScale::muteClickSound)
        .Field("zoomInScale", &ButtonScale::zoomInScale)
        .Field("zoomSpeed", &ButtonScale::zoomSpeed);
    registry.Struct<ToggleConfigs>("ToggleConfigs")
        .Field("MainImage", &ToggleConfigs::MainImage)
        .Field("SetNativeSize", &ToggleConfigs::SetNativeSize)
        .Field("DisableSprite", &ToggleConfigs::DisableSprite)
        .Field("ActiveSprite", &ToggleConfigs::ActiveSprite)
        .Field("TitleText", &ToggleConfigs::TitleText)
        .Field("DisableTitle", &ToggleConfigs::DisableTitle)
        .Field("ActiveTitle", &ToggleConfigs::ActiveTitle);
    registry.Component<ToggleButton>("ToggleButton")
        .Field("configs", &ToggleButton::configs)
        .Field("isActive", &ToggleButton::isActive);
    registry.Component<SettingToggle>("SettingToggle");
    registry.Component<VibrateToggler>("VibrateToggler").Base<SettingToggle>();
    registry.Component<AudioToggle>("AudioToggle")
        .Base<SettingToggle>()
        .Field("mixerType", &AudioToggle::mixerType);

    using parkour::RewardButtonPZ;
    registry.Component<RewardButtonPZ>("RewardButtonPZ")
        .Field("price", &RewardButtonPZ::price)
        .Field("adsGroup", &RewardButtonPZ::adsGroup)
        .Field("buyGroup", &RewardButtonPZ::buyGroup)
        .Field("freeGroup", &RewardButtonPZ::freeGroup)
        .Field("priceText", &RewardButtonPZ::priceText)
        .Field("ID", &RewardButtonPZ::ID);
    using parkour::BuyButtonPZ;
    // `price` and `priceText` are listed here as well as on `RewardButtonPZ`, since neither entry
    // names the other as its base.
    registry.Component<BuyButtonPZ>("BuyButtonPZ")
        .Field("priceText", &BuyButtonPZ::priceText)
        .Field("price", &BuyButtonPZ::price);
}

void RegisterLists(engine::TypeRegistry& registry) {
    registry.Component<DynamicScroll>("DynamicScroll");
    registry.Component<DynamicScrollObject>("DynamicScrollObject");
    registry.Component<DynamicScrollRectEvent>("DynamicScrollRectEvent");
    // The two data types derive from `engine::Asset` rather than `engine::Component`, hence the
    // different call. The class templates `BaseTab` and `ListItemView` have no entry: only a
    // concrete instantiation is a type that could be given a name.
    registry.Asset<SelectLevelItemData>("SelectLevelItemData");
    registry.Asset<ListSelectLevelItemData>("ListSelectLevelItemData");
    registry.Component<SelectLevelPanel>("SelectLevelPanel");
    registry.Component<SelectLevelItemRow>("SelectLevelItemRow");
    registry.Component<SelectLevelItem>("SelectLevelItem");
    registry.Component<ExampleScroll>("ExampleScroll");
}

void RegisterAnimations(engine::TypeRegistry& registry) {
    registry.Component<LoopingAnim>("LoopingAnim")
        .Field("autoPlay", &LoopingAnim::autoPlay)
        .Field("startInEnable", &LoopingAnim::startInEnable);
    // `playingTween` is left out because it holds the move under way, not a setting. `autoPlay`
    // and `startInEnable` are listed once, on `LoopingAnim`.
    registry.Component<YoYoAnimation>("YoYoAnimation")
        .Base<LoopingAnim>()
        .Field("reverse", &YoYoAnimation::reverse)
        .Field("distance", &YoYoAnimation::distance)
        .Field("timeDo1", &YoYoAnimation::timeDo1)
        .Field("timeDo2", &YoYoAnimation::timeDo2)
        .Field("timeDelay", &YoYoAnimation::timeDelay)
        .Field("useStay", &YoYoAnimation::useStay)
        .Field("timeStay1", &YoYoAnimation::timeStay1)
        .Field("timeStay2", &YoYoAnimation::timeStay2)
        .Field("gizmosSize", &YoYoAnimation::gizmosSize)
        .Field("ease", &YoYoAnimation::ease)
        .Field("axis", &YoYoAnimation::axis)
        .Field("pivot", &YoYoAnimation::pivot)
        .Field("loopType", &YoYoAnimation::loopType)
        .Field("alwayUpdate", &YoYoAnimation::alwayUpdate);
    // `rootRotation` is left out along with the tween: it records the object's own angles when the
    // component is created, so a value from content would have no place in it.
    registry.Component<SpinningAnim>("SpinningAnim")
        .Base<LoopingAnim>()
        .Field("spinX", &SpinningAnim::spinX)
        .Field("spinY", &SpinningAnim::spinY)
        .Field("spinZ", &SpinningAnim::spinZ)
        .Field("reverseX", &SpinningAnim::reverseX)
        .Field("reverseY", &SpinningAnim::reverseY)
        .Field("reverseZ", &SpinningAnim::reverseZ)
        .Field("alwayUpdate", &SpinningAnim::alwayUpdate)
        .Field("timeDo", &SpinningAnim::timeDo);
    registry.Component<ClockWiseAnimation>("ClockWiseAnimation").Base<LoopingAnim>();
    registry.Component<ComplexYoyoAnimation>("ComplexYoyoAnimation").Base<LoopingAnim>();
    registry.Component<FadingSpriteRenderer>("FadingSpriteRenderer").Base<LoopingAnim>();
    registry.Component<LoadingTextAnim>("LoadingTextAnim").Base<LoopingAnim>();
    registry.Component<ScaleAnim>("ScaleAnim").Base<LoopingAnim>();
    registry.Component<ColoringAnim>("ColoringAnim").Base<LoopingAnim>();
    registry.Component<MaterialOffsetAnim>("MaterialOffsetAnim").Base<LoopingAnim>();
    registry.Component<ShakingAnim>("ShakingAnim").Base<LoopingAnim>();
    registry.Component<BGLoop>("BGLoop").Base<LoopingAnim>();
    registry.Component<SingleAnimation>("SingleAnimation");
    registry.Component<SpringAnimation>("SpringAnimation").Base<SingleAnimation>();

    // The easing and length shared by the three configurations below are listed once here; each of
    // those adds just its own target value.
    registry.Struct<GraphicAnimConfigs>("GraphicAnimConfigs")
        .Field("Ease", &GraphicAnimConfigs::Ease)
        .Field("TimeDo", &GraphicAnimConfigs::TimeDo);
    registry.Struct<GraphicFadeConfig>("GraphicFadeConfig")
        .Base<GraphicAnimConfigs>()
        .Field("Alpha", &GraphicFadeConfig::Alpha);
    registry.Struct<MoveConfigs>("MoveConfigs")
        .Base<GraphicAnimConfigs>()
        .Field("AnchorPosition", &MoveConfigs::AnchorPosition);
    registry.Struct<ScaleConfigs>("ScaleConfigs")
        .Base<GraphicAnimConfigs>()
        .Field("Scale", &ScaleConfigs::Scale);
    registry.Component<BaseGraphicAnim>("BaseGraphicAnim");
    registry.Component<GraphicFade>("GraphicFade").Base<BaseGraphicAnim>();
    registry.Component<GraphicMove>("GraphicMove").Base<BaseGraphicAnim>();
    registry.Component<GraphicScale>("GraphicScale").Base<BaseGraphicAnim>();
    // `graphicAnims` refers to its parts through `BaseGraphicAnim`, so one list can mix fades,
    // moves and scales.
    registry.Component<GUIAnim>("GUIAnim")
        .Field("animatingInteractable", &GUIAnim::animatingInteractable)
        .Field("skipOpenAnim", &GUIAnim::skipOpenAnim)
        .Field("skipCloseAnim", &GUIAnim::skipCloseAnim)
        .Field("graphicAnims", &GUIAnim::graphicAnims);
}

}  // namespace

// A new group helper has to be called from here, since the helpers are local to this source file.
// Keep `RegisterEnums` first: `YoYoAnimation`, for one, has fields of the enum types `Ease`,
// `AnimAxis`, `AnimPivot` and `LoopType`.
void RegisterGuiTypes(engine::TypeRegistry& registry) {
    RegisterEnums(registry);
    RegisterScreens(registry);
    RegisterWidgets(registry);
    RegisterLists(registry);
    RegisterAnimations(registry);
}

}  // namespace WLExtension
