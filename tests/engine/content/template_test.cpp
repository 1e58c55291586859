/*
 * Builds object trees from JSON templates and checks their wiring, their pose and the errors that
 * are logged. LoadTemplate turns a file into a shared, constant Template, and Instantiate makes a
 * new tree from it on every call, with references filled in before Awake. Scenes and other
 * templates reach the same building step through an object's "template" key, which may also
 * rename, pose and override the instance. The fixture tests share the Turret template of the
 * fixture folder, while the others write their own files into a TempContent. Where an object is
 * destroyed, a frame has to run before the result is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assert.h"
#include "engine/camera.h"
#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "engine/vcam.h"
#include "test_types.h"

namespace engine {
namespace {

// Compares the distance between the two points with a small tolerance, since turning a position by
// 90 degrees leaves rounding errors that an exact comparison would trip over. The actual
// coordinates are printed on failure because the distance alone does not tell which axis is off.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.f, 1e-4f)
        << actual.x << ", " << actual.y << ", " << actual.z;
}

// No scene source is set here: instances go into the scene the engine keeps for new objects. As
// the engine is declared after resources, it is destroyed before the service it was given.
struct TemplateTest : ::testing::Test {
    TemplateTest() { RegisterTestTypes(registry); }
    void SetUp() override {
        Journal().clear();
        engine.Provide<Resources>(&resources);
        turret = resources.LoadTemplate("templates/Turret");
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // turret without checking it again.
        ASSERT_NE(turret, nullptr);
    }
    // Counts the roots in the fixture's own engine, whichever engine is current, and leaves out
    // children. The tests use it to see whether a call has added or removed a whole instance.
    std::size_t RootCount() { return engine.Scenes().SceneForNewObjects().RootObjects().size(); }

    TypeRegistry registry;
    Resources resources{FixtureRoot(), registry};
    Engine engine;
    std::shared_ptr<const Template> turret;
};

// Makes two instances of one template and checks that each refers to its own parts, then destroys
// one to see that the other is unaffected.
TEST_F(TemplateTest, EachInstanceIsItsOwnTreeWithReferencesInsideIt) {
    EXPECT_EQ(resources.LoadTemplate("templates/Turret"), turret);  // parsed once
    LogCapture log;
    GameObject* a = resources.Instantiate(*turret);
    GameObject* b = resources.Instantiate(*turret);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(RootCount(), 2u);
    for (GameObject* instance : {a, b}) {
        auto* gun = instance->GetComponent<Turret>();
        ASSERT_NE(gun, nullptr);
        // Both trees come from the same ids in the file, so comparing with this instance's own
        // Muzzle would expose a reference that went to the other tree.
        EXPECT_EQ(gun->muzzle.Get(), instance->GetTransform().Find("Muzzle"));
        EXPECT_EQ(gun->self.Get(), gun);
        EXPECT_TRUE(gun->wiredAtAwake);
    }
    // No frame has run yet, so Awake must take place inside Instantiate, once per instance.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"turret awake", "turret awake"}));

    engine.Destroy(a);
    // The frame lets the destruction take effect before b is looked at.
    engine.RunFrame();
    EXPECT_TRUE(b->GetComponent<Turret>()->muzzle);  // b does not share a's objects
}

// Covers three ways to place an instance: with a parent only, with a world pose only, and with
// both. The parent is moved and turned so that local and world values differ.
TEST_F(TemplateTest, UnderAParentKeepsTheLocalPoseAndAtAPositionTakesTheWorldPose) {
    GameObject& parent = engine.CreateObject("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetEulerAngles({0, 90, 0});

    GameObject* child = resources.Instantiate(*turret, &parent.GetTransform());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Parent(), &parent);
    ExpectNear(child->GetTransform().LocalPosition(), {0, 1, 0});
    // The template's offset (0, 1, 0) lies along the axis the parent is turned about, so the turn
    // leaves it alone and the world position is (10, 0, 0) + (0, 1, 0).
    ExpectNear(child->GetTransform().Position(), {10, 1, 0});

    const glm::quat facing = EulerToQuat({0, 90, 0});
    GameObject* placed = resources.Instantiate(*turret, {5, 5, 5}, facing);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Parent(), nullptr);
    // The given position replaces the template's own (0, 1, 0) instead of being added to it, which
    // would give (5, 6, 5).
    ExpectNear(placed->GetTransform().Position(), {5, 5, 5});
    // The muzzle sits half a metre ahead of the turret, now facing +X.
    ExpectNear(placed->GetTransform().Find("Muzzle")->Position(), {5.5f, 5, 5});

    // With a parent as well, position and rotation are still meant in the world. Read as local,
    // (0, 0, 3) would be turned to (3, 0, 0) by the parent and end up at (13, 0, 0).
    GameObject* placedUnder =
        resources.Instantiate(*turret, {0, 0, 3}, facing, &parent.GetTransform());
    ASSERT_NE(placedUnder, nullptr);
    EXPECT_EQ(placedUnder->Parent(), &parent);
    ExpectNear(placedUnder->GetTransform().Position(), {0, 0, 3});
}

// A second engine made later runs on this thread: a root instance built for the first engine
// by name still lands in the first one's scene, while the engine-less call takes the newer one.
TEST_F(TemplateTest, AnInstanceBuiltForAnEngineLandsInItWhicheverEngineRuns) {
    Engine other;
    other.Provide<Resources>(&resources);
    // Creating an engine makes it the current one. The test rests on this, since otherwise both
    // forms of the call would pick the same engine.
    ASSERT_EQ(Engine::Current(), &other);

    GameObject* mine = resources.Instantiate(engine, *turret);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(&mine->GetEngine(), &engine);
    // RootCount looks at the fixture's engine, so this shows that the new root landed there and
    // not in the current engine.
    EXPECT_EQ(RootCount(), 1u);
    GameObject* running = resources.Instantiate(*turret);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(&running->GetEngine(), &other);

    // A parent's engine builds its children, whichever engine is named.
    GameObject* child = resources.Instantiate(other, *turret, &mine->GetTransform());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(&child->GetEngine(), &engine);
    EXPECT_EQ(child->Parent(), mine);
}
// The typed call returns a component of the new root instead of the object. The test goes through
// a good reference, an empty one and one whose type the root does not have, counting roots to see
// what each leaves behind.
TEST_F(TemplateTest, TypedInstantiateReturnsTheRootComponentOrNothing) {
    const TemplateRef<Turret> ref(turret);
    Turret* gun = Instantiate(ref);  // through the engine's Resources service
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetGameObject().Parent(), nullptr);
    // Asking for the Transform works with the same template, as the type belongs to the reference
    // and not to the file. glm's quaternion constructor takes w first, so (1, 0, 0, 0) means no
    // rotation.
    EXPECT_EQ(
        Instantiate(TemplateRef<Transform>(turret), {1, 2, 3}, glm::quat(1, 0, 0, 0))->Position(),
        glm::vec3(1, 2, 3));
    EXPECT_EQ(RootCount(), 2u);

    LogCapture log;
    // An empty reference is refused before anything is built, so the count stays at two without a
    // frame being run.
    EXPECT_EQ(Instantiate(TemplateRef<Turret>()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the template reference is empty"));
    EXPECT_EQ(RootCount(), 2u);

    // Here the template is valid and an instance is built; only then does the missing Probe come
    // to light. The caller gets nullptr and the unusable instance has to be removed again.
    EXPECT_EQ(Instantiate(TemplateRef<Probe>(turret)), nullptr);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "templates/Turret.json: the template's root has no Probe"));
    // That removal takes effect in a frame, so the count is checked after one.
    engine.RunFrame();
    EXPECT_EQ(RootCount(), 2u);  // the instance without a Probe was destroyed
}

// Tells two kinds of mistakes apart: those inside components, which still let the template load
// and be instantiated, and those that make a file unusable as a template, for which LoadTemplate
// returns nullptr.
TEST(TemplateErrorsTest, AMistakeIsReportedByTheFirstInstanceOnly) {
    TempContent content;
    content.Write("fx/Spark.json", R"({"template": {"name": "Spark", "components": [
        {"type": "Sparkle"}, {"type": "Probe", "label": "spark", "other": {"ref": "elsewhere"}}]}})");
    content.Write("fx/Headless.json", R"({"template": {"components": []}})");
    content.Write("fx/Data.json", R"({"type": "RoomData"})");
    TypeRegistry registry;
    RegisterTestTypes(registry);
    Resources resources(content.Root(), registry);
    LogCapture log;
    Engine engine;

    auto spark = resources.LoadTemplate("fx/Spark");
    ASSERT_NE(spark, nullptr);
    GameObject* first = resources.Instantiate(*spark);
    GameObject* second = resources.Instantiate(*spark);
    ASSERT_TRUE(first && second);
    // The second instance reports nothing but is as complete as the first: its Probe is there with
    // its label in spite of the unknown component beside it.
    EXPECT_EQ(second->GetComponent<Probe>()->label, "spark");
    EXPECT_EQ(log.Count("unknown component type \"Sparkle\""), 1);
    EXPECT_EQ(log.Count("dangling reference: no object with id \"elsewhere\""), 1);

    EXPECT_EQ(resources.LoadTemplate("fx/Headless"), nullptr);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "fx/Headless.json: template: the template's root needs"));
    EXPECT_EQ(resources.LoadTemplate("fx/Data"), nullptr);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "fx/Data.json: is a data asset, not an object template"));
    // Two errors from Spark, one from Headless and one from Data. Had the second Spark instance
    // repeated its mistakes, the count would be six.
    EXPECT_EQ(log.Count("content error"), 4);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A scene object may be an instance of a template: built with the template's own references,
// renamed, posed and given an id by the scene, which the scene's references then name.
TEST(TemplateInstanceTest, SceneObjectsMayBeTemplateInstances) {
    // Turret is the common building block here, Tower holds it one level down, and Loop names
    // itself as its own child so that building it would never end without a limit.
    TempContent content;
    content.Write("templates/Turret.json", R"({"template": {
        "name": "Turret", "id": "root", "position": [0, 1, 0],
        "components": [{"type": "Turret", "muzzle": {"ref": "muzzle"}, "self": {"ref": "root"}}],
        "children": [{"name": "Muzzle", "id": "muzzle", "position": [0, 0, 0.5]}]}})");
    content.Write("templates/Tower.json", R"({"template": {"name": "Tower", "children": [
        {"template": "templates/Turret", "name": "Top", "position": [0, 10, 0]}]}})");
    content.Write("templates/Loop.json", R"({"template": {"name": "Loop", "children": [
        {"template": "templates/Loop"}]}})");
    // The order of the objects matters, as the messages checked below name Odd as objects[4] and
    // Ghost as objects[5]. The third entry gives no name and so keeps the template's own, Tower.
    content.Write("scenes/Main.json", R"({"objects": [
        {"name": "Left", "id": "left", "template": "templates/Turret", "position": [-3, 0, 0]},
        {"name": "Right", "id": "right", "template": "templates/Turret", "layer": 4},
        {"template": "templates/Tower"},
        {"name": "Watcher", "components": [{"type": "Probe", "label": "w",
            "other": {"ref": "right"}, "anchor": {"ref": "left"}}]},
        {"name": "Odd", "template": "templates/Turret", "components": [{"type": "Probe"}]},
        {"name": "Ghost", "template": "templates/None"},
        {"name": "Forever", "template": "templates/Loop"}]})");
    TypeRegistry registry;
    RegisterTestTypes(registry);
    Resources resources(content.Root(), registry);
    LogCapture log;
    ContentSceneSource source(resources);
    Engine engine;
    engine.Scenes().SetSource(&source);
    engine.Scenes().LoadScene("Main");
    engine.RunFrame();
    ASSERT_NE(engine.Scenes().ActiveScene(), nullptr);
    Scene& scene = *engine.Scenes().ActiveScene();

    // Finds a root by name, or gives nullptr. The return type is spelled out because the two
    // return statements have different types, GameObject* and nullptr_t, and could not be deduced
    // together.
    auto root = [&](const std::string& name) -> GameObject* {
        for (GameObject* object : scene.RootObjects())
            if (object->Name() == name) return object;
        return nullptr;
    };
    GameObject* left = root("Left");
    GameObject* right = root("Right");
    ASSERT_TRUE(left && right && root("Tower") && root("Watcher"));
    // Both instances carry the ids "root" and "muzzle" from the same file without clashing: ids
    // inside a template count within one instance, and each gun must find its own Muzzle.
    for (GameObject* turret : {left, right}) {
        auto* gun = turret->GetComponent<Turret>();
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->muzzle.Get(), turret->GetTransform().Find("Muzzle"));
        EXPECT_TRUE(gun->wiredAtAwake);
    }
    // The scene's position replaces the template's (0, 1, 0) completely; if the two were added,
    // the height would be 1.
    ExpectNear(left->GetTransform().Position(), {-3, 0, 0});
    ExpectNear(right->GetTransform().Position(), {0, 1, 0});  // the template's own pose
    EXPECT_EQ(right->Layer(), 4);
    Transform* top = root("Tower")->GetTransform().Find("Top");
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->GetGameObject().GetComponent<Turret>(), nullptr) << "templates nest";
    auto* watcher = root("Watcher")->GetComponent<Probe>();
    EXPECT_EQ(watcher->other.Get(), nullptr) << "Right has no Probe";
    // The scene knows the instance by the id it gave it, "left", not by the template's own id
    // "root".
    EXPECT_EQ(watcher->anchor.Get(), &left->GetTransform());

    EXPECT_NE(root("Odd"), nullptr);
    // The components listed beside the template are refused with an error, but the instance itself
    // is still built from the template.
    EXPECT_EQ(root("Odd")->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             R"(objects[4] "Odd" > components: an instance takes its components)"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, R"(objects[5] "Ghost" > template: dangling template)"));
    // With no template to build from, the whole object is left out, unlike Odd, where just the
    // extra components are.
    EXPECT_EQ(root("Ghost"), nullptr);
    // The loop is followed down to the limit and reported once, not once per level.
    EXPECT_EQ(log.Count("templates nest deeper than 16"), 1);
    EXPECT_NE(root("Forever"), nullptr) << "the loop is cut, the rest of it stays";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// An instance may give its template's components other field values, per component type and
// object path; the values are in place before any Awake and touch no other instance.
TEST(TemplateOverrideTest, OverridesReplaceTheTemplatesFieldsOfOneInstance) {
    // Badge has one Probe on its root and another two levels down, so an override must pick the
    // right one by object path. Plain and Gold are built from it in the same scene, one without
    // overrides and one with.
    TempContent content;
    content.Write("templates/Badge.json", R"({"template": {
        "name": "Badge", "id": "root",
        "components": [{"type": "Probe", "label": "badge", "count": 1, "other": {"ref": "inner"}}],
        "children": [{"name": "Face", "children": [{"name": "Inner", "id": "inner",
            "components": [{"type": "Probe", "label": "inner", "speed": 2}]}]}]}})");
    content.Write("templates/Shelf.json", R"({"template": {"name": "Shelf", "children": [
        {"name": "OnShelf", "template": "templates/Badge",
         "overrides": [{"type": "Probe", "label": "shelved"}]}]}})");
    // An override without "object" is meant for the instance's root. Two entries may name the same
    // component: the speed and the enabled flag of Face/Inner are set separately and both must
    // hold. The ref "root" is an id of the template, not of the scene.
    content.Write("scenes/Main.json", R"({"objects": [
        {"name": "Plain", "template": "templates/Badge"},
        {"name": "Gold", "template": "templates/Badge", "overrides": [
            {"type": "Probe", "label": "gold", "mood": "Angry"},
            {"object": "Face/Inner", "type": "Probe", "speed": 5, "other": {"ref": "root"}},
            {"object": "Face/Inner", "type": "Probe", "enabled": false}]}]})");
    TypeRegistry registry;
    RegisterTestTypes(registry);
    Resources resources(content.Root(), registry);
    LogCapture log;
    ContentSceneSource source(resources);
    Engine engine;
    engine.Provide<Resources>(&resources);
    engine.Scenes().SetSource(&source);
    engine.Scenes().LoadScene("Main");
    engine.RunFrame();
    EXPECT_EQ(log.Count("content error"), 0);
    ASSERT_NE(engine.Scenes().ActiveScene(), nullptr);
    const auto& roots = engine.Scenes().ActiveScene()->RootObjects();
    ASSERT_EQ(roots.size(), 2u);
    // Returns the Probe on the badge itself and the one on Face/Inner, in that order, so that both
    // instances are examined in the same way.
    auto probes = [](GameObject* badge) {
        return std::pair{
            badge->GetComponent<Probe>(),
            badge->GetTransform().Find("Face/Inner")->GetGameObject().GetComponent<Probe>()};
    };
    const auto [plain, plainInner] = probes(roots[0]);
    // Plain must show the template's own values, although Gold overrides the label, speed and
    // enabled flag of the same components.
    EXPECT_EQ(plain->label, "badge");
    EXPECT_EQ(plainInner->speed, 2.f);
    EXPECT_TRUE(plainInner->Enabled());

    const auto [gold, goldInner] = probes(roots[1]);
    EXPECT_EQ(gold->label, "gold");
    EXPECT_EQ(gold->mood, Mood::Angry);
    EXPECT_EQ(gold->count, 1) << "fields not overridden keep the template's values";
    EXPECT_EQ(goldInner->speed, 5.f);
    EXPECT_EQ(goldInner->other.Get(), gold) << "references resolve inside the instance";
    // This takes two overrides on different objects: the inner Probe's reference to the root and
    // the root's new label. Both have to be in place before the inner Probe wakes, which it does
    // even though it is disabled.
    EXPECT_EQ(goldInner->otherAtAwake, "gold") << "overrides are set before Awake";
    EXPECT_FALSE(goldInner->Enabled());

    auto shelf = resources.LoadTemplate("templates/Shelf");
    ASSERT_NE(shelf, nullptr);
    // The override is written in the Shelf template itself, so it must apply to every shelf built
    // from it. Building two makes sure that the first does not use it up.
    for (int i = 0; i < 2; ++i) {
        GameObject* built = resources.Instantiate(*shelf);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(
            built->GetTransform().Find("OnShelf")->GetGameObject().GetComponent<Probe>()->label,
            "shelved");
    }
}

// A broken override costs only itself (or its one field), with a message naming the file and
// the override's path.
TEST(TemplateOverrideTest, ABrokenOverrideIsReportedAndLeftOut) {
    // Collects the ways an override can be wrong in one scene, so that the test also shows that
    // one broken entry does not stop the following ones.
    TempContent content;
    content.Write("templates/Badge.json", R"({"template": {"name": "Badge",
        "components": [{"type": "Probe", "label": "badge", "count": 1}],
        "children": [{"name": "Face"}]}})");
    // The index of each entry in Broken's list appears in the expected messages. The fourth entry
    // mixes two bad fields with a good label, Flat gives an object where a list belongs, and Loose
    // has a list, though empty, without being an instance.
    content.Write("scenes/Main.json", R"({"objects": [
        {"name": "Broken", "template": "templates/Badge", "overrides": [
            {"type": "Sparkle", "glow": 1},
            {"type": "Turret"},
            {"object": "Face/Nose", "type": "Probe", "label": "nose"},
            {"type": "Probe", "colour": 1, "count": "many", "label": "kept"},
            {"label": "typeless"},
            7,
            {"object": 3, "type": "Probe"}]},
        {"name": "Flat", "template": "templates/Badge", "overrides": {"type": "Probe"}},
        {"name": "Loose", "overrides": []}]})");
    TypeRegistry registry;
    RegisterTestTypes(registry);
    Resources resources(content.Root(), registry);
    LogCapture log;
    ContentSceneSource source(resources);
    Engine engine;
    engine.Scenes().SetSource(&source);
    engine.Scenes().LoadScene("Main");
    engine.RunFrame();
    ASSERT_NE(engine.Scenes().ActiveScene(), nullptr);
    const auto& roots = engine.Scenes().ActiveScene()->RootObjects();
    ASSERT_EQ(roots.size(), 3u) << "every object loads";
    const auto* probe = roots[0]->GetComponent<Probe>();
    EXPECT_EQ(probe->label, "kept");
    // The override's "many" is not an integer, so the template's 1 stays, while the label from the
    // same entry has been taken over.
    EXPECT_EQ(probe->count, 1);

    const std::string broken = R"(scenes/Main.json: objects[0] "Broken" > overrides)";
    // A path names the type after the index once that is known, as in [3] (Probe). The entries [4]
    // and [5] have no type to show, so their paths end with the index.
    const std::vector<std::string> expected = {
        broken + R"([0] (Sparkle): unknown component type "Sparkle")",
        broken + R"([1] (Turret): object "Badge" of template "templates/Badge" has no Turret)",
        broken + R"([2] (Probe) > object: template "templates/Badge" has no object "Face/Nose")",
        broken + R"([3] (Probe) > colour: unknown field of Probe)",
        broken + R"([3] (Probe) > count: expected an integer)",
        broken + R"([4]: an override needs a "type" string)",
        broken + R"([5]: expected an object, got a number)",
        broken + R"([6] (Probe) > object: expected a string, got a number)",
        R"(scenes/Main.json: objects[1] "Flat" > overrides: expected an array)",
        R"(scenes/Main.json: objects[2] "Loose" > overrides: only a template instance)",
    };
    for (const std::string& line : expected) {
        EXPECT_TRUE(log.Contains(LogLevel::Error, line)) << line;
    }
    // Eight from Broken, where the fourth entry costs two and the other six cost one each, plus
    // one each for Flat and Loose.
    EXPECT_EQ(log.Count("content error"), 10);
}

// Lens values a camera cannot draw are content errors, refused before they reach the
// camera's setters (which would fail an assert and end the game): the defaults stay.
TEST(TemplateErrorsTest, LensValuesOutOfTheCamerasLimitsAreRefusedWithAMessage) {
    // Every lens field in this file is out of its limits: three on the Camera, the VirtualCamera's
    // own field of view, and three in its Lens. The defaults can therefore be checked on both
    // components.
    TempContent content;
    content.Write("cameras/Bad.json", R"({"template": {"name": "Eye", "components": [
        {"type": "Camera", "fieldOfView": 0, "nearClipPlane": -0.3, "farClipPlane": 0},
        {"type": "VirtualCamera", "fieldOfView": 180,
         "Lens": {"fieldOfView": 200, "nearClipPlane": 0, "farClipPlane": -5}}]}})");
    TypeRegistry registry;
    RegisterTestTypes(registry);
    Resources resources(content.Root(), registry);
    LogCapture log;
    // Keeps a failed assert from ending the test and counts it instead. Had a refused value still
    // reached a camera setter, the count below would not be zero.
    AssertCapture asserts;
    Engine engine;
    auto eye = resources.LoadTemplate("cameras/Bad");
    ASSERT_NE(eye, nullptr);
    GameObject* object = resources.Instantiate(*eye);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(asserts.Count(), 0) << asserts.LastMessage();
    // Searches for one message per refused field, seven in all. The texts are matched as
    // substrings, so the shorter ones settle for the field's path and the word "refused".
    for (const char* refused :
         {"(Camera) > fieldOfView: refused: the value is not within 1..179 degrees",
          "(Camera) > nearClipPlane: refused: the value is not above 0",
          "(Camera) > farClipPlane: refused", "(VirtualCamera) > fieldOfView: refused",
          "Lens > fieldOfView: refused", "Lens > nearClipPlane: refused",
          "Lens > farClipPlane: refused"})
        EXPECT_TRUE(log.Contains(LogLevel::Error, refused)) << refused;
    // These are the values a Camera starts with, so finding them here means that none of the three
    // was changed on the way.
    const Camera& camera = *object->GetComponent<Camera>();
    EXPECT_FLOAT_EQ(camera.FieldOfView(), 60.f);
    EXPECT_FLOAT_EQ(camera.NearClipPlane(), 0.3f);
    EXPECT_FLOAT_EQ(camera.FarClipPlane(), 1000.f);
    // The Lens is a struct inside the component and is checked field by field in the same way; it
    // falls back to the same three values as the Camera.
    const vcam::LensSettings& lens = object->GetComponent<vcam::VirtualCamera>()->Lens;
    EXPECT_FLOAT_EQ(lens.fieldOfView, 60.f);
    EXPECT_FLOAT_EQ(lens.nearClipPlane, 0.3f);
    EXPECT_FLOAT_EQ(lens.farClipPlane, 1000.f);
}

}  // namespace
}  // namespace engine
