/*
 * Checks a folder of game content by loading it with the game's own types and reports what is
 * wrong as a list of findings. LintContent first lists and parses the JSON files, then loads the
 * data assets, and last builds each template and each scene in an engine of its own, where
 * SceneChecks questions the live objects. SiteMap leads from a live object back to its place in
 * the JSON, so that a finding can name it. The loader's errors are caught from the log and put
 * ahead of the checks' findings. Data assets must come before scenes, because the world assets
 * decide which scenes get the course checks.
 */
#include "content_lint.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <typeindex>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "bots/parkour_area.h"
#include "data/base_data.h"
#include "data/skin_data.h"
#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "engine/type_registry.h"
#include "guards/boss.h"
#include "items/items.h"
#include "mechanics/interactables.h"
#include "mechanics/traps.h"
#include "player/interactable_object.h"
#include "player/player_triggers.h"
#include "register_types.h"
#include "rooms/checkpoint.h"
#include "rooms/world_data.h"

namespace parkour::lint {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A world's end: the gate to the next world, or the finish line the team is adding.
const std::set<std::string> kWorldEndTypes = {"WorldGatePZ", "FinishLinePZ"};
// Fields that name a picture (a PNG under the content folder, named without ".png").
const std::set<std::string> kPictureFields = {"sprite",        "Avatar",   "ActiveSprite",
                                              "DisableSprite", "normalBG", "useBG"};
// The template whose root layer is the player's.
constexpr const char* kPlayerTemplate = "characters/Player";
// How far a point may lie from the walkable mesh and still count as on it, metres.
constexpr float kOnMeshDistance = 1.f;
// How far beside a hazard the floor is looked for, metres.
constexpr float kBesideReach = 2.f;
// Run once a scene is loaded and again once its passages are opened, so that the navigation mesh
// is built before it is asked.
constexpr int kSettleFrames = 3;

// ---- Files ------------------------------------------------------------------------------

enum class FileKind { Scene, Template, Data, Other };

// The parsed document is kept for the whole run: site maps hold pointers into it, and the table of
// worlds points at the ContentFile itself. The list must not grow or be reordered once the checks
// begin.
struct ContentFile {
    std::string relative;  // "scenes/World 01.json"
    std::string resource;  // "scenes/World 01"
    FileKind kind = FileKind::Other;
    json document;
};

// A file that does not parse to an object is reported here and left out, so later passes can look
// up keys without testing for one. An error while walking the folder ends the walk without
// throwing, and the files found so far are kept.
std::vector<ContentFile> ListContentFiles(const fs::path& root, std::vector<Finding>& findings) {
    std::vector<ContentFile> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        ContentFile file;
        file.relative = it->path().lexically_relative(root).generic_string();
        // Drops the five characters of ".json": the 20 of "scenes/World 01.json" become the 15 of
        // "scenes/World 01".
        file.resource = file.relative.substr(0, file.relative.size() - 5);
        std::ifstream in(it->path(), std::ios::binary);
        // The false turns exceptions off; bad JSON comes back as a discarded value, which the next
        // test catches.
        file.document = json::parse(in, nullptr, false);
        if (file.document.is_discarded() || !file.document.is_object()) {
            findings.push_back({file.relative, "", "not a JSON object"});
            continue;
        }
        // The first key that matches decides, so a file with both "objects" and "type" is a scene.
        // Files with none of the three keys stay Other and still have their pictures checked.
        if (file.document.contains("objects"))
            file.kind = FileKind::Scene;
        else if (file.document.contains("template"))
            file.kind = FileKind::Template;
        else if (file.document.contains("type"))
            file.kind = FileKind::Data;
        files.push_back(std::move(file));
    }
    // Directory order is unspecified. Sorting fixes the order of the findings and also which of
    // two files sharing a key counts as its first owner.
    std::sort(files.begin(), files.end(),
              [](const ContentFile& a, const ContentFile& b) { return a.relative < b.relative; });
    return files;
}

// ---- The loader's own reports -----------------------------------------------------------

// The end of the field path in a loader line: the first ": " outside quotes.
std::size_t PathEnd(const std::string& text) {
    // Object names may hold ": " themselves. In "A: B" > x: bad, with the name in quotes, the
    // colon at index 2 is passed over and the one at index 10 is returned.
    bool quoted = false;
    // Stops one short of the end because each step also reads the next character; written as i + 1
    // so that an empty text cannot wrap below zero.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (!quoted && text[i] == ':' && text[i + 1] == ' ') return i;
    }
    return std::string::npos;
}

