/*
 * Registers the types the content tests author and lends those tests a journal, a fixture folder
 * and throwaway content folders. RegisterTestTypes adds the engine's own types first, then ties
 * each field name to a member pointer; the codec below reads ClipHandle fields. When the
 * components wake, their hooks store what their references held at that moment and append to the
 * journal, so wiring and hook order can both be checked.
 */
#include "test_types.h"

#include <fstream>

#include <gtest/gtest.h>

#include "case_folder.h"
#include "engine/engine_types.h"
#include "engine/game_object.h"
#include "engine/type_registry.h"

namespace engine {

// What a module's registration file does to add a field type.
template <>
struct FieldCodec<ClipHandle> {
    // The type check comes first because get_ref throws on a JSON value of another type. On
    // failure `out` keeps its old name.
    static bool Read(const nlohmann::json& value, ClipHandle& out, ReadContext& context) {
        if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
            context.Expected("a clip name", value);
            return false;
        }
        out.name = value.get<std::string>();
        return true;
    }
};

// One list for the whole process. Nothing here empties it, so entries from an earlier test stay
// until a caller clears them.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void Probe::Awake() {
    otherAtAwake = other ? other->label : "<none>";
    Journal().push_back(label + " awake");
}

void Turret::Awake() {
    // A set reference is not enough: `self` must name this very instance, so one still pointing at
    // another turret gives false.
    wiredAtAwake = muzzle && self.Get() == this;
    Journal().push_back("turret awake");
}

void RegisterTestTypes(TypeRegistry& registry) {
    RegisterEngineTypes(registry);
    // Sleepy is 7, not 2, so a name has to map to its own value and not to its place in the list.
    registry.Enum<Mood>({{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}});
    registry.Struct<Stats>("Stats")
        .Field("hp", &Stats::hp)
        .Field("speed", &Stats::speed)
        .Field("home", &Stats::home);
    // Registered after a derived type names it as a base: bases resolve when read.
    registry.Asset<WorldData>("WorldData")
        .Base<LockedFeatureData>()
        .Field("worldName", &WorldData::worldName)
        .Field("rooms", &WorldData::rooms)
        .Field("next", &WorldData::next)
        .Field("stats", &WorldData::stats);
    registry.Asset<LockedFeatureData>("LockedFeatureData")
        .Field("price", &LockedFeatureData::price)
        .Field("unlockedByDefault", &LockedFeatureData::unlockedByDefault);
    registry.Asset<RoomData>("RoomData")
        .Field("title", &RoomData::title)
        .Field("world", &RoomData::world);
    registry.Component<Probe>("Probe")
        .Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("precise", &Probe::precise)
        .Field("label", &Probe::label)
        .Field("v2", &Probe::v2)
        .Field("v3", &Probe::v3)
        .Field("v4", &Probe::v4)
        .Field("turn", &Probe::turn)
        .Field("mood", &Probe::mood)
        .Field("stats", &Probe::stats)
        .Field("numbers", &Probe::numbers)
        .Field("layers", &Probe::layers)
        .Field("statsList", &Probe::statsList)
        .Field("other", &Probe::other)
        .Field("anchor", &Probe::anchor)
        .Field("buddy", &Probe::buddy)
        .Field("friends", &Probe::friends)
        .Field("world", &Probe::world)
        .Field("room", &Probe::room)
        .Field("turret", &Probe::turret)
        .Field("clip", &Probe::clip);
    registry.Component<Turret>("Turret")
        .Field("muzzle", &Turret::muzzle)
        .Field("self", &Turret::self);
}

std::filesystem::path FixtureRoot() {
    return std::filesystem::path(CONTENT_FIXTURES) / "content";
}

TempContent::TempContent() {
    static int made = 0;
    // The counter is shared by all instances, so two folders made in one case become content-1 and
    // content-2.
    root_ = parkour::test::CaseFolder() / ("content-" + std::to_string(++made));
    std::filesystem::create_directories(root_);
}

TempContent::~TempContent() {
    std::error_code error;
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor.
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(root_, error);
}

void TempContent::Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line endings exactly as given; an existing file is replaced.
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace engine
