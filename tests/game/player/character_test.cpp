/*
 * Checks the character's look from end to end: the animator's parameters and timed actions,
 * swapping the model, turning it, attaching vehicles and switching the view. Most tests build
 * small JSON templates in a folder of their own and load them through the real resources, so
 * models are instantiated as in the game. The graphic owns the choice of model and passes speed,
 * vehicle and view on to it; the model leads to its animator, where the results are read back. The
 * last test does the same with the game's own content and accepts no log entry at all.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "audio/register_audio.h"
#include "boosters/booster_manager.h"
#include "boosters/register_boosters.h"
#include "case_folder.h"
#include "data/register_data.h"
#include "data/skin_data.h"
#include "engine/anim.h"
#include "engine/engine.h"
#include "engine/engine_types.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/tween.h"
#include "engine/type_registry.h"
#include "foundation/register_foundation.h"
#include "player/character_animator.h"
#include "player/character_graphic.h"
#include "player/character_model.h"
#include "player/register_character.h"

namespace parkour {
namespace {

using engine::anim::Animator;

// Turns seconds into frame counts below; if the engine's default step changed, the timings of
// these tests would shift with it.
constexpr int kFramesPerSecond = 60;  // the engine's default clock

// Creates the folders first, as a file stream doesn't. The stream is a temporary, so the file is
// closed, and its text written out, by the end of the statement.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

/// A model with a body, three jetpack points, one foot point and an animated figure.
constexpr const char* kRunnerTemplate = R"({"template": {
  "name": "Runner",
  "components": [{"type": "CharacterModelPZ", "graphics": [{"ref": "body"}],
                  "jetpackSlots": [{"ref": "jet1"}, {"ref": "jet2"}, {"ref": "jet3"}],
                  "footSlots": [{"ref": "foot"}], "HandSlot": {"ref": "hand"}}],
  "children": [
    {"name": "Body", "id": "body", "children": [
      {"name": "Jet1", "id": "jet1"}, {"name": "Jet2", "id": "jet2"}, {"name": "Jet3", "id": "jet3"},
      {"name": "Foot", "id": "foot"}, {"name": "Hand", "id": "hand"}]},
    {"name": "Figure", "components": [{"type": "Animator"}, {"type": "CharacterAnimatorPZ"}]}]}})";

// Holds the engine, the systems and the templates on disk, but no character. The member order
// matters: the two subsystem references are initialized from `engine` and must follow it.
struct CharacterTest : ::testing::Test {
    std::filesystem::path root = parkour::test::CaseFolder();
    engine::TypeRegistry registry;
    // A pointer because it can only be built in the constructor body, after the types are
    // registered.
    std::unique_ptr<engine::Resources> resources;  // outlives the engine's objects
    engine::Engine engine;
    engine::tween::TweenManager& tweens = engine.AddSubsystem<engine::tween::TweenManager>(engine);
    engine::anim::AnimationSystem& animation =
        engine.AddSubsystem<engine::anim::AnimationSystem>(engine);

    CharacterTest() {
        Write(root / "models/Runner.json", kRunnerTemplate);
        Write(root / "models/Jetpack.json",
              R"({"template": {"name": "Jetpack", "components": [{"type": "RecyclableObject"}]}})");
        // Loads as a valid template but has no character model in it, for the test of failing
        // model changes.
        Write(root / "models/Prop.json", R"({"template": {"name": "Prop"}})");
        engine::RegisterEngineTypes(registry);
        WLExtension::RegisterFoundationTypes(registry);
        WLExtension::RegisterDataTypes(registry);
        RegisterBoostersTypes(registry);
        RegisterCharacterTypes(registry);
        resources = std::make_unique<engine::Resources>(root, registry);
        engine.Provide<engine::Resources>(resources.get());
    }

    // A null `model` leaves `ModelPrefab` empty, which gives a skin that cannot be worn.
    std::shared_ptr<SkinDataPZ> Skin(const char* id, const char* model) {
        auto skin = std::make_shared<SkinDataPZ>();
        skin->ID = id;
        if (model)
            skin->ModelPrefab =
                engine::TemplateRef<CharacterModelPZ>(resources->LoadTemplate(model));
        return skin;
    }
    std::shared_ptr<VehicleDataPZ> Jetpack() {
        auto vehicle = std::make_shared<VehicleDataPZ>();
        vehicle->Type = VehicleType::Jetpack;
        vehicle->Slot = VehicleSlot::Jetpack;
        vehicle->Model = engine::TemplateRef<WLExtension::RecyclableObject>(
            resources->LoadTemplate("models/Jetpack"));
        return vehicle;
    }
    // Adding a half rounds to the nearest frame. Without it, a product that comes out just under a
    // whole number, such as 26.9999 for 0.45 s, would lose a frame in the cast.
    void RunSeconds(float seconds) {
        engine.RunFrames(static_cast<int>(seconds * kFramesPerSecond + 0.5f));
    }
};

/// A character with a turning `main` and a model from the runner template.
struct GraphicTest : CharacterTest {
    engine::GameObject& character = engine.CreateObject("Character");
    engine::Transform& main = engine.CreateObject("Main", &character.GetTransform()).GetTransform();
    CharacterGraphicPZ& graphic = *character.AddComponent<CharacterGraphicPZ>();

    GraphicTest() {
        // The turning transform has to be set before the first model is put on, since models are
        // parented to it.
        graphic.main = &main;
        EXPECT_TRUE(graphic.ChangeModel(Skin("runner", "models/Runner")->ModelPrefab));
    }
    // Looks the model up anew at each call. A reference kept from before a `ChangeModel` still
    // points to the old, recycled model.
    CharacterModelPZ& Model() { return *graphic.Model(); }
    Animator& ModelAnimator() { return *Model().Animator()->animator; }
    // Counts vehicle models still in use under the given model. The model is itself a recyclable
    // object and turns up in its own search, so it is left out, as are instances already back in
    // the pool.
    int VehicleModelsUnder(CharacterModelPZ& model) {
        int live = 0;
        for (auto* vehicle :
             model.GetGameObject().GetComponentsInChildren<WLExtension::RecyclableObject>(true))
            live += vehicle != &model && !vehicle->IsInPool() ? 1 : 0;
        return live;
    }
};

// ---- The animator ---------------------------------------------------------------------------

TEST_F(GraphicTest, StateChangesFireChangeStateOnlyForANewStateUnlessSwitched) {
    CharacterAnimatorPZ& character = *Model().Animator();
    Animator& animator = ModelAnimator();
    using A = CharacterAnimatorPZ;
    // Putting the model on may have left this trigger set; clearing it makes the first check speak
    // for the next call alone.
    animator.ResetTrigger(A::changeStateKH);

    character.ChangeState(AnimationState::Locomotion);
    EXPECT_FALSE(animator.IsTriggerSet(A::changeStateKH)) << "already the current state";

    character.ChangeState(AnimationState::Falling);
    // `ConsumeTrigger` also clears the trigger, so each later check sees only what was fired after
    // this one.
    EXPECT_TRUE(animator.ConsumeTrigger(A::changeStateKH));
    EXPECT_EQ(animator.GetInteger(A::stateKH), 1);

    character.SwitchState(AnimationState::Falling);
    EXPECT_TRUE(animator.ConsumeTrigger(A::changeStateKH)) << "switching fires it again";

    // The quiet way to set a state: the integer changes but no transition is asked for.
    character.SetState(AnimationState::Dead);
    EXPECT_FALSE(animator.IsTriggerSet(A::changeStateKH));
    EXPECT_EQ(animator.GetInteger(A::stateKH), 3);
    EXPECT_EQ(character.CurrentState(), AnimationState::Dead);

    character.ChangeVehicle(VehicleType::Crouch);
    EXPECT_TRUE(animator.ConsumeTrigger(A::changeStateKH));
    EXPECT_EQ(animator.GetInteger(A::vehicleTypeKH), 2);
    EXPECT_EQ(character.CurrentState(), AnimationState::Dead) << "a vehicle keeps the state";

    character.Landing(true);
    EXPECT_TRUE(animator.ConsumeTrigger(A::landingKH));
    EXPECT_EQ(animator.GetInteger(A::landingTypeKH), 1);
    character.ChangeCarryType(CarryType::Rocket);
    EXPECT_EQ(animator.GetInteger(A::carryTypeKH), 1);
    EXPECT_EQ(character.CarryingType(), CarryType::Rocket);

    // Raises all five triggers first, so that the reset below has each of them to clear.
    character.Jump();
    character.Climb();
    character.SetTrigger(A::actionKH);
    character.SwitchState(AnimationState::Locomotion);
    character.Landing(LandingType::Normal);
    character.ResetAllTrigger();
    for (const int hash : {A::changeStateKH, A::jumpKH, A::climbKH, A::landingKH, A::actionKH})
        EXPECT_FALSE(animator.IsTriggerSet(hash)) << animator.ParameterName(hash);
}

TEST_F(GraphicTest, RunningSpeedFollowsItsTargetAtFivePerSecond) {
    CharacterAnimatorPZ& character = *Model().Animator();
    graphic.SetSpeed(6.f);
    EXPECT_FLOAT_EQ(character.targetMoveSpeed, 6.f);
    engine.RunFrame();
    // A frame closes 5/60 of the gap between the current and the target speed: from 0 towards 6
    // that is 0.5.
    EXPECT_NEAR(character.moveSpeed, 6.f * 5.f / 60.f, 1e-4f);
    EXPECT_FLOAT_EQ(ModelAnimator().GetFloat(CharacterAnimatorPZ::moveSpeedKeyHash),
                    character.moveSpeed);

    // A frame long enough to close the whole gap lands on the target, never past it.
    engine.SetTimeScale(20.f);  // a frame of 1/3 s: 5 × 1/3 > 1
    engine.RunFrame();
    EXPECT_FLOAT_EQ(character.moveSpeed, 6.f);
}

TEST_F(GraphicTest, AnActionRunsItsCallbacksOnceAndRefusesAnotherMeanwhile) {
    CharacterAnimatorPZ& character = *Model().Animator();
    std::vector<std::string> calls;
    // Makes a callback that writes its own name into `calls`, so one list shows both which
    // callbacks ran and in what order.
    auto note = [&](const char* what) { return [&calls, what] { calls.push_back(what); }; };

    character.Action(ActionType::Open, note("start"), note("hit"), note("finish"));
    // The start callback runs inside the call itself, before any frame.
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    EXPECT_TRUE(character.IsDoingAction());
    EXPECT_TRUE(ModelAnimator().IsTriggerSet(CharacterAnimatorPZ::actionKH));
    EXPECT_EQ(ModelAnimator().GetInteger(CharacterAnimatorPZ::actionTypeKH), 2);

    character.Action(ActionType::Attack, note("second start"), note("second hit"),
                     note("second finish"));
    // Still short of the end of the action: neither the hit nor the finish has come after 27
    // frames.
    RunSeconds(0.45f);
    EXPECT_EQ(calls.size(), 1u) << "the second action is ignored, callbacks included";
    EXPECT_EQ(character.actioningType, ActionType::Open);
    // At 0.55 s in all, both the hit and the finish have run, once each.
    RunSeconds(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "hit", "finish"}));
    EXPECT_FALSE(character.IsDoingAction());

    character.Action(ActionType::Click, note("again"));
    EXPECT_EQ(calls.back(), "again") << "free again once the first ended";
}

TEST_F(GraphicTest, AnActionCutShortByDeactivationFreesTheAnimator) {
    CharacterAnimatorPZ& character = *Model().Animator();
    int hits = 0;
    character.Action(ActionType::Attack, {}, [&] { ++hits; });
    // Deactivating the object stops the running routine, so the code at its end that would clear
    // the busy flag is not reached. The flag has to be cleared some other way.
    Model().GetGameObject().SetActive(false);
    Model().GetGameObject().SetActive(true);
    EXPECT_FALSE(character.IsDoingAction()) << "a stopped routine cannot hold the flag";
    // Longer than a whole action, so a routine that had survived or resumed would have hit by now.
    RunSeconds(1.f);
    EXPECT_EQ(hits, 0) << "the cut action never hits";

    // The same action once more, this time undisturbed, shows that the animator really accepts and
    // completes new ones.
    character.Action(ActionType::Attack, {}, [&] { ++hits; });
    RunSeconds(0.6f);
    EXPECT_EQ(hits, 1);
}

// ---- Model changes --------------------------------------------------------------------------

TEST_F(GraphicTest, ChangingTheModelRecyclesTheOldOneAndSpawnsTheNew) {
    CharacterModelPZ* old = graphic.Model();
    std::vector<std::string> events;
    // Notes the pool state at the moment of the event: listeners must find the old model already
    // recycled.
    graphic.OnDestroyOldModel.Add(
        [&] { events.push_back(std::string("old ") + (old->IsInPool() ? "recycled" : "live")); });
    // The new model has to be the graphic's current one before this event is raised, so a listener
    // may use either the argument or `Model()`.
    graphic.OnChangeModel.Add([&](CharacterModelPZ* model) {
        events.push_back(model == graphic.Model() ? "new is the model" : "new is not the model");
    });
    // Moves the old model off the origin, so that a position carried over to the new one would
    // show in the check below.
    old->GetTransform().SetLocalPosition({0, 1, 0});

    ASSERT_TRUE(graphic.ChangeModel(Skin("runner", "models/Runner")->ModelPrefab));
    EXPECT_EQ(events, (std::vector<std::string>{"old recycled", "new is the model"}));
    CharacterModelPZ& made = Model();
    EXPECT_NE(&made, old);
    EXPECT_FALSE(old->GetGameObject().ActiveSelf());
    EXPECT_EQ(made.GetTransform().Parent(), &main);
    EXPECT_EQ(made.GetTransform().LocalPosition(), glm::vec3(0.f));
    EXPECT_FALSE(made.IsInPool());
    EXPECT_TRUE(made.graphics.front()->ActiveSelf());
    ASSERT_NE(made.Animator(), nullptr);
    EXPECT_TRUE(made.Animator()->animator);
}

TEST_F(GraphicTest, AModelChangeThatCannotMakeAModelKeepsTheCurrentOne) {
    CharacterModelPZ* current = graphic.Model();
    int events = 0;
    graphic.OnDestroyOldModel.Add([&] { ++events; });
    graphic.OnChangeModel.Add([&](CharacterModelPZ*) { ++events; });
    engine::LogCapture log;

    // Three ways to fail: no skin at all, a skin without a template, and a template whose instance
    // has no model. Only the last gets as far as creating an object.
    graphic.ChangeModel(nullptr);
    graphic.ChangeModel(Skin("missing", nullptr).get());
    graphic.ChangeModel(Skin("prop", "models/Prop").get());  // a template without a model
    // Destroyed objects go at the end of a frame, so the useless instance has to be given one
    // before the children are counted.
    engine.RunFrame();

    EXPECT_EQ(graphic.Model(), current);
    EXPECT_FALSE(current->IsInPool());
    EXPECT_TRUE(current->GetGameObject().ActiveSelf());
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "skin \"missing\" has no model template"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "models/Prop"));
    // One child is the current model; a second would be the leftover instance.
    EXPECT_EQ(main.ChildCount(), 1) << "the instance without a model is destroyed";
}

// ---- Turning ----------------------------------------------------------------------------------

TEST_F(GraphicTest, ASecondTurnKillsTheFirstWhereItStandsAndTakesItsFullTime) {
    // Used as the duration of a turn in seconds, not as a rate: a quarter turn and a longer one
    // both take half a second.
    graphic.rotationSpeed = 0.5f;
    const glm::quat left = engine::EulerToQuat({0, -90, 0});
    const glm::quat right = engine::EulerToQuat({0, 90, 0});
    graphic.SetTargetRotation(left);
    RunSeconds(0.25f);
    const glm::quat midway = main.Rotation();
    // The bounds only ask that the turn is clearly under way and not finished, so the easing curve
    // can change without breaking the test.
    EXPECT_GT(glm::angle(midway), glm::radians(30.f));
    EXPECT_LT(glm::angle(midway), glm::radians(89.f));

    graphic.SetTargetRotation(right);
    // Multiplying by the inverse gives the rotation between two poses, and its angle is the
    // distance between them. Here it is zero, as no frame has run since the second turn was asked
    // for.
    EXPECT_NEAR(glm::angle(main.Rotation() * glm::inverse(midway)), 0.f, 1e-4f)
        << "killed where it stands, not completed";
    RunSeconds(0.25f);
    EXPECT_GT(glm::angle(main.Rotation() * glm::inverse(right)), glm::radians(1.f))
        << "the second turn takes its full time from there";
    RunSeconds(0.25f);
    EXPECT_NEAR(glm::angle(main.Rotation() * glm::inverse(right)), 0.f, 1e-3f);
    EXPECT_EQ(tweens.Count(), 0);

    // Starts a turn and replaces it at once. Had its tween lived on, the half second below would
    // be enough to carry the model all the way to the left.
    graphic.SetTargetRotation(left);
    graphic.RotateTo(glm::quat(1, 0, 0, 0));
    RunSeconds(0.5f);
    EXPECT_NEAR(glm::angle(main.Rotation()), 0.f, 1e-4f) << "RotateTo kills the turn";
}

// Running one way asks for the same turn every frame: one tween makes the whole turn, on time,
// and once there no tween is made at all; a turn asked for after the model was set elsewhere
// still runs.
TEST_F(GraphicTest, TheSameTurnAskedEveryFrameKeepsOneTweenAndEndsOnTime) {
    graphic.rotationSpeed = 0.5f;
    const glm::quat left = engine::EulerToQuat({0, -90, 0});
    graphic.SetTargetRotation(left);
    // Kept to recognise the tween: the same state on later frames means the turn was not
    // restarted.
    const auto first = graphic.rotateTween.State();
    // 33 frames, three more than the 30 the turn needs. If each request restarted the tween, the
    // model would still be well short of its target by then.
    const int frames = static_cast<int>(0.55f * kFramesPerSecond);
    for (int frame = 0; frame < frames; ++frame) {
        engine.RunFrame();
        // A hundredth of a degree off the first target. Such a small difference must count as the
        // same turn, or tiny changes of heading would restart it frame after frame.
        graphic.SetTargetRotation(engine::EulerToQuat({0, -90.01f, 0}));
        // After the turn has ended there is no tween left to compare.
        if (graphic.rotateTween.IsActive()) {
            EXPECT_EQ(graphic.rotateTween.State(), first) << "frame " << frame;
        }
    }
    EXPECT_NEAR(glm::angle(main.Rotation() * glm::inverse(left)), 0.f, 1e-3f);
    EXPECT_EQ(tweens.Count(), 0) << "there already";

    // Moves the model away without a turn. The last target asked for is still `left`, so comparing
    // targets alone would wrongly skip the next request.
    graphic.SetRotation(glm::quat(1, 0, 0, 0));
    graphic.SetTargetRotation(left);
    EXPECT_EQ(tweens.Count(), 1);
    EXPECT_NE(graphic.rotateTween.State(), first);
}

// ---- Vehicles ----------------------------------------------------------------------------------

TEST_F(GraphicTest, AVehicleGetsOneModelPerAttachmentPointOfItsSlot) {
    std::vector<VehicleDataPZ*> equipped;
    // The event is shared by all graphics, so the listener is added for this one. It captures a
    // local and is removed as soon as the vehicle is on.
    const auto listener = CharacterGraphicPZ::OnEquipVehicle.Add(
        graphic, [&](VehicleDataPZ* vehicle) { equipped.push_back(vehicle); });
    auto jetpack = Jetpack();
    graphic.SetVehicle(jetpack);
    CharacterGraphicPZ::OnEquipVehicle.Remove(listener);

    CharacterModelPZ& model = Model();
    ASSERT_EQ(model.vehicleModels.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        engine::Transform& instance = model.vehicleModels[i]->GetTransform();
        // The instances follow the order of the slots: model 0 hangs on the first jetpack point,
        // and so on.
        EXPECT_EQ(instance.Parent(), model.jetpackSlots[i].Get());
        EXPECT_EQ(instance.LocalPosition(), glm::vec3(0.f));
    }
    EXPECT_TRUE(model.vehicleActive);
    EXPECT_TRUE(graphic.HasVehicle());
    EXPECT_EQ(equipped, std::vector<VehicleDataPZ*>{jetpack.get()});
    EXPECT_EQ(ModelAnimator().GetInteger(CharacterAnimatorPZ::vehicleTypeKH), 1);

    // Hides the instances but keeps them attached; only removing the vehicle recycles them.
    model.ActiveVehicle(false);
    EXPECT_FALSE(model.vehicleModels[0]->GetGameObject().ActiveSelf());

    graphic.RemoveVehicle();
    EXPECT_EQ(VehicleModelsUnder(model), 0);
    EXPECT_TRUE(model.vehicleModels.empty());
    EXPECT_FALSE(graphic.HasVehicle());
    EXPECT_EQ(ModelAnimator().GetInteger(CharacterAnimatorPZ::vehicleTypeKH), 0);
}

TEST_F(GraphicTest, AVehicleWithoutAModelOrAnUnknownSlotAttachesNothing) {
    auto bare = Jetpack();
    // The slot is still valid, so what stops the attachment here is the missing template alone.
    bare->Model = {};
    auto odd = Jetpack();
    // A value outside the enumeration, as bad data could hold. It has no list of attachment
    // points, so the lookup gives null, which has to be handled before use.
    odd->Slot = static_cast<VehicleSlot>(7);
    for (const auto& vehicle : {bare, odd}) {
        Model().SetVehicle(vehicle);
        EXPECT_TRUE(Model().vehicleModels.empty());
        EXPECT_FALSE(Model().vehicleActive);
        // The vehicle is remembered even though nothing was attached, so `currentVehicle` being
        // set doesn't mean there are models to touch.
        EXPECT_EQ(Model().currentVehicle, vehicle);
    }
    EXPECT_EQ(Model().GetVehicleSlots(static_cast<VehicleSlot>(7)), nullptr);
}

TEST_F(GraphicTest, ANewModelStartsWithoutTheOldModelsVehicle) {
    graphic.SetVehicle(Jetpack());
    // Kept because `Model()` gives the new model after the change, while the old one must still be
    // examined.
    CharacterModelPZ* old = graphic.Model();
    ASSERT_EQ(VehicleModelsUnder(*old), 3);

    graphic.ChangeModel(Skin("runner", "models/Runner").get());
    EXPECT_TRUE(old->IsInPool());
    EXPECT_EQ(VehicleModelsUnder(*old), 0) << "recycling the model recycles its vehicle";
    EXPECT_TRUE(Model().vehicleModels.empty());
    // The vehicle isn't carried over: whoever changes the model during a ride has to set the
    // vehicle again.
    EXPECT_FALSE(graphic.HasVehicle());
    EXPECT_EQ(ModelAnimator().GetInteger(CharacterAnimatorPZ::vehicleTypeKH), 0);
}

// ---- View mode --------------------------------------------------------------------------------

TEST_F(GraphicTest, AFirstPersonCharacterAnimatesInAPausedGame) {
    // Frames still run at a time scale of zero, but scaled time stands still; only something on
    // unscaled time moves on.
    engine.SetTimeScale(0.f);
    const double start = ModelAnimator().PlaybackTime();
    RunSeconds(0.5f);
    EXPECT_EQ(ModelAnimator().PlaybackTime(), start) << "third person freezes";

    graphic.ToggleView(false);
    RunSeconds(0.5f);
    // 30 frames of 1/60 s each, counted from `start` because the frozen half second before added
    // nothing.
    EXPECT_NEAR(ModelAnimator().PlaybackTime() - start, 0.5, 1e-6);

    graphic.ChangeModel(Skin("runner", "models/Runner").get());
    // The mode belongs to each model's animator, so the graphic has to apply the current view
    // again to a model it has just made.
    EXPECT_EQ(ModelAnimator().UpdateMode(), engine::anim::AnimatorUpdateMode::UnscaledTime)
        << "a new model keeps the view";
    graphic.ToggleView(true);
    EXPECT_EQ(ModelAnimator().UpdateMode(), engine::anim::AnimatorUpdateMode::Normal);
}

// ---- The game's own content ------------------------------------------------------------------

TEST(CharacterContent, TheDefaultCharacterLoadsWithItsSkinVehicleAndEffect) {
    engine::TypeRegistry registry;
    engine::RegisterEngineTypes(registry);
    WLExtension::RegisterFoundationTypes(registry);
    // Needed on top of what the fixture registers: the real character comes with a sound, which
    // the small templates don't have.
    WLExtension::RegisterAudioTypes(registry);
    WLExtension::RegisterDataTypes(registry);
    RegisterBoostersTypes(registry);
    RegisterCharacterTypes(registry);
    // Declared before the engine and so destroyed after it, as the engine holds a pointer to it.
    engine::Resources resources(PARKOUR_CONTENT_DIR, registry);
    engine::Engine engine;
    engine.Provide<engine::Resources>(&resources);
    engine.AddSubsystem<engine::anim::AnimationSystem>(engine);
    // Listens from before the first load to the end of the test, where any entry it holds counts
    // as a failure.
    engine::LogCapture log;

    auto skin = resources.Load<SkinDataPZ>("datas/skins/Skin 01");
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(skin->ModelPrefab);
    const engine::TemplateRef<CharacterModelPZ> defaultModel(
        resources.LoadTemplate("models/characters/Character Default"));
    ASSERT_TRUE(defaultModel);
    auto jetpack = resources.Load<VehicleDataPZ>("datas/vehicles/Jetpack");
    ASSERT_NE(jetpack, nullptr);
    EXPECT_EQ(jetpack->Slot, VehicleSlot::Jetpack);

    // A character that names its model instead of carrying it.
    engine::GameObject& character = engine.CreateObject("Character");
    engine::Transform& main = engine.CreateObject("Main", &character.GetTransform()).GetTransform();
    // Built on its own and attached only when its fields are filled, because the default model is
    // put on during the attaching. Adding the component first would find `main` and `defaultModel`
    // still empty.
    auto graphic = std::make_unique<CharacterGraphicPZ>();
    graphic->main = &main;
    graphic->defaultModel = defaultModel;
    auto* look = static_cast<CharacterGraphicPZ*>(character.AttachComponent(std::move(graphic)));
    ASSERT_NE(look->Model(), nullptr) << "the default model is put on at creation";
    CharacterModelPZ& model = *look->Model();
    EXPECT_EQ(model.GetTransform().Parent(), &main);
    ASSERT_NE(model.Animator(), nullptr);
    Animator& animator = *model.Animator()->animator;
    EXPECT_EQ(animator.Values().size(), 11u) << "the eleven parameters are declared";
    EXPECT_EQ(model.footSlots.size(), 2u);
    EXPECT_TRUE(model.HandSlot);
    EXPECT_NE(model.DieSound, nullptr);

    look->SetVehicle(jetpack);
    // The real model has one jetpack point in use where the test template has three, so a single
    // instance is expected.
    ASSERT_EQ(model.vehicleModels.size(), 1u);
    EXPECT_EQ(model.vehicleModels[0]->GetTransform().Parent(), model.jetpackSlots[0].Get());
    auto* flame = model.vehicleModels[0]
                      ->GetGameObject()
                      .GetComponentInChildren<engine::anim::ParticleSystem>();
    ASSERT_NE(flame, nullptr);
    // No frame has run since the vehicle was set, so the flame starts with the attaching itself.
    EXPECT_TRUE(flame->IsPlaying());

    auto effect = resources.LoadTemplate("vfx/SkinChangeFX");
    ASSERT_NE(effect, nullptr);
    engine::GameObject* burst = resources.Instantiate(*effect);
    ASSERT_NE(burst, nullptr);
    auto* recyclable = burst->GetComponent<WLExtension::RecyclableObject>();
    // Called by hand, as the effect was instantiated directly here; the particles are expected to
    // play right after it.
    recyclable->OnSpawn();
    EXPECT_TRUE(burst->GetComponent<engine::anim::ParticleSystem>()->IsPlaying());
    // 65 frames are about 1.08 s, a few frames more than the effect's one second.
    engine.RunFrames(65);
    EXPECT_TRUE(recyclable->IsInPool()) << "the effect ends itself after a second";

    for (const auto& entry : log.Entries()) ADD_FAILURE() << entry.text;
}

}  // namespace
}  // namespace parkour