// A field path has no spaces outside quotes but its " > " separators and "(Type)" parts.
bool LooksLikePath(const std::string& text) {
    // Needed because a message can contain ": " as well. In "no such type: x" the part before the
    // colon fails at its first space, so the whole text stays a message.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (quoted || text[i] != ' ') continue;
        // A separator has two spaces, and each must be recognised: the one before the ">" by
        // looking ahead from i, the one after it by looking from i - 2.
        const bool separator =
            text.compare(i, 3, " > ") == 0 || (i >= 2 && text.compare(i - 2, 3, " > ") == 0);
        // Lets through the space in front of a quoted name or a bracketed type.
        const bool beforeName = i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '(');
        if (!separator && !beforeName) return false;
    }
    return !text.empty();
}

// "content error: <file>: [<path>: ]<message>" as a finding.
bool FindingFromLoaderLine(const std::string& line, Finding& out) {
    static const std::string kPrefix = "content error: ";
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test for the prefix. Other log lines return false and leave the finding untouched.
    if (line.rfind(kPrefix, 0) != 0) return false;
    std::string rest = line.substr(kPrefix.size());
    // The match is seven characters, of which the file name keeps five. For "scenes/A.json: bad"
    // it is found at 8, the file is the first 13 characters and the rest starts at 15.
    const std::size_t fileEnd = rest.find(".json: ");
    if (fileEnd == std::string::npos) {
        // A loader error that names no JSON file is still a finding, with its whole text as the
        // message.
        out = {"", "", rest};
        return true;
    }
    out.file = rest.substr(0, fileEnd + 5);
    rest = rest.substr(fileEnd + 7);
    const std::size_t pathEnd = PathEnd(rest);
    if (pathEnd != std::string::npos && LooksLikePath(rest.substr(0, pathEnd))) {
        out.path = LoaderPathToPointer(rest.substr(0, pathEnd));
        out.message = rest.substr(pathEnd + 2);
    } else {
        out.message = rest;
    }
    return true;
}

// ---- Where a live object was authored ---------------------------------------------------

struct Site {
    std::string path;                   // "/objects/0 \"Course\"/children/1 \"CheckPoint 02\""
    const json* description = nullptr;  // null for objects inside a template instance
};

// Pairs live objects with the JSON they were made from, keyed by address. It is filled once by
// MapScene and then only read, so an object made later has no entry and is named by its quoted
// name alone. Both the scene and the document must outlive it.
class SiteMap {
public:
    explicit SiteMap(const engine::TypeRegistry& registry) : registry_(registry) {}

    void MapScene(const std::vector<engine::GameObject*>& roots, const json& objects) {
        MapList(roots, &objects, "", "objects");
    }

    std::string ObjectPath(const engine::GameObject& object) const {
        auto found = sites_.find(&object);
        return found == sites_.end() ? "\"" + object.Name() + "\"" : found->second.path;
    }

    std::string ComponentPath(const engine::Component& component) const {
        // typeid on a reference to a polymorphic object gives the type of the real component, not
        // of the base class.
        const std::string type = registry_.NameOf(typeid(component));
        const engine::GameObject& object = component.GetGameObject();
        auto found = sites_.find(&object);
        const std::string base = ObjectPath(object);
        // Without authored JSON there is no index to give, so the path ends in the type name. This
        // covers objects inside template instances as well as those made at run time.
        if (found == sites_.end() || !found->second.description) return base + "/" + type;
        // With no "components" key this is an empty array, the loop below finds nothing and the
        // path ends in the type name.
        const json& components = found->second.description->value("components", json::array());
        // The k-th live component of a type is the k-th authored one of that type.
        int before = 0;
        for (const auto& other : object.Components()) {
            if (other.get() == &component) break;
            if (registry_.NameOf(typeid(*other)) == type) ++before;
        }
        for (std::size_t i = 0; i < components.size(); ++i) {
            // The count goes down only on entries of the right type, since the first test cuts the
            // second off. With one earlier component of type A and the authored list A, B, A,
            // entry 0 uses up the count, entry 1 is passed over and entry 2 is the answer.
            if (components[i].value("type", "") != type || before-- > 0) continue;
            return base + "/components/" + std::to_string(i) + " " + type;
        }
        return base + "/" + type;
    }

private:
    // Matches one list of siblings by name and then goes down into each one's children. The cursor
    // moves only forward, and only on a match: two siblings both called "Coin" get entries 0 and 1
    // rather than both 0, and an object without an entry does not use one up.
    void MapList(const std::vector<engine::GameObject*>& live, const json* authored,
                 const std::string& base, const char* key) {
        std::size_t cursor = 0;
        for (engine::GameObject* object : live) {
            const json* description = nullptr;
            std::string path;
            // Authored objects come in file order; objects made at run time have none.
            for (std::size_t i = cursor; authored && authored->is_array() && i < authored->size();
                 ++i) {
                const json& candidate = (*authored)[i];
                if (candidate.is_object() && candidate.value("name", "") == object->Name()) {
                    description = &candidate;
                    path =
                        base + "/" + key + "/" + std::to_string(i) + " \"" + object->Name() + "\"";
                    cursor = i + 1;
                    break;
                }
            }
            // An object with no entry is placed under its parent's path by name, without an index.
            if (!description) path = base + "/\"" + object->Name() + "\"";
            // What an instance contains is authored in the template's file, so indices into this
            // scene's JSON would mislead. The instance keeps its own path, but its description is
            // dropped and its children are mapped by name only.
            const bool instance = description && description->contains("template");
            sites_[object] = {path, instance ? nullptr : description};
            const json* children = description && !instance && description->contains("children")
                                       ? &(*description)["children"]
                                       : nullptr;
            // Runs even when there are no authored children, so that objects deeper down still get
            // a path through their parents.
            MapList(ChildrenOf(*object), children, path, "children");
        }
    }

