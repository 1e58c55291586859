#pragma once
// Component, asset and struct types the content tests author, one field of every kind.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/template_ref.h"

namespace engine {

class GameObject;
class Transform;
class TypeRegistry;

/// Every creation hook appends "<label> awake" here (and what the probe saw then).
std::vector<std::string>& Journal();

enum class Mood { Calm, Angry, Sleepy = 7 };

class WorldData;

struct Stats {
    int hp = 10;
    float speed = 1.f;
    std::shared_ptr<WorldData> home;
};

/// Fields every unlockable thing has.
class LockedFeatureData : public Asset {
public:
    virtual bool IsWorld() const = 0;
    int price = 0;
    bool unlockedByDefault = false;
};

class RoomData : public Asset {
public:
    std::string title;
    /// Back to the world the room belongs to (weak: worlds hold their rooms).
    AssetRef<WorldData> world;
};

class WorldData : public LockedFeatureData {
public:
    bool IsWorld() const override { return true; }
    std::string worldName;
    std::vector<std::shared_ptr<RoomData>> rooms;
    /// The world after this one; the last world leads back to the first.
    std::shared_ptr<WorldData> next;
    Stats stats;
};

class Turret;

/// Stands in for a field type a later module adds with its own codec (an audio clip).
struct ClipHandle {
    std::string name;
};

class Probe : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    glm::vec2 v2{0.f};
    glm::vec3 v3{0.f};
    glm::vec4 v4{0.f};
    glm::quat turn{1.f, 0.f, 0.f, 0.f};
    Mood mood = Mood::Calm;
    Stats stats;
    std::vector<int> numbers;
    std::uint32_t layers = 0;
    std::vector<Stats> statsList;
    Ref<Probe> other;
    Ref<Transform> anchor;
    Ref<GameObject> buddy;
    std::vector<Ref<Probe>> friends;
    std::shared_ptr<WorldData> world;
    AssetRef<RoomData> room;
    TemplateRef<Turret> turret;
    ClipHandle clip;

    /// What `other` named when Awake ran.
    std::string otherAtAwake;
    void Awake() override;
};

class Turret : public Component {
public:
    Ref<Transform> muzzle;
    Ref<Turret> self;
    bool wiredAtAwake = false;
    void Awake() override;
};

void RegisterTestTypes(TypeRegistry& registry);

/// The fixture content folder.
std::filesystem::path FixtureRoot();

/// A content folder of its own in the running case's folder, removed afterwards unless the
/// case failed.
class TempContent {
public:
    TempContent();
    ~TempContent();
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    /// Writes `text` to `<root>/<relative>`, making folders as needed.
    void Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path root_;
};

}  // namespace engine
