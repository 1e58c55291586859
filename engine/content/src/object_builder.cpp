/*
 * Turns JSON nodes into game objects in two passes. Create makes the objects, their components and
 * children, notes every "id", and queues each component with its JSON node; SetFields then reads
 * the queued fields, when every id is known, so a reference can point to an object that comes
 * later. A template instance is built by a nested builder with its own ids and queue, which runs
 * both passes before overrides are applied. Bad input is reported through the shared ReadContext
 * and left out, while the rest goes on. The JSON must stay alive until SetFields has run.
 */
#include "object_builder.h"

#include <typeindex>
#include <typeinfo>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "engine/type_registry.h"
#include "quoted.h"

namespace engine {
namespace {

using content_detail::Quoted;

// The error text in ReadObjectKeys spells out 0-31, so change the two together.
constexpr int kLayerCount = 32;

/// An override names a component as the template's file does: by its exact type.
Component* FirstOfExactType(const GameObject& object, const TypeInfo& type) {
    // typeid on a reference gives the object's real class, so asking for "Joystick" skips a
    // FixedJoystick. When an object has two components of one type, the first in this list is
    // returned and an override can't reach the second.
    for (const auto& candidate : object.Components()) {
        Component& each = *candidate;
        if (std::type_index(typeid(each)) == type.type) return &each;
    }
    return nullptr;
}

}  // namespace

ObjectBuilder::ObjectBuilder(Engine& engine, const TypeRegistry& registry, ReadContext& context,
                             int depth)
    : engine_(engine), registry_(registry), context_(context), depth_(depth) {}

// Returns null when the node itself can't be used. With no parent, `scene` must be set, because
// the object becomes a root there; with a parent, `scene` goes unused.
GameObject* ObjectBuilder::Create(const nlohmann::json& node, Transform* parent, Scene* scene,
                                  const std::string& label) {
    if (node.is_object() && node.contains("template")) {
        return CreateInstance(node, parent, scene, label);
    }
    const auto name = node.is_object() ? node.find("name") : node.end();
    if (!node.is_object() || name == node.end() || !name->is_string()) {
        auto scope = context_.Enter(label);
        if (!node.is_object()) {
            context_.Expected("an object", node);
        } else {
            context_.Error("an object needs a \"name\" string; it is left out");
        }
        return nullptr;
    }
    const auto& objectName = name->get_ref<const std::string&>();
    auto scope = context_.Enter(label + " " + Quoted(objectName));
    GameObject& object = parent ? engine_.CreateObject(objectName, parent)
                                : EngineAccess::CreateRootIn(engine_, *scene, objectName);
    ReadObjectKeys(node, object);

    // Components before children, so creation (and Awake) order runs down the tree.
    if (const auto components = node.find("components"); components != node.end()) {
        if (!components->is_array()) {
            auto inner = context_.Enter("components");
            context_.Expected("an array", *components);
        } else {
            for (std::size_t i = 0; i < components->size(); ++i) {
                CreateComponent((*components)[i], object, i);
            }
        }
    }
    if (const auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) {
            auto inner = context_.Enter("children");
            context_.Expected("an array", *children);
        } else {
            // A child that fails returns null, which is ignored here, so its siblings are still
            // created.
            for (std::size_t i = 0; i < children->size(); ++i) {
                Create((*children)[i], &object.GetTransform(), nullptr,
                       "children[" + std::to_string(i) + "]");
            }
        }
    }
    return &object;
}

// The instance node may leave out "name"; the root then keeps the one from its template.
GameObject* ObjectBuilder::CreateInstance(const nlohmann::json& node, Transform* parent,
                                          Scene* scene, const std::string& label) {
    const auto name = node.find("name");
    const bool named = name != node.end() && name->is_string();
    auto scope =
        context_.Enter(named ? label + " " + Quoted(name->get_ref<const std::string&>()) : label);
    // Keeps the template's JSON alive while the nested builder's queue points into it, up to and
    // past SetFields.
    std::shared_ptr<const Template> source;
    {
        auto inner = context_.Enter("template");
        // Each nested template gets a builder one level deeper, so a template that holds itself
        // stops here instead of recursing forever. Plain children stay in the same builder and
        // don't count.
        if (depth_ >= kMaxTemplateDepth) {
            context_.Error("templates nest deeper than " + std::to_string(kMaxTemplateDepth) +
                           " (does a template hold itself?); the instance is left out");
            return nullptr;
        }
        source = context_.LoadTemplateRef(node["template"]);
    }
    if (!source) return nullptr;
    // The instance's references resolve among its own objects, as in any instance.
    ObjectBuilder instance(engine_, registry_, context_, depth_ + 1);
    GameObject* root =
        instance.Create(source->Root(), parent, scene, "template " + Quoted(source->Path()));
    if (!root) return nullptr;
    // Template values go in first, so the overrides below replace them.
    instance.SetFields();
    if (const auto overrides = node.find("overrides"); overrides != node.end()) {
        instance.ApplyOverrides(*overrides, *root, source->Path());
    }
    if (named) root->SetName(name->get<std::string>());
    // This runs on the outer builder, so an "id" on the instance node names the root for the
    // surrounding objects, while ids inside the template stay private. Keys such as "position" are
    // set again over the template's.
    ReadObjectKeys(node, *root, true);
    return root;
}