    static std::vector<engine::GameObject*> ChildrenOf(const engine::GameObject& object) {
        std::vector<engine::GameObject*> children;
        const engine::Transform& transform = object.GetTransform();
        for (int i = 0; i < transform.ChildCount(); ++i)
            children.push_back(&transform.GetChild(i)->GetGameObject());
        return children;
    }

    const engine::TypeRegistry& registry_;
    std::map<const engine::GameObject*, Site> sites_;
};

// ---- One loaded scene -------------------------------------------------------------------

// A scene built in an engine of its own, with the services the course's components use.
struct LoadedScene {
    // Declared before the engine, which is given its address: members are destroyed in reverse
    // order, so the engine goes first and the settings are still there while it does.
    engine::MemorySettings settings;
    mutable engine::Engine engine;  // looking scenes up does not change them
    engine::NavWorld* nav = nullptr;
    engine::PhysicsWorld* physics = nullptr;

    // The order matters: services, the scene source and the subsystems must be in place before
    // LoadScene, because components may look for them as they start. The caller's physics set-up
    // also comes first, so the scene meets the layer rules it is later checked against.
    LoadedScene(engine::Resources& resources, engine::ContentSceneSource& source,
                const LintOptions& options, const std::string& name)
        : name_(name) {
        engine.Provide<engine::Resources>(&resources);
        engine.Provide<engine::SettingsStore>(&settings);
        engine.Scenes().SetSource(&source);
        physics = &engine.AddSubsystem<engine::PhysicsWorld>();
        if (options.setUpPhysics) options.setUpPhysics(*physics);
        nav = &engine.AddSubsystem<engine::NavWorld>();
        nav->SetDeterministic(true);
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
        engine.Scenes().LoadScene(name);
        engine.RunFrames(kSettleFrames);
    }

    /// The scene's own objects (not those of scenes its components load), inactive included.
    std::vector<engine::GameObject*> Objects() const {
        // A scene that cannot be found gives an empty list. Loops over its objects then report
        // nothing, while a question such as HasWorldEnd is answered with no.
        std::vector<engine::GameObject*> objects;
        engine::Scene* scene = engine.Scenes().GetSceneByName(name_);
        if (!scene) return objects;
        for (engine::GameObject* root : scene->RootObjects()) Collect(*root, objects);
        return objects;
    }

    // Walks the scene afresh on each call, so objects added by frames run in between are seen. The
    // pointers are good only while this scene lives.
    template <class T>
    std::vector<T*> All() const {
        std::vector<T*> found;
        for (engine::GameObject* object : Objects())
            for (T* component : object->GetComponents<T>()) found.push_back(component);
        return found;
    }

    engine::Scene* Scene() const { return engine.Scenes().GetSceneByName(name_); }

private:
    // Depth first, each parent before its children. Activity is not tested, which is how inactive
    // objects come to be included.
    static void Collect(engine::GameObject& object, std::vector<engine::GameObject*>& out) {
        out.push_back(&object);
        const engine::Transform& transform = object.GetTransform();
        for (int i = 0; i < transform.ChildCount(); ++i)
            Collect(transform.GetChild(i)->GetGameObject(), out);
    }

    std::string name_;
};

// Collects what the stored keys of every scene and data asset are, to find those shared.
class StoredKeys {
public:
    // The first to claim a key stays its owner. If A, B and C claim the same one, there are two
    // findings, on B and on C, and both name A.
    void Claim(const std::string& key, const std::string& file, const std::string& path,
               const std::string& what, std::vector<Finding>& findings) {
        // try_emplace leaves an existing entry alone and returns it, which gives the message its
        // other party without a second lookup.
        auto [found, fresh] = owners_.try_emplace(key, Owner{file, path});
        if (fresh) return;
        findings.push_back({file, path,
                            what + " shares the stored key \"" + key + "\" with " +
                                found->second.file +
                                (found->second.path.empty() ? "" : " " + found->second.path)});
    }

private:
    struct Owner {
        std::string file;
        std::string path;
    };
    std::map<std::string, Owner> owners_;
};

