#pragma once
// Builds object trees from their JSON description: first every object and component of a
// file or template instance, then every component's fields, so references between them
// resolve whatever their order in the file.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Component;
class Engine;
class GameObject;
class ReadContext;
class Scene;
class Transform;
class TypeRegistry;
struct TypeInfo;

class ObjectBuilder {
public:
    /// How deeply templates may name templates (a template that holds itself stops here).
    static constexpr int kMaxTemplateDepth = 16;

    /// `depth` counts the template instances this builder's objects sit in.
    ObjectBuilder(Engine& engine, const TypeRegistry& registry, ReadContext& context,
                  int depth = 0);

    /// Pass 1: creates the object `node` describes with its components and subtree, under
    /// `parent` or as a root of `scene`. `label` names it in messages ("objects[2]").
    /// A node with a "template" key is an instance of that template, built and wired at once.
    /// Null (reported) when the node is not an object with a name.
    GameObject* Create(const nlohmann::json& node, Transform* parent, Scene* scene,
                       const std::string& label);
    /// Pass 2: sets the fields of every component created so far.
    void SetFields();

private:
    struct Pending {
        const nlohmann::json* node;
        Component* component;
        const TypeInfo* type;
        std::string path;
    };

    /// Builds an instance of the template `node` names, then applies `node`'s own keys.
    GameObject* CreateInstance(const nlohmann::json& node, Transform* parent, Scene* scene,
                               const std::string& label);
    void ReadObjectKeys(const nlohmann::json& node, GameObject& object, bool instance = false);
    /// Sets the fields an instance's "overrides" list gives over those of its template, with
    /// references resolving among this builder's (the instance's) objects.
    void ApplyOverrides(const nlohmann::json& overrides, GameObject& root,
                        const std::string& templatePath);
    const std::string* TypeNameOf(const nlohmann::json& node, const std::string& label,
                                  std::string_view what);
    void ApplyOverride(const nlohmann::json& node, GameObject& root,
                       const std::string& templatePath, std::size_t index);
    /// The object an override's "object" path names below `root`, or null after reporting.
    GameObject* OverriddenObject(const nlohmann::json& node, GameObject& root,
                                 const std::string& templatePath);
    void CreateComponent(const nlohmann::json& node, GameObject& object, std::size_t index);

    Engine& engine_;
    const TypeRegistry& registry_;
    ReadContext& context_;
    std::vector<Pending> pending_;
    std::map<std::string, GameObject*, std::less<>> ids_;
    int depth_ = 0;
};

}  // namespace engine
