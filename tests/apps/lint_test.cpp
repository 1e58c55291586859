// The content validator on planted faults: each case copies the shipped content into a
// folder of its own, plants one fault and expects the finding that names it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bots/agent_controller.h"
#include "case_folder.h"
#include "content_lint.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/type_registry.h"
#include "register_types.h"

namespace parkour::lint {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The running case's own folder (removed when the case passes).
class CaseFolder {
public:
    // The qualified name is needed: inside this class plain `CaseFolder` is the class itself, not
    // the function that gives the case's folder.
    CaseFolder() : path_(parkour::test::CaseFolder()) {}
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The shipped content, copied to be changed.
struct ContentCopy {
    // Must stay declared before `root`: members are initialised in declaration order, and `root`
    // is built from `folder.Path()`.
    CaseFolder folder;
    fs::path root = folder.Path() / "content";

    // `recursive` brings the subfolders along; without it only the files directly in the content
    // folder would be copied. The shipped folder is only read, so a plant never touches it. A
    // failed copy throws, and the case ends there.
    ContentCopy() { fs::copy(PARKOUR_CONTENT_DIR, root, fs::copy_options::recursive); }

    // A missing or malformed file makes `json::parse` throw, so a plant never works on an empty
    // document.
    json Read(const std::string& file) const {
        std::ifstream in(root / file);
        return json::parse(in);
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // the validator reads it. An existing file is replaced; a new one needs its folder to exist
    // already.
    void Write(const std::string& file, const json& document) const {
        std::ofstream(root / file) << document.dump(2);
    }
    // Reads the whole document, lets `change` alter it in memory and writes it back. The write
    // happens even when `change` returns early.
    void Edit(const std::string& file, const std::function<void(json&)>& change) const {
        json document = Read(file);
        change(document);
        Write(file, document);
    }
};

constexpr const char* kWorld01 = "scenes/World 01.json";
constexpr const char* kWorld02 = "scenes/World 02.json";

// Returns a reference into `world`, so changes made through it land in the document that `Edit`
// writes back. It goes by position, the first child of the first root object, and is used on both
// worlds.
json& Checkpoint01(json& world) {
    return world["objects"][0]["children"][0];
}

constexpr const char* kJumperBot = "bots/JumperBot.json";
constexpr const char* kPlayer = "characters/Player.json";

// The first component of `type` in a scene or template, depth first.
json* FirstComponent(json& node, const std::string& type) {
    // `value` throws on anything but an object, hence the `is_object` test first. An object
    // without a "type" yields "" and so does not match.
    if (node.is_object() && node.value("type", "") == type) return &node;
    // This check also ends the recursion: a range-for over a JSON string or number visits that
    // value itself, so without it the search would call itself forever.
    if (!node.is_object() && !node.is_array()) return nullptr;
    // Iterates by reference, so the pointer returned points into the caller's document and lasts
    // only while that document is left in place. Members come in key order, so "children" is
    // searched before "components": a match in a child wins over one on the object itself.
    for (json& child : node) {
        if (json* found = FirstComponent(child, type)) return found;
    }
    return nullptr;
}

// Sets `field` of the first component of `type` in `file`.
void SetField(const ContentCopy& c, const std::string& file, const std::string& type,
              const std::string& field, const json& value) {
    // A field the component lacks is added, one it has is overwritten.
    c.Edit(file, [&](json& document) {
        json* component = FirstComponent(document, type);
        // A failed ASSERT leaves only this lambda: `Edit` still writes the document back unchanged
        // and the case runs on, already marked as failed.
        ASSERT_NE(component, nullptr) << type << " in " << file;
        (*component)[field] = value;
    });
}

// Formats with the fixed prefix "content", so the expected texts can start with "content/..."
// wherever the case's folder lies.
std::vector<std::string> Lines(const std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    for (const Finding& finding : findings) lines.push_back(FormatFinding(finding, "content"));
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// One row of the table below: how to spoil a fresh copy of the content and what the validator must
// then say. The last two members have defaults, so most rows stop after `expected`.
struct PlantedFault {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(const ContentCopy&)> plant;
    const char* expected;  // a part of one finding's line
    // Handed on through `LintOptions`, for a fault that lies in the physics set-up as well as in
    // the files.
    std::function<void(engine::PhysicsWorld&)> setUpPhysics = nullptr;
    bool checkFinish = true;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// `PlantedFault`. Without it a failure would print the raw bytes of the row.
void PrintTo(const PlantedFault& fault, std::ostream* out) {
    *out << fault.name;
}

// The expected texts hold array positions of the shipped scenes ("/objects/12", "/children/0"), so
// moving an object in a scene means changing the rows that name it.
const std::vector<PlantedFault>& Faults() {
    static const std::vector<PlantedFault> faults = {
        {"CheckpointWithoutTrigger",
         [](const ContentCopy& c) {
             // Erasing component 0 moves CheckPointPZ from index 1 to 0, which is why the finding
             // is expected at "components/0" here and at "components/1" in the next row, where
             // nothing moves.
             c.Edit(kWorld01, [](json& w) {
                 json& components = Checkpoint01(w)["components"];
                 components.erase(components.begin());  // its BoxCollider
             });
         },
         "content/scenes/World 01.json: /objects/0 \"Course\"/children/0 \"CheckPoint 01\"/"
         "components/0 CheckPointPZ: no trigger collider"},
        {"CheckpointWithoutStartPoint",
         [](const ContentCopy& c) {
             c.Edit(kWorld01,
                    [](json& w) { Checkpoint01(w)["components"][1].erase("StartPoint"); });
         },
         "\"CheckPoint 01\"/components/1 CheckPointPZ: no start point"},
        {"DanglingReference",
         [](const ContentCopy& c) {
             c.Edit(kWorld01, [](json& w) {
                 // The nested braces make a JSON object, {"ref": "nowhere"}, and not an array: a
                 // list of pairs that each start with a string is read as an object.
                 Checkpoint01(w)["components"][1]["StartPoint"] = {{"ref", "nowhere"}};
             });
         },
         "content/scenes/World 01.json: /objects/0 \"Course\"/children/0 \"CheckPoint 01\"/"
         "components/1 CheckPointPZ/StartPoint: dangling reference: no object with id \"nowhere\""},
        {"MissingTemplate",
         [](const ContentCopy& c) { fs::remove(c.root / "mechanics/items/Torch.json"); },
         "dangling template reference: no resource \"mechanics/items/Torch\""},
        {"MissingSound",
         [](const ContentCopy& c) { fs::remove(c.root / "audio/sfx/checkpoint.wav"); },
         "content/audio/sfx/Checkpoint.json: /file: sound file \"audio/sfx/checkpoint.wav\" does "
         "not exist"},
        {"MissingPicture", [](const ContentCopy& c) { fs::remove(c.root / "Icons/Shop.png"); },
         "content/gui/PlayGUIPZ.json: /template/"},
        {"RoomWithoutCheckpoint",
         [](const ContentCopy& c) {
             // The new room is Room 03 under another ID, so it is well formed and lacks only a
             // checkpoint. Appended after the three rooms already listed (0 to 2), it is reported
             // at "/Datas/3".
             json room = c.Read("datas/rooms/World 01/Room 03.json");
             room["ID"] = "world_01_room_04";
             c.Write("datas/rooms/World 01/Room 04.json", room);
             c.Edit("datas/worlds/World 01.json",
                    [](json& w) { w["Datas"].push_back("datas/rooms/World 01/Room 04"); });
         },
         "content/datas/worlds/World 01.json: /Datas/3: room \"world_01_room_04\" has no "
         "checkpoint in scene \"World 01\""},
        {"WorldWithoutEnd",
         [](const ContentCopy& c) {
             c.Edit(kWorld01, [](json& w) {
                 // Both the gate and the finish lines are disabled, by giving the component
                 // another type rather than erasing it, so the component indices stay as they
                 // were.
                 for (json& component : w["objects"][1]["components"])
                     if (component["type"] == "WorldGatePZ") component["type"] = "MeshRenderer";
                 for (json& root : w["objects"]) {
                     // Only components on direct children of the "Finish Line" root are changed; a
                     // finish line placed deeper would stay and keep its type.
                     if (root["name"] != "Finish Line") continue;
                     for (json& child : root["children"])
                         for (json& component : child["components"])
                             if (component["type"] == "FinishLinePZ")
                                 component["type"] = "MeshRenderer";
                 }
             });
         },
         "content/scenes/World 01.json: world \"World 01\" has no end"},
        {"UnattachedLink",
         [](const ContentCopy& c) {
             c.Edit(kWorld01, [](json& w) {
                 // Moves only the link's end, to a height of 9; its start stays attached. One
                 // loose end must be enough for the finding.
                 w["objects"][12]["children"][0]["components"][0]["endPoint"] = {-3.0, 9.0, 26.1};
             });
         },
         "/objects/12 \"Bot Links\"/children/0 \"Pit Jump 1\"/components/0 NavLink: off-mesh link "
         "is not attached at both ends"},
        {"PointOffTheMesh",
         [](const ContentCopy& c) {
             c.Edit(kWorld01, [](json& w) {
                 // Puts the point 30 off to the side, while the rows below close the course with
                 // boxes only 12 and 13 wide.
                 w["objects"][10]["children"][0]["children"][0]["children"][0]["position"] = {
                     30.0, 0.0, 0.0};
             });
         },
         "\"AreaPointGroup\"/components/0 AreaPointGroup: point 0 \"Point 1\" is not on the "
         "navigation mesh"},
        {"GroupUnreachable",
         [](const ContentCopy& c) {
             // The box is 13 wide and 14 high around height 3, so it reaches from -4 to 10 and
             // leaves no gap below or above. It is a plain collider, not a trigger.
             c.Edit(kWorld01, [](json& w) {
                 // A solid wall across the course between the first two point groups.
                 w["objects"][2]["children"].push_back(
                     {{"name", "Blocking Wall"},
                      {"position", {0.0, 3.0, 5.0}},
                      {"components", {{{"type", "BoxCollider"}, {"size", {13.0, 14.0, 0.5}}}}}});
             });
         },
         "not reachable on the navigation mesh from point group \"AreaPointGroup\""},
        {"SharedCheckpointKey",
         [](const ContentCopy& c) {
             // The second checkpoint takes the first one's name. The key in the finding is the
             // object's name followed directly by the scene's, so the two now collide.
             c.Edit(kWorld01,
                    [](json& w) { w["objects"][0]["children"][1]["name"] = "CheckPoint 01"; });
         },
         "checkpoint shares the stored key \"CheckPoint 01World 01\""},
        {"SharedDataID",
         [](const ContentCopy& c) {
             // The copy keeps its "ID", so two files claim the same stored key. The finding stands
             // on one of them and names the other.
             fs::copy_file(c.root / "datas/bosses/Warden.json",
                           c.root / "datas/bosses/Warden Twin.json");
         },
         "/ID: data asset shares the stored key \"BOSS_WARDEN_DEFEATED\" with datas/bosses/Warden"},
        {"TriggerOnAnUnseenLayer",
         [](const ContentCopy& c) {
             // This fault has two halves: the checkpoint goes to layer 9 here, and the physics
             // set-up at the end of the row switches off collisions between layers 6 and 9.
             c.Edit(kWorld01, [](json& w) { Checkpoint01(w)["layer"] = 9; });
         },
         "\"CheckPoint 01\"/components/0 BoxCollider: trigger on layer 9, which the player's layer "
         "6 does not collide with",
         [](engine::PhysicsWorld& physics) { physics.SetLayerCollision(6, 9, false); }},
        {"HazardWithNoWayPast",
         [](const ContentCopy& c) {
             // The sheet covers x from -6 to 6, z from 4.5 to 7.5 and heights 0 to 0.4. It is
             // appended as the last root object, so the indices of the others do not change.
             c.Edit(kWorld01, [](json& w) {
                 w["objects"].push_back(
                     {{"name", "Lava Sheet"},
                      {"position", {0.0, 0.2, 6.0}},
                      {"components",
                       {{{"type", "BoxCollider"}, {"size", {12.0, 0.4, 3.0}}, {"isTrigger", true}},
                        {{"type", "TrapGroundPZ"}}}}});
             });
         },
         "\"Lava Sheet\"/components/0 BoxCollider: hazard across the whole course with no way "
         "past"},
        // Sizes, speeds and view angles the engine refuses are the loader's field errors.
        {"NegativeBotSpeed",
         [](const ContentCopy& c) { SetField(c, kJumperBot, "NavAgent", "speed", -5.0); },
         "content/bots/JumperBot.json: /template \"Jumper Bot\"/components/1 NavAgent/speed: "
         "refused: the value is negative"},
        {"NegativeBoostSpeed",
         [](const ContentCopy& c) {
             SetField(c, kJumperBot, "AgentController", "maxBoostSpeed", -8.0);
         },
         "components/2 AgentController/maxBoostSpeed: refused: the value is negative"},
        {"NegativeWalkRadius",
         [](const ContentCopy& c) {
             // `SetField` changes only the first component of the type, which is why the finding
             // names "Idle Bot 1" and no other bot.
             SetField(c, kWorld02, "NavmeshAgentControllerPZ", "walkRadius", -3.0);
         },
         "content/scenes/World 02.json: /objects/11 \"Idle Bots\"/children/0 \"Idle Bot 1\"/"
         "components/1 NavmeshAgentControllerPZ/walkRadius: refused: the value is negative"},
        {"NegativeGuardSpeed",
         [](const ContentCopy& c) { SetField(c, kWorld01, "PoliceBotPZ", "chaseSpeed", -4.0); },
         "PoliceBotPZ/chaseSpeed: refused: the value is negative"},
        {"CameraViewAngleOutOfRange",
         [](const ContentCopy& c) {
             SetField(c, kPlayer, "VirtualCameraControllerPZ", "maxFOV", 200.0);
         },
         "content/characters/Player.json: /template \"Player\"/children/1 \"CameraRig\"/"
         "components/1 VirtualCameraControllerPZ/maxFOV: refused: the value is not within "
         "1..179 degrees"},
    };
    return faults;
}

class PlantedFaultTest : public ::testing::TestWithParam<PlantedFault> {};

TEST_P(PlantedFaultTest, IsFound) {
    const PlantedFault& fault = GetParam();
    ContentCopy content;
    // The fault must be on disk before `LintContent` runs, since the validator is given only the
    // folder, not the documents.
    fault.plant(content);
    LintOptions options;
    options.contentDir = content.root;
    options.checkFinish = fault.checkFinish;
    options.setUpPhysics = fault.setUpPhysics;
    const std::vector<std::string> lines = Lines(LintContent(options));
    // One matching line is enough. A plant may cause further findings, and those do not fail the
    // case.
    bool found = false;
    for (const std::string& line : lines)
        found = found || line.find(fault.expected) != std::string::npos;
    EXPECT_TRUE(found) << "expected a finding with: " << fault.expected << "\ngot:\n"
                       << Joined(lines);
}

// The name function replaces googletest's running numbers, so a case is called for example
// Content/PlantedFaultTest.IsFound/MissingSound and can be picked by a filter.
INSTANTIATE_TEST_SUITE_P(Content, PlantedFaultTest, ::testing::ValuesIn(Faults()),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped content has no fault but World 02's missing end.
TEST(LintContent, TheShippedContentIsClean) {
    ContentCopy content;
    LintOptions options;
    options.contentDir = content.root;
    const std::vector<std::string> lines = Lines(LintContent(options));
    // The planted cases lean on this one: as the untouched copy gives no findings, a finding there
    // comes from the plant.
    EXPECT_TRUE(lines.empty()) << Joined(lines);
}

// A bot's negative radius and acceleration are reported and go no further: no assert of the
// agent's setters fires while the validator builds the bot, and the bot runs on with the
// defaults.
TEST(LintContent, ABadAgentValueIsReportedAndTheBotKeepsTheDefault) {
    ContentCopy content;
    SetField(content, kJumperBot, "NavAgent", "radius", -0.35);
    SetField(content, kJumperBot, "AgentController", "baseAcceleration", -20.0);
    // Created before the validator runs and alive to the end of the test, so the count checked
    // last covers both the validator's run and the bot built below.
    engine::AssertCapture asserts;
    LintOptions options;
    options.contentDir = content.root;
    const std::string lines = Joined(Lines(LintContent(options)));
    EXPECT_NE(lines.find("NavAgent/radius: refused: the value is negative"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("AgentController/baseAcceleration: refused: the value is negative"),
              std::string::npos)
        << lines;

    // The second half loads the same spoiled file without the validator, to see what the bot ends
    // up with.
    engine::TypeRegistry registry;
    app::RegisterAllTypes(registry);
    engine::Resources resources(content.root, registry);
    engine::MemorySettings settings;
    // Declared after `resources` and `settings`, which it is given by pointer, so that it is
    // destroyed before them.
    engine::Engine engine;  // set up as the validator and the game build a bot
    engine.Provide<engine::Resources>(&resources);
    engine.Provide<engine::SettingsStore>(&settings);
    engine.AddSubsystem<engine::PhysicsWorld>();
    engine.AddSubsystem<engine::NavWorld>();
    engine.AddSubsystem<engine::tween::TweenManager>(engine);
    auto bot = resources.LoadTemplate("bots/JumperBot");
    ASSERT_NE(bot, nullptr);
    engine::GameObject* made = resources.Instantiate(engine, *bot);
    ASSERT_NE(made, nullptr);
    const engine::NavAgent& agent = *made->GetComponent<engine::NavAgent>();
    // The expected radius is read from a fresh NavAgent, so the test follows the default when it
    // changes.
    EXPECT_FLOAT_EQ(agent.Radius(), engine::NavAgent().Radius());
    // The refused field belongs to the controller, so the agent must show the controller's default
    // acceleration and not its own.
    EXPECT_FLOAT_EQ(agent.Acceleration(), parkour::AgentController().baseAcceleration);
    EXPECT_FLOAT_EQ(agent.Speed(), 5.f) << "the fields beside the bad ones are taken";
    EXPECT_EQ(asserts.Count(), 0) << asserts.LastMessage();
}

// The name holds " > " itself: a separator inside quotes must not split the path. An index such as
// [0] becomes a step of its own, and the type loses its brackets.
TEST(LintContent, LoaderPathsBecomePointers) {
    EXPECT_EQ(LoaderPathToPointer("objects[0] \"Data > Loader\" > components[1] (DataLoader) > "
                                  "SceneToLoad"),
              "/objects/0 \"Data > Loader\"/components/1 DataLoader/SceneToLoad");
}

// ---- The command ------------------------------------------------------------------------

struct LintRun {
    // Stays -1 unless the command exited normally, a value that matches none of the codes expected
    // below.
    int exitCode = -1;
    std::string out;
};

LintRun RunLint(const fs::path& folder, const std::string& arguments) {
    const fs::path output = folder / "lint-output.txt";
    // Errors go into the same file as the output, so `out` holds both. `arguments` is pasted in as
    // it stands: callers put the quotes around their own paths.
    const std::string command = std::string("'") + PARKOUR_LINT_BINARY + "' " + arguments + " > '" +
                                output.string() + "' 2>&1";
    // `system` waits for the command, so the file is complete when it is read. It returns a wait
    // status, not the exit code (on Linux an exit with 1 gives 256), hence the macros below.
    const int status = std::system(command.c_str());
    std::ifstream in(output);
    std::stringstream text;
    // An empty file sets the fail bit on `text`, but its string stays "", which is what the clean
    // run expects.
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(LintCommand, ExitsOneWithOneLinePerFinding) {
    ContentCopy content;
    content.Edit(kWorld01, [](json& w) {
        json& components = Checkpoint01(w)["components"];
        components.erase(components.begin());
    });
    // The same fault goes into a second scene, so a validator that stopped at its first finding
    // would fail here.
    content.Edit(kWorld02, [](json& w) {
        json& components = Checkpoint01(w)["components"];
        components.erase(components.begin());
    });
    // The output file is written beside the content folder, not in it, so it is no part of what is
    // checked.
    const LintRun run = RunLint(content.folder.Path(), "--content '" + content.root.string() + "'");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    // The command starts its lines with the folder it was given, where `Lines` uses "content". The
    // closing newline in the text checks that the finding ends its line.
    EXPECT_NE(run.out.find(content.root.string() +
                           "/scenes/World 01.json: /objects/0 \"Course\"/children/0 \"CheckPoint "
                           "01\"/components/0 CheckPointPZ: no trigger collider\n"),
              std::string::npos)
        << run.out;
    // A second world's missing trigger is found in the same run.
    EXPECT_NE(run.out.find("/scenes/World 02.json: /objects/0 \"Course\"/children/0 \"CheckPoint "
                           "01\"/components/0 CheckPointPZ: no trigger collider"),
              std::string::npos)
        << run.out;
}

TEST(LintCommand, ExitsZeroOnCleanContent) {
    ContentCopy content;
    const LintRun run = RunLint(content.folder.Path(), "--content '" + content.root.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // Also proves that nothing was written to the error stream, since both streams are captured.
    EXPECT_EQ(run.out, "");
}

TEST(LintCommand, ExitsTwoOnAUsageError) {
    CaseFolder folder;
    // Three ways to get it wrong: an unknown option, an option without its value and a folder that
    // does not exist. Code 2 keeps these apart from 1, which means that the content has findings.
    EXPECT_EQ(RunLint(folder.Path(), "--colour").exitCode, 2);
    EXPECT_EQ(RunLint(folder.Path(), "--content").exitCode, 2);
    EXPECT_EQ(
        RunLint(folder.Path(), "--content '" + (folder.Path() / "none").string() + "'").exitCode,
        2);
}

}  // namespace
}  // namespace parkour::lint