// Holds references to the file, the scene, the registry and the findings, so all four must outlive
// it. CheckRoute changes the scene by opening its doors and gates and does not shut them again:
// checks that need the course as authored belong before it, and those after it see the opened
// course.
class SceneChecks {
public:
    SceneChecks(const ContentFile& file, LoadedScene& scene, const engine::TypeRegistry& registry,
                int playerLayer, std::vector<Finding>& findings)
        : file_(file),
          scene_(scene),
          registry_(registry),
          sites_(registry),
          playerLayer_(playerLayer),
          findings_(findings) {
        // The "objects" key must exist, since a const document cannot add it; files of kind Scene
        // have it. The sites are mapped after the settling frames, so objects made during those
        // frames are named without an index.
        if (engine::Scene* own = scene.Scene())
            sites_.MapScene(own->RootObjects(), file.document["objects"]);
    }

    void Report(const engine::Component& component, const std::string& message) {
        findings_.push_back({file_.relative, sites_.ComponentPath(component), message});
    }
    void ReportScene(const std::string& message) {
        findings_.push_back({file_.relative, "", message});
    }
    const SiteMap& Sites() const { return sites_; }

    // A checkpoint can give up to two findings, one for its trigger and one for its start point.
    // The mesh is asked only when there is a start point to ask about.
    void CheckCheckpoints() {
        for (CheckPointPZ* checkpoint : scene_.All<CheckPointPZ>()) {
            if (!HasTrigger(checkpoint->GetGameObject()))
                Report(*checkpoint, "no trigger collider");
            if (!checkpoint->StartPoint) {
                Report(*checkpoint, "no start point");
            } else if (!OnMesh(checkpoint->StartPoint->Position())) {
                Report(*checkpoint, "start point \"" +
                                        checkpoint->StartPoint->GetGameObject().Name() +
                                        "\" is not on the navigation mesh");
            }
        }
    }

    // Only triggers with a listener on the same object are looked at: a trigger nobody hears may
    // sit on any layer.
    void CheckTriggerLayers() {
        for (engine::Collider* collider : scene_.All<engine::Collider>()) {
            const engine::GameObject& object = collider->GetGameObject();
            if (!collider->IsTrigger() || !ListensToPlayer(object)) continue;
            if (scene_.physics->LayersCollide(playerLayer_, object.Layer())) continue;
            Report(*collider,
                   "trigger on layer " + std::to_string(object.Layer()) +
                       ", which the player's layer " + std::to_string(playerLayer_) +
                       " does not collide with: the player's trigger manager never sees it");
        }
    }

    void CheckLinks() {
        for (const auto& link : scene_.nav->UnattachedLinks())
            if (link) Report(*link, "off-mesh link is not attached at both ends");
    }

    // The bots' route: every point on the mesh, every next group reachable from its group,
    // with every door and gate open. Shut, they are cut out of the bots' navigation and the
    // bots wait at them; the route must go on once the player has opened them.
    void CheckRoute() {
        // Must come before any question to the mesh, or each closed door would be reported as a
        // break in the route.
        OpenPassages();
        for (AreaPointGroup* group : scene_.All<AreaPointGroup>()) {
            // Empty entries in the list are passed over, but the number in the message is still
            // the index in the authored list.
            for (std::size_t i = 0; i < group->Points.size(); ++i) {
                const engine::Transform* point = group->Points[i].Get();
                if (point && !OnMesh(point->Position()))
                    Report(*group, "point " + std::to_string(i) + " \"" +
                                       point->GetGameObject().Name() +
                                       "\" is not on the navigation mesh");
            }
            // One point stands for the whole group on each side, so this asks whether the groups
            // connect, not whether each point can be reached from each other point.
            const engine::Transform* from = FirstPoint(*group);
            for (const auto& next : group->NextGroups) {
                const engine::Transform* to = next ? FirstPoint(*next) : nullptr;
                if (!from || !to || Reachable(from->Position(), to->Position())) continue;
                // Placed on the group that cannot be reached, with the group it should be reached
                // from in the text; a group with two such predecessors gets two findings.
                Report(*next, "not reachable on the navigation mesh from point group \"" +
                                  group->Name() + "\"");
            }
        }
    }

