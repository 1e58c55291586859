/*
 * Loads JSON scenes into a live Engine and checks either the objects that come out or the content
 * errors that are logged. A load runs along one chain: a TypeRegistry is filled with the test
 * types, Resources is set over a content folder and that registry, a ContentSceneSource over
 * Resources, and the engine's scene manager gets the source before a scene is asked for by name. A
 * frame is then run before the result is inspected. The fixture tests read the Main scene of the
 * fixture folder, while the error tests write small content folders of their own and build the
 * chain afresh. A LogCapture that is in scope during the load collects the messages the checks
 * search.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_folder.h"
#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "engine/ui.h"
#include "test_types.h"

namespace engine {
namespace {

// Gives failure messages the oldest captured entry. The empty case has to be handled because a
// check for an expected message can fail with nothing logged at all, and front() needs at least
// one entry.
std::string FirstLine(const LogCapture& log) {
    return log.Entries().empty() ? "" : log.Entries().front().text;
}

// Looks at root objects only, so a child of the same name is not found; with two roots of one name
// the first in scene order wins. Returns nullptr when there is none, which callers must check
// before use. The scene keeps ownership of the object.
GameObject* RootNamed(Scene& scene, std::string_view name) {
    for (GameObject* root : scene.RootObjects()) {
        if (root->Name() == name) return root;
    }
    return nullptr;
}

// The registry is filled in the constructor body, which runs after the members are built but
// before SetUp, so the test types are known before a test asks for content.
struct SceneTest : ::testing::Test {
    SceneTest() { RegisterTestTypes(registry); }
    void SetUp() override {
        // The journal lives outside the fixture, so entries from an earlier test in the same
        // process would spoil the exact comparison of Awake order.
        Journal().clear();
        engine.Scenes().SetSource(&source);
        engine.Provide<Resources>(&resources);
    }

    // The order of these members matters. Each of the first three is used to build the next, and
    // the engine, which is handed plain pointers to source and resources, comes last so that it is
    // destroyed first, while both still exist.
    TypeRegistry registry;
    Resources resources{FixtureRoot(), registry};
    ContentSceneSource source{resources};
    Engine engine;
};

// Walks the fixture scene from the roots down and compares each value with what the Main file
// sets, then uses the journal to check that Awake came after the wiring. The level object carries
// most of the field kinds on a single Probe.
TEST_F(SceneTest, BuildsTheTreeWithEveryFieldKindAndWiresItBeforeAwake) {
    LogCapture log;
    engine.Scenes().LoadScene("Main");
    // The load has to be complete by the end of this one frame; nothing of the scene is read
    // earlier.
    engine.RunFrame();
    // Stricter than looking for content errors: a captured entry of whatever level fails the test,
    // and the first one is printed.
    EXPECT_TRUE(log.Entries().empty()) << FirstLine(log);
    Scene* scene = engine.Scenes().ActiveScene();
    ASSERT_NE(scene, nullptr);
    // A fatal check, because the roots are fetched by index below and those indices stand for the
    // order of the objects in the file.
    ASSERT_EQ(scene->RootObjects().size(), 3u);

    GameObject& level = *scene->RootObjects()[0];
    EXPECT_EQ(level.Name(), "Level");
    EXPECT_EQ(level.Tag(), "Respawn");
    EXPECT_EQ(level.Layer(), 3);
    const Transform& pose = level.GetTransform();
    EXPECT_EQ(pose.LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(pose.LocalScale(), glm::vec3(2));
    // A quaternion and its negation describe the same rotation, so the absolute dot product is
    // compared with 1. For equal unit quaternions the dot is 1, for opposite signs it is -1, and
    // both pass; a different turn gives a smaller absolute value.
    EXPECT_NEAR(std::abs(glm::dot(pose.LocalRotation(), EulerToQuat({0, 90, 0}))), 1.f, 1e-5f);

    Transform* spot = pose.Find("Spot");
    Transform* hidden = pose.Find("Hidden");
    // Find takes a path relative to the transform it is called on, so Helper is reached through
    // its parent Hidden.
    Transform* helper = pose.Find("Hidden/Helper");
    ASSERT_TRUE(spot && hidden && helper);
    EXPECT_EQ(spot->GetGameObject().Layer(), 5);
    EXPECT_EQ(spot->GetGameObject().Tag(), "Untagged");
    EXPECT_FALSE(hidden->GetGameObject().ActiveSelf());
    // Helper's own flag stays on; it is inactive in the hierarchy only because Hidden above it is
    // switched off. Both queries are needed to tell the two states apart.
    EXPECT_TRUE(helper->GetGameObject().ActiveSelf());
    EXPECT_FALSE(helper->GetGameObject().ActiveInHierarchy());

    Probe* main = level.GetComponent<Probe>();
    Probe* helperProbe = helper->GetGameObject().GetComponent<Probe>();
    ASSERT_TRUE(main && helperProbe);
    EXPECT_TRUE(main->flag);
    EXPECT_EQ(main->count, 7);
    EXPECT_FLOAT_EQ(main->speed, 2.5f);
    EXPECT_DOUBLE_EQ(main->precise, 0.125);
    EXPECT_EQ(main->label, "main");
    EXPECT_EQ(main->v2, glm::vec2(1, 2));
    EXPECT_EQ(main->v3, glm::vec3(1, 2, 3));
    EXPECT_EQ(main->v4, glm::vec4(1, 2, 3, 4));
    EXPECT_NEAR(std::abs(glm::dot(main->turn, EulerToQuat({0, 90, 0}))), 1.f, 1e-5f);
    EXPECT_EQ(main->mood, Mood::Angry);
    EXPECT_EQ(main->stats.hp, 30);
    EXPECT_FLOAT_EQ(main->stats.speed, 1.f);  // unset struct fields keep their defaults
    EXPECT_EQ(main->numbers, (std::vector<int>{1, 2, 3}));
    // The value has bits 0, 3 and 31 set: 1 + 8 + 2147483648 is 0x80000009. Bit 31 makes the case
    // worth having, since the mask must be handled as unsigned for it to fit.
    EXPECT_EQ(main->layers, 0x80000009u) << "a mask from its bit numbers";
    ASSERT_EQ(main->statsList.size(), 2u);
    EXPECT_EQ(main->statsList[0].hp, 1);
    EXPECT_FLOAT_EQ(main->statsList[1].speed, 4.f);
    EXPECT_EQ(main->statsList[1].home, resources.Load<WorldData>("datas/worlds/World 02"));

    EXPECT_EQ(main->other.Get(), helperProbe);
    // anchor and buddy lead to the same object, Spot. The type of the field decides what is
    // stored: the object's Transform for one, the object itself for the other.
    EXPECT_EQ(main->anchor.Get(), spot);
    EXPECT_EQ(main->buddy.Get(), &spot->GetGameObject());
    ASSERT_EQ(main->friends.size(), 2u);
    EXPECT_EQ(main->friends[0].Get(), helperProbe);
    // A reference may point back at the component that holds it.
    EXPECT_EQ(main->friends[1].Get(), main);
    EXPECT_EQ(main->world, resources.Load<WorldData>("datas/worlds/World 01"));
    // Compares addresses, not contents: the field must lead to the very object that a later Load
    // of the same path returns, so a second copy of the asset would fail here.
    EXPECT_EQ(main->room.Get(), resources.Load<RoomData>("datas/rooms/Room A").get());
    EXPECT_EQ(main->turret.Get(), resources.LoadTemplate("templates/Turret").get());
    EXPECT_EQ(main->clip.name, "jump");  // a field type added from outside the loader
    EXPECT_FALSE(helperProbe->Enabled());

    Probe* second = scene->RootObjects()[1]->GetComponent<Probe>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetGameObject().Tag(), "Finish");
    EXPECT_EQ(second->mood, Mood::Sleepy);  // authored as its integer

    // Every field of the file was set before the first Awake; inactive objects wait.
    EXPECT_EQ(main->otherAtAwake, "helper");
    EXPECT_EQ(second->otherAtAwake, "helper");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"main awake", "second awake"}));
    // No frame is run after this call, so Awake has to happen inside SetActive, parent before
    // child. The helper wakes although its Probe is disabled: Awake waits for the object to be
    // active, not for the component to be enabled.
    hidden->GetGameObject().SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"main awake", "second awake", "hidden awake",
                                                   "helper awake"}));
}

// Reads the interface components of the HUD object and its child Bar, the part of Main that uses
// the older layout names, and checks that they end up in the same properties as the current ones.
TEST_F(SceneTest, EngineInterfaceTypesReadTheirFields) {
    engine.Scenes().LoadScene("Main");
    engine.RunFrame();
    GameObject* hud = RootNamed(*engine.Scenes().ActiveScene(), "HUD");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GetComponent<ui::Canvas>(), nullptr);
    EXPECT_EQ(hud->GetComponent<ui::Canvas>()->sortOrder, 2);
    GameObject& bar = hud->GetTransform().Find("Bar")->GetGameObject();
    auto* rect = bar.GetComponent<ui::RectTransform>();
    auto* image = bar.GetComponent<ui::Image>();
    auto* text = bar.GetComponent<ui::Text>();
    auto* button = bar.GetComponent<ui::Button>();
    // A missing component would be a null pointer in the checks below, so the test stops here
    // instead of crashing.
    ASSERT_TRUE(rect && image && text && button);
    // The older field names: one anchor point for both anchors, and the size.
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0, 1));
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(0, 1));
    EXPECT_EQ(rect->Pivot(), glm::vec2(0, 0.5f));
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(300, 20));
    EXPECT_EQ(image->sprite, "gui/bar");
    EXPECT_EQ(image->color, glm::vec4(1, 0, 0, 1));
    EXPECT_TRUE(image->filled);
    EXPECT_EQ(image->fillMethod, ui::FillMethod::Radial360);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);  // through its setter
    EXPECT_EQ(text->text, "Go!");
    EXPECT_EQ(text->fontSize, 32);
    EXPECT_EQ(text->color, glm::vec4(0, 0, 0, 1));
    EXPECT_FALSE(button->interactable);
}

// The counterpart for the current layout names, on HUD's child Panel, together with the canvas,
// its scaler and the camera it draws through.
TEST_F(SceneTest, InterfaceLayoutFieldsReadByTheirCurrentNames) {
    LogCapture log;
    engine.Scenes().LoadScene("Main");
    engine.RunFrame();
    // Narrower than an empty log: only content errors count, so other kinds of entries would not
    // fail this test.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "content error")) << FirstLine(log);
    GameObject* hud = RootNamed(*engine.Scenes().ActiveScene(), "HUD");
    ASSERT_NE(hud, nullptr);
    const auto* canvas = hud->GetComponent<ui::Canvas>();
    const auto* scaler = hud->GetComponent<ui::CanvasScaler>();
    const auto* camera = hud->GetTransform().Find("Eye")->GetGameObject().GetComponent<Camera>();
    ASSERT_TRUE(canvas && scaler && camera);
    EXPECT_EQ(canvas->renderMode, ui::RenderMode::ScreenSpaceCamera);
    // The canvas refers to a camera on Eye, a child of its own object, so the reference can be
    // filled only once the children have been built.
    EXPECT_EQ(canvas->worldCamera.Get(), camera);
    EXPECT_FLOAT_EQ(canvas->planeDistance, 3.f);
    EXPECT_EQ(scaler->uiScaleMode, ui::CanvasScaler::ScaleMode::ConstantPixelSize);
    EXPECT_FLOAT_EQ(scaler->scaleFactor, 2.f);
    EXPECT_EQ(scaler->referenceResolution, glm::vec2(1280, 720));
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
    // The three lens values differ from the camera defaults of 60, 0.3 and 1000 that the template
    // tests rely on, so a field that was silently skipped would show up here.
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 40.f);
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 50.f);

    GameObject& panel = hud->GetTransform().Find("Panel")->GetGameObject();
    const auto* rect = panel.GetComponent<ui::RectTransform>();
    const auto* group = panel.GetComponent<ui::CanvasGroup>();
    const auto* image = panel.GetComponent<ui::Image>();
    const auto* text = panel.GetComponent<ui::Text>();
    const auto* button = panel.GetComponent<ui::Button>();
    ASSERT_TRUE(rect && group && image && text && button);
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0, 0));
    // Unlike Bar's, the two anchors differ, so reading both from one shared point would fail. The
    // negative width in the size below must also come through unchanged.
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(1, 0.5f));
    EXPECT_EQ(rect->Pivot(), glm::vec2(0.5f, 0));
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(-20, 40));
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(10, 20)) << "over the object's position";
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_TRUE(group->ignoreParentGroups);
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_EQ(image->fillOrigin, 2);
    EXPECT_FALSE(image->fillClockwise);
    EXPECT_TRUE(image->preserveAspect);
    EXPECT_EQ(text->alignment, ui::TextAnchor::LowerRight);
    EXPECT_EQ(text->horizontalOverflow, ui::HorizontalWrapMode::Overflow);
    EXPECT_EQ(text->verticalOverflow, ui::VerticalWrapMode::Overflow);
    EXPECT_FLOAT_EQ(text->lineSpacing, 1.5f);
    // Panel has an Image of its own, so comparing with Bar's proves that the reference was
    // followed rather than filled with the nearest graphic.
    EXPECT_EQ(button->targetGraphic.Get(),
              hud->GetTransform().Find("Bar")->GetGameObject().GetComponent<ui::Image>());
    EXPECT_EQ(button->pressedColor, glm::vec4(0, 1, 0, 1));
}

// Asking for a scene that does not exist is an ordinary question: the answer is false and no
// content error is logged. A name that steps out of the scenes folder is refused with an error,
// even though this one would lead straight back to the existing Main.
TEST_F(SceneTest, UnknownOrRefusedScenesAreNotThere) {
    LogCapture log;
    EXPECT_TRUE(source.HasScene("Main"));
    EXPECT_FALSE(source.HasScene("Nowhere"));
    // Has to come before the refused name is tried, because the log keeps what it has captured and
    // the later error would be found here.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "content error"));
    EXPECT_FALSE(source.HasScene("../scenes/Main"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused resource path \"scenes/../scenes/Main\""));
}

// One content mistake per case: it is reported once with its file and field path, and the
// rest of the file still loads.
std::string SceneWith(const std::string& objectKeys, const std::string& components) {
    // The pieces are pasted in as raw JSON. objectKeys must be empty or end with a comma, as in
    // "layer": 40, and components is a comma-separated list without brackets. The object under
    // test is A at index 0, Plain at index 1 is there to be referred to by id and has no Probe,
    // and Survivor at index 2 shows that loading went on after the mistake.
    return R"({"objects": [
        {"name": "A", )" +
           objectKeys + R"("components": [)" + components + R"(]},
        {"name": "Plain", "id": "plain"},
        {"name": "Survivor", "components": [{"type": "Probe", "label": "survivor"}]}]})";
}

// extra follows a comma, so it must hold at least one field and no trailing comma: "flag": 1 gives
// {"type": "Probe", "label": "ok", "flag": 1}. The good label stays beside the bad field to show
// that the component itself is kept.
std::string SceneWithProbe(const std::string& extra) {
    return SceneWith("", R"({"type": "Probe", "label": "ok", )" + extra + "}");
}

// Something at a resource's path that is not a file is reported as what it is, never as a
// resource that does not exist, and is never opened (a FIFO would hold the loader up).
TEST(SceneErrorsTest, AFolderFifoOrDeviceWhereAFileBelongsIsNamedAsSuch) {
    struct Case {
        const char* what;
        const char* path;  // the resource file that is something else
        // A plain function pointer is enough because the three lambdas below capture nothing and
        // convert to it.
        void (*make)(const std::filesystem::path&);
        const char* kind;
    };
    const auto folder = [](const std::filesystem::path& at) {
        std::filesystem::create_directories(at);
    };
    const auto fifo = [](const std::filesystem::path& at) {
        // ASSERT_EQ returns from the enclosing function, here just the lambda, which therefore
        // must return void. It fails when the path is already taken, so the folder has to be
        // cleared between cases.
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    };
    const auto device = [](const std::filesystem::path& at) {
        // A symbolic link needs no special rights, unlike a device node. The expected word is "a
        // device", so the check has to look through the link at its target.
        std::filesystem::create_symlink("/dev/null", at);
    };
    const Case cases[] = {
        {"scene that is a folder", "scenes/Case.json", folder, "a folder"},
        {"scene that is a FIFO", "scenes/Case.json", fifo, "a FIFO"},
        {"template that is a FIFO", "templates/Odd.json", fifo, "a FIFO"},
        {"template that is a device", "templates/Odd.json", device, "a device"},
    };
    TypeRegistry registry;
    RegisterTestTypes(registry);
    const std::filesystem::path root = parkour::test::CaseFolder() / "content";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one root, and the first leaves a folder at the path where the second
        // makes a FIFO, so everything is removed first. For the linked device only the link goes,
        // not its target.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "templates");
        // The template cases need a good scene whose turret field leads the loader to
        // templates/Odd. The scene cases must not get this file, since it would occupy the path
        // where make() puts the folder or FIFO.
        if (std::string_view(c.path) != "scenes/Case.json") {
            std::ofstream(root / "scenes/Case.json")
                << SceneWithProbe(R"("turret": "templates/Odd")");
        }
        c.make(root / c.path);
        // Resources, source and engine are made anew for each case, so nothing loaded for one can
        // answer for the next.
        Resources resources(root, registry);
        ContentSceneSource source(resources);
        LogCapture log;
        Engine engine;
        engine.Scenes().SetSource(&source);
        engine.Scenes().LoadScene("Case");
        engine.RunFrame();

        // For the third case the full text is "content error: templates/Odd.json: is a FIFO, not a
        // content file": the message names the file that is wrong, not the scene that referred to
        // it.
        EXPECT_TRUE(log.Contains(LogLevel::Error, "content error: " + std::string(c.path) +
                                                      ": is " + c.kind + ", not a content file"))
            << FirstLine(log);
        EXPECT_FALSE(log.Contains("there is no such scene")) << FirstLine(log);
        EXPECT_FALSE(log.Contains("no resource")) << FirstLine(log);
    }
    std::filesystem::remove_all(root);
}

// Loads a good scene first, then asks for one whose JSON cannot be parsed, and checks that the
// failure is reported through the operation and the log without the good scene being unloaded.
TEST(SceneErrorsTest, BrokenFileInSingleModeFailsAndLeavesTheLoadedScenes) {
    TypeRegistry registry;
    RegisterTestTypes(registry);
    TempContent content;
    content.Write("scenes/Good.json", SceneWith("", R"({"type": "Probe", "label": "ok"})"));
    content.Write("scenes/Broken.json", R"({"objects": [{"name": "A",, }]})");
    Resources resources(content.Root(), registry);
    ContentSceneSource source(resources);
    Engine engine;
    engine.Scenes().SetSource(&source);
    engine.Scenes().LoadScene("Good");
    engine.RunFrame();
    ASSERT_NE(engine.Scenes().ActiveScene(), nullptr);
    // Held as a Ref so that the last check can ask whether the object is still alive; a raw
    // pointer would stay non-null either way.
    Ref<GameObject> survivor(RootNamed(*engine.Scenes().ActiveScene(), "Survivor"));
    ASSERT_TRUE(survivor);

    // Opened after Good has loaded, so it captures the messages of the broken load alone.
    LogCapture log;
    auto op = engine.Scenes().LoadSceneAsync("Broken");
    engine.RunFrame();
    // A failed load still counts as done, so code that waits on IsDone() comes to an end but must
    // ask Failed() as well to learn the outcome.
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "content error: scenes/Broken.json: invalid JSON"));
    ASSERT_EQ(engine.Scenes().SceneCount(), 1);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Good");
    EXPECT_TRUE(survivor) << "the loaded scene's objects are untouched";
}

// Puts every case's text at the same path, loads it and expects a single content error. Unless the
// whole file is refused, it then checks that Survivor and the good parts of A are there.
TEST(SceneErrorsTest, EachMistakeIsReportedOnceWithFileAndFieldAndTheRestLoads) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // after "content error: scenes/Case.json: "
        // The default lets most entries below leave this out; only the two files that are not
        // usable as a whole set it to false.
        bool builds = true;   // false: nothing of the file loads
    };
    // The path that messages give for a field: the object's index and name, the component's index
    // and type, then the field. With "count: ..." added it reads objects[0] "A" > components[0]
    // (Probe) > count: ...
    const std::string probe = R"(objects[0] "A" > components[0] (Probe) > )";
    // Messages are matched as substrings, so the JSON error can stop after the line number.
    // Several values sit just past a limit: bit 32 where 31 is the last, enum value 3 after three
    // names, and -1 below the smallest mask. For the duplicate id the second holder, objects[1],
    // is the one reported, because A at index 0 has already taken "plain".
    const std::vector<Case> cases = {
        {"bad JSON", R"({"objects": [{"name": "A",, }]})", "invalid JSON: parse error at line 1",
         false},
        {"not a scene", R"([{"name": "A"}])", R"(a scene file holds {"objects": [...]})", false},
        {"unknown component type",
         SceneWith("", R"({"type": "Nope"}, {"type": "Probe", "label": "ok"})"),
         R"(objects[0] "A" > components[0] (Nope): unknown component type "Nope")"},
        {"wrong field type", SceneWithProbe(R"("count": "seven")"),
         probe + "count: expected an integer, got a string"},
        {"fraction for an integer", SceneWithProbe(R"("count": 2.5)"),
         probe + "count: expected an integer, got a number"},
        {"number for a bool", SceneWithProbe(R"("flag": 1)"),
         probe + "flag: expected true or false, got a number"},
        {"short vector", SceneWithProbe(R"("v3": [1, 2])"),
         probe + "v3: expected an array of 3 numbers, got an array"},
        {"field type added by a module", SceneWithProbe(R"("clip": 5)"),
         probe + "clip: expected a clip name, got a number"},
        {"unknown field", SceneWithProbe(R"("colour": 1)"),
         probe + "colour: unknown field of Probe"},
        {"dangling reference", SceneWithProbe(R"("other": {"ref": "ghost"})"),
         probe + R"(other: dangling reference: no object with id "ghost")"},
        {"reference to an object without the component",
         SceneWithProbe(R"("other": {"ref": "plain"})"),
         probe + R"(other: dangling reference: object "Plain" has no Probe)"},
        {"reference of the wrong shape", SceneWithProbe(R"("anchor": "plain")"),
         probe + R"(anchor: expected {"ref": "<object id>"}, got a string)"},
        {"unknown enum name", SceneWithProbe(R"("mood": "Grumpy")"),
         probe + R"(mood: unknown enum name "Grumpy" (one of: Calm, Angry, Sleepy))"},
        {"unnamed enum value", SceneWithProbe(R"("mood": 3)"),
         probe + "mood: enum value 3 is not one of the named values"},
        {"bit number out of range", SceneWithProbe(R"("layers": [2, 32])"),
         probe + "layers[1]: bit number 32 is out of range (0 to 31)"},
        {"negative mask", SceneWithProbe(R"("layers": -1)"),
         probe + "layers: expected an array of bit numbers (0 to 31) or an integer from 0 to "
                 "4294967295, got a number"},
        {"bad list element", SceneWithProbe(R"("numbers": [1, "x", 3])"),
         probe + "numbers[1]: expected an integer, got a string"},
        {"bad struct field", SceneWithProbe(R"("statsList": [{"hp": 2}, {"hp": true}])"),
         probe + "statsList[1] > hp: expected an integer, got a boolean"},
        {"missing asset", SceneWithProbe(R"("world": "datas/nowhere")"),
         probe + R"(world: dangling asset reference: no resource "datas/nowhere")"},
        {"escaping asset path", SceneWithProbe(R"("world": "../outside")"),
         probe + "world: refused resource path: it climbs out of its folder"},
        {"missing template", SceneWithProbe(R"("turret": "templates/None")"),
         probe + R"(turret: dangling template reference: no resource "templates/None")"},
        {"layer out of range", SceneWith(R"("layer": 40, )", R"({"type": "Probe", "label": "ok"})"),
         R"(objects[0] "A" > layer: layer 40 is outside 0-31)"},
        {"misspelt object key",
         SceneWith(R"("postion": [1, 2, 3], )", R"({"type": "Probe", "label": "ok"})"),
         R"(objects[0] "A" > postion: unknown key of an object)"},
        {"duplicate id", SceneWith(R"("id": "plain", )", R"({"type": "Probe", "label": "ok"})"),
         R"(objects[1] "Plain" > id: duplicate id "plain")"},
        {"object without a name",
         R"({"objects": [{"id": "x"}, {"name": "Survivor", "components": [{"type": "Probe", "label": "survivor"}]}]})",
         R"(objects[0]: an object needs a "name" string)"},
    };
    TypeRegistry registry;
    RegisterTestTypes(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempContent content;
        content.Write("scenes/Case.json", c.text);
        Resources resources(content.Root(), registry);
        ContentSceneSource source(resources);
        LogCapture log;
        Engine engine;
        engine.Scenes().SetSource(&source);
        engine.Scenes().LoadScene("Case");
        engine.RunFrame();

        // A count of exactly one catches silence as well as follow-on errors caused by the same
        // mistake.
        EXPECT_EQ(log.Count("content error"), 1) << FirstLine(log);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "content error: scenes/Case.json: " + c.message))
            << FirstLine(log);
        if (!c.builds) {
            // Looked up by name, because the file as a whole was refused and there must be no
            // scene called Case, not even an empty one.
            EXPECT_EQ(engine.Scenes().GetSceneByName("Case"), nullptr);
            continue;
        }
        Scene& scene = *engine.Scenes().ActiveScene();
        GameObject* survivor = RootNamed(scene, "Survivor");
        ASSERT_NE(survivor, nullptr);
        ASSERT_NE(survivor->GetComponent<Probe>(), nullptr);
        EXPECT_EQ(survivor->GetComponent<Probe>()->label, "survivor");
        // The case of the nameless object has no root called A, so these checks are skipped there.
        if (GameObject* a = RootNamed(scene, "A")) {
            Probe* ok = a->GetComponent<Probe>();
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->label, "ok");
            // Filled by the bad list element case: from [1, "x", 3] the bad entry is dropped and
            // the rest close up, giving 1 and 3 rather than a gap or a zero.
            if (!ok->numbers.empty()) {
                EXPECT_EQ(ok->numbers, (std::vector<int>{1, 3}));
            }
            if (!ok->statsList.empty()) {  // the element stays, without its bad field
                ASSERT_EQ(ok->statsList.size(), 2u);
                // The file gives true for this hp, which is refused, so the field keeps 10, the
                // value it has when nothing is set.
                EXPECT_EQ(ok->statsList[1].hp, 10);
            }
        }
    }
}

}  // namespace
}  // namespace engine