// `instance` switches which keys are refused: "overrides" on a plain object, "components" and
// "children" on an instance. A value that fails to read leaves the object's current setting alone.
void ObjectBuilder::ReadObjectKeys(const nlohmann::json& node, GameObject& object, bool instance) {
    Transform& transform = object.GetTransform();
    for (const auto& [key, value] : node.items()) {
        if (key == "name" || key == "template") continue;
        if (key == "overrides") {
            if (instance) continue;
            auto scope = context_.Enter(key);
            context_.Error("only a template instance takes overrides; they are left out");
            continue;
        }
        if (key == "components" || key == "children") {
            if (!instance) continue;
            auto scope = context_.Enter(key);
            context_.Error(
                "an instance takes its components and children from its template; "
                "these are left out");
            continue;
        }
        auto scope = context_.Enter(key);
        if (key == "id") {
            if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
                context_.Expected("a non-empty string", value);
            } else if (!ids_.emplace(value.get<std::string>(), &object).second) {
                context_.Error("duplicate id " + value.dump() + "; references keep the first");
            }
        } else if (key == "tag") {
            std::string tag;
            if (FieldCodec<std::string>::Read(value, tag, context_)) object.SetTag(std::move(tag));
        } else if (key == "layer") {
            int layer = 0;
            if (!FieldCodec<int>::Read(value, layer, context_)) continue;
            if (layer < 0 || layer >= kLayerCount) {
                context_.Error("layer " + std::to_string(layer) + " is outside 0-31");
            } else {
                object.SetLayer(layer);
            }
        } else if (key == "active") {
            bool active = true;
            if (FieldCodec<bool>::Read(value, active, context_)) object.SetActive(active);
        } else if (key == "position") {
            glm::vec3 position{0.f};
            if (FieldCodec<glm::vec3>::Read(value, position, context_)) {
                transform.SetLocalPosition(position);
            }
        } else if (key == "rotation") {
            glm::quat rotation{1.f, 0.f, 0.f, 0.f};
            if (FieldCodec<glm::quat>::Read(value, rotation, context_)) {
                transform.SetLocalRotation(rotation);
            }
        } else if (key == "scale") {
            glm::vec3 scale{1.f};
            if (FieldCodec<glm::vec3>::Read(value, scale, context_)) transform.SetLocalScale(scale);
        } else {
            context_.Error("unknown key of an object");
        }
    }
}

void ObjectBuilder::ApplyOverrides(const nlohmann::json& overrides, GameObject& root,
                                   const std::string& templatePath) {
    if (!overrides.is_array()) {
        auto scope = context_.Enter("overrides");
        context_.Expected("an array", overrides);
        return;
    }
    // Override references resolve among the instance's ids, since this is called on the nested
    // builder. Entries run in array order, so the later of two that set the same field wins.
    context_.SetObjects(&ids_);
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        ApplyOverride(overrides[i], root, templatePath, i);
    }
    context_.SetObjects(nullptr);
}

// The node's "type" string, or null after reporting (under `label`) why it has none.
const std::string* ObjectBuilder::TypeNameOf(const nlohmann::json& node, const std::string& label,
                                             std::string_view what) {
    const auto type = node.is_object() ? node.find("type") : node.end();
    if (node.is_object() && type != node.end() && type->is_string()) {
        // Points into the node's own string, so it is valid only as long as the JSON is.
        return &type->get_ref<const std::string&>();
    }
    auto scope = context_.Enter(label);
    if (!node.is_object()) {
        context_.Expected("an object", node);
    } else {
        context_.Error(std::string(what) + " needs a \"type\" string; it is left out");
    }
    return nullptr;
}