    // Everything is switched first and the frames are run once at the end, so one wait serves all
    // doors and buttons.
    void OpenPassages() {
        for (DoorPZ* door : scene_.All<DoorPZ>()) door->Init(true);
        for (MapButtonPZ* button : scene_.All<MapButtonPZ>()) button->SetState(true);
        // Obstacles carve once they rest: a frame to move, one to be seen resting, the build.
        scene_.engine.RunFrames(kSettleFrames);
    }

    // Goes by registered type name, so a name in the set that no component carries does no harm.
    bool HasWorldEnd() const {
        for (engine::GameObject* object : scene_.Objects())
            for (const auto& component : object->Components())
                if (kWorldEndTypes.count(registry_.NameOf(typeid(*component)))) return true;
        return false;
    }

    // A hazard that fills the course's width needs a jump (an off-mesh link) or a bridge (a
    // solid collider over it); one with walkable floor beside it can be run round.
    void CheckHazards() {
        // Any one way past is enough, and the search stops at the first one found. Solid colliders
        // on a trap object are not judged, only its triggers.
        for (engine::Collider* collider : scene_.All<engine::Collider>()) {
            const engine::GameObject& object = collider->GetGameObject();
            if (!collider->IsTrigger() || !IsHazard(object)) continue;
            const engine::Bounds box = collider->WorldBounds();
            if (FloorBeside(box) || LinkOver(box) || BridgeOver(box, *collider)) continue;
            Report(*collider,
                   "hazard across the whole course with no way past (no floor beside it, "
                   "no off-mesh link over it, no bridge)");
        }
    }

    /// Checkpoints' own keys, and the data keys that scene objects use (two users of one
    /// boss's or one interactable's data share its stored record).
    void ClaimKeys(StoredKeys& keys) {
        // The keys collected by the caller span all scenes, so the same checkpoint key in two
        // scenes is found as well as one used twice in the same scene.
        for (CheckPointPZ* checkpoint : scene_.All<CheckPointPZ>())
            keys.Claim(checkpoint->DoneKey(), file_.relative, sites_.ComponentPath(*checkpoint),
                       "checkpoint", findings_);
        for (BossPZ* boss : scene_.All<BossPZ>())
            if (boss->data)
                keys.Claim(boss->data->DefeatedKey(), file_.relative, sites_.ComponentPath(*boss),
                           "boss", findings_);
        for (InteractableObjectPZ* button : scene_.All<InteractableObjectPZ>())
            if (button->data)
                keys.Claim(button->data->InteractedKey(), file_.relative,
                           sites_.ComponentPath(*button), "interactable object", findings_);
    }

private:
    static bool HasTrigger(const engine::GameObject& object) {
        for (engine::Collider* collider : object.GetComponents<engine::Collider>())
            if (collider->IsTrigger()) return true;
        return false;
    }

    // Whether something on the object hears of the player through its trigger.
    bool ListensToPlayer(const engine::GameObject& object) const {
        // The casts also reach interfaces that stand beside Component in a class, not just classes
        // derived from it. World ends are told by registered name instead. One listener on the
        // object is enough.
        for (const auto& component : object.Components()) {
            engine::Component* c = component.get();
            if (dynamic_cast<CheckPointPZ*>(c) || dynamic_cast<PlayerTriggerPZ*>(c) ||
                dynamic_cast<IPlayerEnterTriggerPZ*>(c) || dynamic_cast<IPlayerStayTriggerPZ*>(c) ||
                dynamic_cast<IPlayerExitTriggerPZ*>(c) || dynamic_cast<IGroundObjectPZ*>(c) ||
                dynamic_cast<InteractableObjectPZ*>(c) ||
                kWorldEndTypes.count(registry_.NameOf(typeid(*c))))
                return true;
        }
        return false;
    }

    // Looks at the collider's own object only; a trap component on a parent does not make the
    // child's trigger a hazard.
    static bool IsHazard(const engine::GameObject& object) {
        return object.GetComponent<TrapPZ>() || object.GetComponent<TrapGroundPZ>();
    }

    bool OnMesh(const glm::vec3& point) const {
        engine::NavHit hit;
        return scene_.nav->SamplePosition(point, kOnMeshDistance, hit);
    }

    // Never null: a group with no usable point is represented by its own position.
    static const engine::Transform* FirstPoint(const AreaPointGroup& group) {
        for (const auto& point : group.Points)
            if (point) return point.Get();
        return &group.GetTransform();
    }

    // Both ends may be moved onto the mesh by up to 1 m, so the path's last corner need not be the
    // target itself. It may lie up to 1.5 m away, the same metre plus half a metre of slack. The
    // corners are tested for being empty before the last one is read.
    bool Reachable(const glm::vec3& from, const glm::vec3& to) const {
        const engine::NavPath path = scene_.nav->CalculatePath(from, to, kOnMeshDistance);
        return path.status == engine::NavStatus::Complete && !path.corners.empty() &&
               glm::distance(path.corners.back(), to) <= kOnMeshDistance + 0.5f;
    }

    // Walkable floor just outside the hazard across the course (x), at its height.
    bool FloorBeside(const engine::Bounds& box) const {
        const glm::vec3 centre = box.Center();
        // The vertical search grows with the hazard's height, because the samples are taken at the
        // middle of the box and the floor lies lower the taller it is.
        const float reach = box.Extents().y + 0.5f;
        // Tries 0.5, 1, 1.5 and 2 m out on both sides, eight samples at most, all at the hazard's
        // middle in z.
        for (float step = 0.5f; step <= kBesideReach; step += 0.5f) {
            for (float side : {box.min.x - step, box.max.x + step}) {
                engine::NavHit hit;
                if (!scene_.nav->SamplePosition({side, centre.y, centre.z}, reach, hit)) continue;
                // A sample may snap back to mesh within the hazard's own width, which is no way
                // round. For a box from x = -2 to 2, a hit at 2.05 is refused and one at 2.3 is
                // accepted.
                if (hit.position.x < box.min.x - 0.1f || hit.position.x > box.max.x + 0.1f)
                    return true;
            }
        }
        return false;
    }

    // An off-mesh link that starts before the hazard and lands beyond it, across its width.
    bool LinkOver(const engine::Bounds& box) const {
        for (engine::NavLink* link : scene_.All<engine::NavLink>()) {
            const glm::vec3 a = link->WorldStart(), b = link->WorldEnd();
            // Sorting the two ends makes the link's direction irrelevant. For a hazard from z = 10
            // to 14, a link between 9 and 15 passes it, and one between 11 and 15 does not.
            const float lo = std::min(a.z, b.z), hi = std::max(a.z, b.z);
            const bool across = lo <= box.min.z && hi >= box.max.z;
            // Sideways, only the start of the link is compared with the hazard's width.
            const bool within = a.x >= box.min.x && a.x <= box.max.x;
            if (across && within) return true;
        }
        return false;
    }

    // A solid collider over the hazard, no higher than a jump above it.
    bool BridgeOver(const engine::Bounds& box, const engine::Collider& hazard) const {
        constexpr float kJumpHeight = 2.5f;
        for (engine::Collider* other : scene_.All<engine::Collider>()) {
            // Leaves out the hazard itself, other triggers, which hold nobody up, and colliders
            // that are not in the physics world.
            if (other == &hazard || other->IsTrigger() || !other->InWorld()) continue;
            const engine::Bounds solid = other->WorldBounds();
            // Across the course any overlap will do, but along it the solid must span the hazard
            // from edge to edge, or the runner would step off into it.
            const bool over = solid.min.x < box.max.x && solid.max.x > box.min.x &&
                              solid.min.z <= box.min.z && solid.max.z >= box.max.z;
            // The solid's top is what counts: from the hazard's bottom up to 2.5 m above its top.
            const bool height = solid.max.y >= box.min.y && solid.max.y <= box.max.y + kJumpHeight;
            // Over a hazard 10 m wide, a plank of 2 m is a bridge; a slab of 10 m or more is taken
            // for the course's floor.
            const bool narrow = solid.Size().x < box.Size().x;  // a floor under all is no bridge
            if (over && height && narrow) return true;
        }
        return false;
    }

    const ContentFile& file_;
    LoadedScene& scene_;
    const engine::TypeRegistry& registry_;
    SiteMap sites_;
    int playerLayer_;
    std::vector<Finding>& findings_;
};

// ---- Data assets ------------------------------------------------------------------------

// Every key the game stores for a data asset, by the asset's own rules.
std::vector<std::string> KeysOf(const engine::Asset& asset) {
    // Separate tests rather than a chain of else: an asset that is of several of these types adds
    // the keys of each. An asset of none of them gives an empty list and claims nothing.
    std::vector<std::string> keys;
    if (const auto* locked = dynamic_cast<const WLExtension::LockedFeatureData*>(&asset)) {
        keys.push_back(locked->UnlockedKey());
        keys.push_back(locked->OwnedKey());
    }
    if (const auto* skin = dynamic_cast<const SkinDataPZ*>(&asset))
        keys.push_back(skin->ProgressKey());
    if (const auto* item = dynamic_cast<const ItemDataPZ*>(&asset))
        keys.push_back(item->QuantityKey());
    if (const auto* interact = dynamic_cast<const InteractDataPZ*>(&asset))
        keys.push_back(interact->InteractedKey());
    if (const auto* boss = dynamic_cast<const BossDataPZ*>(&asset))
        keys.push_back(boss->DefeatedKey());
    return keys;
}