void ObjectBuilder::ApplyOverride(const nlohmann::json& node, GameObject& root,
                                  const std::string& templatePath, std::size_t index) {
    const std::string label = "overrides[" + std::to_string(index) + "]";
    const std::string* typeField = TypeNameOf(node, label, "an override");
    if (!typeField) return;
    const std::string& typeName = *typeField;
    auto scope = context_.Enter(label + " (" + typeName + ")");
    GameObject* object = OverriddenObject(node, root, templatePath);
    if (!object) return;
    const TypeInfo* info = registry_.Find(typeName);
    if (!info || info->kind != TypeKind::Component) {
        context_.Error("unknown component type " + Quoted(typeName) + "; the override is left out");
        return;
    }
    Component* component = FirstOfExactType(*object, *info);
    if (!component) {
        context_.Error("object " + Quoted(object->Name()) + " of template " + Quoted(templatePath) +
                       " has no " + typeName + "; the override is left out");
        return;
    }
    if (const auto flag = node.find("enabled"); flag != node.end()) {
        auto inner = context_.Enter("enabled");
        bool enabled = component->Enabled();
        if (FieldCodec<bool>::Read(*flag, enabled, context_)) component->SetEnabled(enabled);
    }
    // Fields can be read at once, without queueing, because all of the template's objects already
    // exist. The listed keys were dealt with above and are not fields.
    registry_.ReadFields(*info, info->componentSelf(component), node, context_,
                         {"type", "object", "enabled"});
}

GameObject* ObjectBuilder::OverriddenObject(const nlohmann::json& node, GameObject& root,
                                            const std::string& templatePath) {
    const auto path = node.find("object");
    // A missing or empty "object" means the template's root.
    if (path == node.end()) return &root;
    auto scope = context_.Enter("object");
    if (!path->is_string()) {
        context_.Expected("a string", *path);
        return nullptr;
    }
    const auto& name = path->get_ref<const std::string&>();
    if (name.empty()) return &root;
    Transform* found = root.GetTransform().Find(name);
    if (!found) {
        context_.Error("template " + Quoted(templatePath) + " has no object " + Quoted(name) +
                       " below its root; the override is left out");
        return nullptr;
    }
    return &found->GetGameObject();
}

void ObjectBuilder::CreateComponent(const nlohmann::json& node, GameObject& object,
                                    std::size_t index) {
    const std::string label = "components[" + std::to_string(index) + "]";
    const std::string* typeField = TypeNameOf(node, label, "a component");
    if (!typeField) return;
    const std::string& typeName = *typeField;
    auto scope = context_.Enter(label + " (" + typeName + ")");
    const TypeInfo* info = registry_.Find(typeName);
    // The registry also holds structs, so a name can be found and still not fit: "LensSettings"
    // gets "is not a component type", a misspelt name gets "unknown".
    if (!info || info->kind != TypeKind::Component) {
        context_.Error(info ? Quoted(typeName) + " is not a component type; it is left out"
                            : "unknown component type " + Quoted(typeName) + "; it is left out");
        return;
    }
    if (!info->makeComponent) {
        context_.Error(Quoted(typeName) + " is abstract; it is left out");
        return;
    }
    bool enabled = true;
    if (const auto flag = node.find("enabled"); flag != node.end()) {
        auto inner = context_.Enter("enabled");
        FieldCodec<bool>::Read(*flag, enabled, context_);
    }
    // The component is attached with its default values; its fields wait in the queue. The path is
    // saved with it because this scope has ended by the time SetFields reports an error.
    Component* component = object.AttachComponent(info->makeComponent());
    if (!enabled) component->SetEnabled(false);
    pending_.push_back({&node, component, info, context_.Path()});
}

// Call once the whole tree is created. The queue is emptied at the end, so a second call sets
// nothing again.
void ObjectBuilder::SetFields() {
    context_.SetObjects(&ids_);
    for (const Pending& pending : pending_) {
        auto scope = context_.At(pending.path);
        registry_.ReadFields(*pending.type, pending.type->componentSelf(pending.component),
                             *pending.node, context_, {"type", "enabled"});
    }
    context_.SetObjects(nullptr);
    pending_.clear();
}

}  // namespace engine