// Walks the whole document, building the path on the way down, so a picture field is found at any
// depth. Plain values end the walk.
void CheckPictures(const json& value, const std::string& path, const ContentFile& file,
                   const fs::path& root, std::vector<Finding>& findings) {
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            CheckPictures(value[i], path + "/" + std::to_string(i), file, root, findings);
        return;
    }
    if (!value.is_object()) return;
    for (const auto& [key, field] : value.items()) {
        std::string segment = path + "/" + key;
        if (kPictureFields.count(key) && field.is_string() && !field.get<std::string>().empty()) {
            const std::string picture = field.get<std::string>();
            std::error_code error;
            // A name that breaks the path rules is refused before it is joined to the folder and
            // looked up on disk. With the error code, a failed lookup counts as a missing picture
            // instead of throwing.
            if (!engine::Resources::CheckPath(picture).empty() ||
                !fs::is_regular_file(root / (picture + ".png"), error))
                findings.push_back(
                    {file.relative, segment, "missing picture \"" + picture + ".png\""});
        }
        CheckPictures(field, segment, file, root, findings);
    }
}

// Layer 0 stands in when the template does not load or its root names no layer.
int PlayerLayer(engine::Resources& resources) {
    auto player = resources.LoadTemplate(kPlayerTemplate);
    return player ? player->Root().value("layer", 0) : 0;
}

std::string PointerSegment(const std::string& key, std::size_t index) {
    return "/" + key + "/" + std::to_string(index);
}

// Each room a world lists must close with a checkpoint in the world's scene.
void CheckRooms(const ContentFile& worldFile, const WorldDataPZ& world,
                const std::vector<CheckPointPZ*>& checkpoints, std::vector<Finding>& findings) {
    // Empty references are passed over while the index still counts them, so the path points at
    // the right entry. Whether a checkpoint closes a room is left to the checkpoint's own IsMine.
    for (std::size_t i = 0; i < world.Datas.size(); ++i) {
        const RoomDataPZ* room = world.Datas[i].Get();
        if (!room) continue;
        const bool closed = std::any_of(checkpoints.begin(), checkpoints.end(),
                                        [room](const CheckPointPZ* c) { return c->IsMine(room); });
        if (!closed)
            findings.push_back(
                {worldFile.relative, PointerSegment("Datas", i),
                 "room \"" + room->ID + "\" has no checkpoint in scene \"" + world.Name + "\""});
    }
}

}  // namespace

// Quoted names are copied whole and only the text outside them is translated. With its names
// quoted, "A [1]" > items[2] becomes /"A [1]"/items/2: the brackets in the name stay, and those of
// the index turn into a slash.
std::string LoaderPathToPointer(const std::string& loaderPath) {
    std::string out = "/";
    bool quoted = false;
    for (std::size_t i = 0; i < loaderPath.size(); ++i) {
        const char c = loaderPath[i];
        if (c == '"') quoted = !quoted;
        // On a closing quote the flag is already off, so the quote is tested for as well;
        // otherwise it would fall through to the rules for unquoted text.
        if (quoted || c == '"') {
            out += c;
        } else if (loaderPath.compare(i, 3, " > ") == 0) {
            out += '/';
            // Two here and one from the loop step over the three characters of the separator.
            i += 2;
        } else if (c == '[') {
            out += '/';
        } else if (c == ']' || c == '(' || c == ')') {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// Empty parts are left out with their separators. Root "content", file "scenes/A.json", path
// "/objects/0" and message "no start point" give "content/scenes/A.json: /objects/0: no start
// point".
std::string FormatFinding(const Finding& finding, const std::string& displayRoot) {
    std::string line = finding.file.empty() ? displayRoot : displayRoot + "/" + finding.file;
    if (!finding.path.empty()) line += ": " + finding.path;
    return line + ": " + finding.message;
}

std::vector<Finding> LintContent(const LintOptions& options) {
    std::vector<Finding> findings;
    // Kept apart from the findings so that the loader's reports, which are read from the log only
    // at the end, can still be put in front of them.
    std::vector<Finding> checks;
    engine::TypeRegistry registry;
    app::RegisterAllTypes(registry);
    // Has to exist before anything is loaded. The block that follows ends the resources before the
    // log is read, so whatever was logged up to then is in it.
    engine::LogCapture log;  // the loader's reports become findings; the rest is not ours
    {
        engine::Resources resources(options.contentDir, registry);
        engine::ContentSceneSource source(resources);
        std::vector<ContentFile> files = ListContentFiles(options.contentDir, findings);
        // Two collections on purpose: a boss's key is claimed once by its data asset and again by
        // the scene object that uses it. In a single collection, that ordinary use would be
        // reported as a clash.
        StoredKeys dataKeys;  // the assets' own
        StoredKeys usedKeys;  // those the scenes' checkpoints and objects write
        std::map<std::string, std::pair<const ContentFile*, const WorldDataPZ*>> worlds;
        // The worlds table holds bare pointers into these assets, so they must also live until the
        // last scene is checked.
        std::vector<std::shared_ptr<engine::Asset>> held;  // kept so every path stays cached

        // The first pass covers every file, so the worlds table is complete before any scene is
        // looked up in it.
        for (const ContentFile& file : files) {
            if (file.kind == FileKind::Data) {
                std::shared_ptr<engine::Asset> asset = resources.LoadAsset(file.resource);
                if (!asset) continue;
                for (const std::string& key : KeysOf(*asset))
                    dataKeys.Claim(key, file.relative, "/ID", "data asset", checks);
                // Keyed by the world's Name, which is also the name of its scene file below
                // "scenes/"; the second pass matches the two.
                if (auto* world = dynamic_cast<const WorldDataPZ*>(asset.get()))
                    worlds[world->Name] = {&file, world};
                held.push_back(std::move(asset));
            }
            CheckPictures(file.document, "", file, options.contentDir, checks);
        }
        const int playerLayer = PlayerLayer(resources);

        for (const ContentFile& file : files) {
            // The instance is not examined: building it and running one frame is done for the
            // errors this may log, which become findings at the end. Each template gets a fresh
            // engine, so nothing from one is left over for the next.
            if (file.kind == FileKind::Template) {
                auto made = resources.LoadTemplate(file.resource);
                if (!made) continue;
                engine::MemorySettings settings;
                engine::Engine engine;
                engine.Provide<engine::Resources>(&resources);
                engine.Provide<engine::SettingsStore>(&settings);
                engine.AddSubsystem<engine::PhysicsWorld>();
                engine.AddSubsystem<engine::NavWorld>().SetDeterministic(true);
                engine.AddSubsystem<engine::tween::TweenManager>(engine);
                resources.Instantiate(engine, *made);
                engine.RunFrames(1);
            }
            if (file.kind != FileKind::Scene || file.relative.rfind("scenes/", 0) != 0) continue;
            // Cuts off the seven characters of "scenes/", so that "scenes/World 01" is looked up
            // as "World 01".
            const std::string name = file.resource.substr(7);
            // Lives for one turn of the loop, so one scene at a time is loaded. It is declared
            // before its checks, which refer to it and are therefore destroyed first.
            LoadedScene scene(resources, source, options, name);
            SceneChecks sceneChecks(file, scene, registry, playerLayer, checks);
            // These four read the scene as it was authored and so run before CheckRoute opens the
            // passages.
            sceneChecks.CheckCheckpoints();
            sceneChecks.CheckTriggerLayers();
            sceneChecks.CheckLinks();
            sceneChecks.ClaimKeys(usedKeys);
            // The course checks are for the worlds; test scenes have no course to run.
            auto world = worlds.find(name);
            // The scene has had the general checks by now; without a world asset of its name it is
            // done.
            if (world == worlds.end()) continue;
            sceneChecks.CheckRoute();
            sceneChecks.CheckHazards();
            CheckRooms(*world->second.first, *world->second.second, scene.All<CheckPointPZ>(),
                       checks);
            if (options.checkFinish && !sceneChecks.HasWorldEnd())
                sceneChecks.ReportScene("world \"" + name +
                                        "\" has no end: no world gate (WorldGatePZ) and no "
                                        "finish line (FinishLinePZ)");
            // Struck off once its scene has been checked, so what is left after the loop is the
            // worlds without a scene.
            worlds.erase(world);
        }
        for (const auto& [name, world] : worlds)
            checks.push_back({world.first->relative, "/Name",
                              "world's scene \"scenes/" + name + ".json\" does not exist"});
    }
    // The loader's reports first, once each, then the validator's own checks.
    std::set<std::string> seen;
    // The same file may be loaded more than once, for instance as a template of its own and inside
    // several scenes, and may log the same error each time. The formatted text serves as the key
    // for dropping repeats; only error entries with the loader's prefix get this far.
    for (const engine::LogEntry& entry : log.Snapshot()) {
        Finding finding;
        if (entry.level != engine::LogLevel::Error || !FindingFromLoaderLine(entry.text, finding))
            continue;
        if (seen.insert(FormatFinding(finding, "")).second) findings.push_back(std::move(finding));
    }
    // Added as they are, in the order they were made; repeats are dropped only among the loader's
    // reports.
    findings.insert(findings.end(), checks.begin(), checks.end());
    return findings;
}

}  // namespace parkour::lint
