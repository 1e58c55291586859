#pragma once
/// The registry of authored types: the component, data asset and struct types content files
/// name, the fields an author sets on each (by the member's own name), and the codecs that
/// read each field type from JSON. Each module fills it at start-up from a
/// `Register...(TypeRegistry&)` function.
///
///   registry.Component<Mover>("Mover").Field("speed", &Mover::speed).Field("target",
///   &Mover::target);
///   registry.Asset<WorldData>("WorldData").Base<LockedFeatureData>().Field("rooms",
///   &WorldData::rooms); registry.Enum<Direction>({{"Left", Direction::Left}, {"Right",
///   Direction::Right}});
///
/// A new field type is supported by specialising `FieldCodec` (see below); nothing here changes.
/// This header includes nlohmann/json.hpp: include it from registration files only.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/template_ref.h"
#include "engine/transform.h"

namespace engine {

class TypeRegistry;

/// Receives each data asset a value refers to, and whether it owns it (a shared pointer) or
/// only refers to it (an `AssetRef`). The resource cache finds unheld cycles with it and keeps
/// whatever a held asset refers to.
using AssetVisitor = std::function<void(const Asset*, bool owning)>;

/// While content is read: the file, the path of the field being read (for messages), the
/// objects of the file or template instance (for references) and the resources (for assets).
class ReadContext {
public:
    /// `file` is the name messages give ("scenes/StartScene.json").
    ReadContext(const TypeRegistry& registry, Resources* resources, std::string file);

    /// The types fields are read with.
    const TypeRegistry& Registry() const { return registry_; }
    /// The resources assets and templates are loaded through; null when reading without them.
    Resources* GetResources() const { return resources_; }
    /// The content file being read, relative to the content root ("scenes/StartScene.json").
    const std::string& File() const { return file_; }
    /// The current field path ("objects[0] \"Loader\" > components[0] (DataLoader) > scene").
    const std::string& Path() const { return path_; }

    /// Logs one content error naming the file and the current field path.
    void Error(std::string_view message);
    /// Logs "expected <what>, got <kind of value>".
    void Expected(std::string_view what, const nlohmann::json& got);
    /// Content errors met so far (also those kept quiet).
    int ErrorCount() const { return errors_; }
    /// Counts errors without logging them (a template's later instances repeat its first).
    void SetQuiet(bool quiet) { quiet_ = quiet; }

    /// Restores the field path when it goes out of scope.
    class PathScope {
    public:
        explicit PathScope(ReadContext& context, std::string previous)
            : context_(&context), previous_(std::move(previous)) {}
        PathScope(PathScope&& other) noexcept
            : context_(std::exchange(other.context_, nullptr)),
              previous_(std::move(other.previous_)) {}
        PathScope(const PathScope&) = delete;
        PathScope& operator=(const PathScope&) = delete;
        PathScope& operator=(PathScope&&) = delete;
        ~PathScope() {
            if (context_) context_->path_ = std::move(previous_);
        }

    private:
        ReadContext* context_;
        std::string previous_;
    };
    /// Appends " > segment" to the path (just "segment" at the top).
    [[nodiscard]] PathScope Enter(std::string_view segment);
    /// Appends "[index]" to the path.
    [[nodiscard]] PathScope EnterIndex(std::size_t index);
    /// Replaces the path.
    [[nodiscard]] PathScope At(std::string path);

    /// The objects a `{"ref": "<id>"}` may name (those of the file or template instance being
    /// built); null outside scenes and templates.
    void SetObjects(const std::map<std::string, GameObject*, std::less<>>* objects) {
        objects_ = objects;
    }
    /// Reads `{"ref": "<id>"}` and returns the object with that id, or null after reporting
    /// why (wrong shape, unknown id, not inside a scene or template).
    GameObject* ResolveObjectRef(const nlohmann::json& value);
    /// Reads a resource path string and loads the data asset there, or null after reporting
    /// (wrong JSON type, refused path, no such file, not a data asset). A file that is itself
    /// broken was reported when it was read and gives null quietly.
    std::shared_ptr<Asset> LoadAssetRef(const nlohmann::json& value);
    /// Reports that the asset at the field is not of the wanted type.
    void WrongAssetType(const Asset& asset, const std::type_info& wanted);
    /// Same as `LoadAssetRef` for templates.
    std::shared_ptr<const Template> LoadTemplateRef(const nlohmann::json& value);

    /// "a string", "a number", "an array", "null"...
    static std::string_view KindOf(const nlohmann::json& value);

private:
    /// The resource path string in `value`, or null after reporting why it cannot be loaded
    /// (not a string — `what` was expected —, no resources, a refused path).
    const std::string* ReferencedPath(const nlohmann::json& value, std::string_view what);

    const TypeRegistry& registry_;
    Resources* resources_;
    std::string file_;
    std::string path_;
    const std::map<std::string, GameObject*, std::less<>>* objects_ = nullptr;
    int errors_ = 0;
    bool quiet_ = false;
};

/// How a field type is read from JSON. Specialise it for a new field type with
///   static bool Read(const nlohmann::json& value, T& out, ReadContext& context);
/// which reads `value` into `out`, or reports one error through `context` and returns false
/// (leaving `out` as it was). A type that holds data assets through shared pointers also has
///   static void VisitAssets(const T& value, const AssetVisitor& visit, const TypeRegistry&);
/// The primary template reads structs registered with `TypeRegistry::Struct`.
template <class T>
struct FieldCodec;

/// True when FieldCodec<T> reports the assets a value holds.
template <class T>
concept VisitsAssets = requires(const T& value, const AssetVisitor& visit,
                                const TypeRegistry& registry) {
    FieldCodec<T>::VisitAssets(value, visit, registry);
};

/// What a registered type is: content files create components and data assets by name;
/// structs are only field values.
enum class TypeKind { Component, Asset, Struct };

/// One authored field: how to read it into an object of its type, and (when it can hold data
/// assets) how to list and drop them.
struct FieldInfo {
    std::string name;
    std::function<bool(void* self, const nlohmann::json& value, ReadContext& context)> read;
    /// Empty when the field cannot hold assets.
    std::function<void(const void* self, const AssetVisitor& visit, const TypeRegistry&)> visit;
    /// Resets the field (to free what it holds); set along with `visit`.
    std::function<void(void* self)> clear;
};

/// A registered type. Field readers take `self`, a pointer to the object as this type.
struct TypeInfo {
    /// Turns a pointer to the derived type into one to a registered base.
    struct BaseLink {
        std::type_index type;
        void* (*up)(void* self);
    };

    std::string name;
    TypeKind kind = TypeKind::Struct;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    std::vector<BaseLink> bases;
    /// Factories; null for abstract types and structs.
    std::unique_ptr<engine::Component> (*makeComponent)() = nullptr;
    std::shared_ptr<engine::Asset> (*makeAsset)() = nullptr;
    /// The made object as this type (`self` for the field readers).
    void* (*componentSelf)(engine::Component*) = nullptr;
    void* (*assetSelf)(engine::Asset*) = nullptr;
};

/// Limits for `Field` and `Property`: null when the value is taken, else why not, as the
/// content error says it ("refused: the value is negative"). Numbers read from content are
/// finite already (the codecs refuse others).
namespace content_limits {
const char* NotNegative(float value);
const char* AboveZero(float value);
const char* NotNegativeEach(const glm::vec3& value);
/// A field of view a camera can draw: 1 to 179 degrees.
const char* FieldOfView(float degrees);
}  // namespace content_limits

/// Adds fields and bases to a type being registered.
template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

    /// An authored field stored in a member (of T or of one of its bases).
    template <class V, class C>
    TypeBuilder& Field(std::string name, V C::*member);
    /// Same, the value first checked by `limit` (see `Property`): a refused value is reported
    /// as a content error and the member keeps what it had.
    template <class V, class C, class L>
    TypeBuilder& Field(std::string name, V C::*member, L limit);
    /// An authored field set through a setter; the getter gives the value partial JSON
    /// (a struct with some fields) starts from.
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        return Property(std::move(name), getter, setter, [](const auto&) { return nullptr; });
    }
    /// Same, the value first checked by `limit`, which returns null when the setter takes it
    /// or says why not ("is negative"): a refused value is reported as a content error and
    /// never reaches the setter (whose limits are asserts).
    template <class G, class S, class L>
    TypeBuilder& Property(std::string name, G getter, S setter, L limit);
    /// Takes every field registered for the base B (now or later) as T's too.
    template <class B>
    TypeBuilder& Base();

private:
    void Add(FieldInfo field);

    TypeRegistry& registry_;
    TypeInfo& info_;
};

/// Every authored type of the app by name. Filled at start-up, read-only afterwards.
class TypeRegistry {
public:
    TypeRegistry();
    ~TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    /// Registers a component type (made with its default constructor) under `name`.
    template <class T>
    TypeBuilder<T> Component(std::string name);
    /// Registers a data asset type; an abstract one only lends its fields to derived types.
    template <class T>
    TypeBuilder<T> Asset(std::string name);
    /// Registers a plain struct read from a JSON object, for use as a field value.
    template <class T>
    TypeBuilder<T> Struct(std::string name);
    /// Registers the names of an enum's values; fields read a name or one of the integers.
    template <class E>
    void Enum(std::initializer_list<std::pair<std::string_view, E>> values);

    /// The type registered under `name`, or null.
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    /// The registered name of `type`, or "an unregistered type".
    std::string NameOf(std::type_index type) const;

    /// Reads every key of `object` but those in `skip` as a field of `type` into `self`,
    /// reporting unknown fields and field errors and carrying on. False when `object` is not
    /// a JSON object.
    bool ReadFields(const TypeInfo& type, void* self, const nlohmann::json& object,
                    ReadContext& context, std::initializer_list<std::string_view> skip = {}) const;
    /// Reads a registered struct of type `type` from a JSON object.
    bool ReadStruct(std::type_index type, const nlohmann::json& value, void* self,
                    ReadContext& context) const;
    /// Reads a registered enum's value from a name or an integer.
    bool ReadEnum(std::type_index type, const nlohmann::json& value, long long& out,
                  ReadContext& context) const;
    /// Calls `visit` with each asset the fields of `self` (of `type`) hold.
    void VisitAssets(const TypeInfo& type, const void* self, const AssetVisitor& visit) const;
    void VisitStruct(std::type_index type, const void* self, const AssetVisitor& visit) const;
    /// Resets every field of `self` that can hold assets.
    void ClearAssets(const TypeInfo& type, void* self) const;

private:
    template <class T>
    friend class TypeBuilder;

    TypeInfo& Add(std::string name, TypeKind kind, std::type_index type);
    void AddEnum(std::type_index type, std::vector<std::pair<std::string, long long>> values);
    const FieldInfo* FindField(const TypeInfo& type, std::string_view name, void*& self,
                               int depth = 0) const;

    struct EnumInfo {
        std::vector<std::pair<std::string, long long>> values;
    };

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, const TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, const TypeInfo*> byType_;
    std::map<std::type_index, EnumInfo> enums_;
};

// ---- Field codecs for the built-in field types -------------------------------------------

/// Registered structs: a JSON object of their fields.
template <class T>
struct FieldCodec {
    static_assert(std::is_class_v<T> && std::is_default_constructible_v<T>,
                  "no FieldCodec for this field type: specialise FieldCodec or register a struct");
    static bool Read(const nlohmann::json& value, T& out, ReadContext& context) {
        return context.Registry().ReadStruct(typeid(T), value, &out, context);
    }
    static void VisitAssets(const T& value, const AssetVisitor& visit,
                            const TypeRegistry& registry) {
        registry.VisitStruct(typeid(T), &value, visit);
    }
};

/// JSON true or false.
template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& value, bool& out, ReadContext& context);
};
/// A JSON integer (or a number with no fraction) within the range of int.
template <>
struct FieldCodec<int> {
    static bool Read(const nlohmann::json& value, int& out, ReadContext& context);
};
/// A bit mask, such as a layer mask: an array of bit numbers (0-31), each setting its bit, or
/// one integer from 0 to 4294967295.
template <>
struct FieldCodec<std::uint32_t> {
    static bool Read(const nlohmann::json& value, std::uint32_t& out, ReadContext& context);
};
/// Any finite JSON number within the range of float.
template <>
struct FieldCodec<float> {
    static bool Read(const nlohmann::json& value, float& out, ReadContext& context);
};
/// Any JSON number.
template <>
struct FieldCodec<double> {
    static bool Read(const nlohmann::json& value, double& out, ReadContext& context);
};
/// A JSON string.
template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& value, std::string& out, ReadContext& context);
};
/// Arrays of 2, 3 or 4 numbers.
template <>
struct FieldCodec<glm::vec2> {
    static bool Read(const nlohmann::json& value, glm::vec2& out, ReadContext& context);
};
template <>
struct FieldCodec<glm::vec3> {
    static bool Read(const nlohmann::json& value, glm::vec3& out, ReadContext& context);
};
template <>
struct FieldCodec<glm::vec4> {
    static bool Read(const nlohmann::json& value, glm::vec4& out, ReadContext& context);
};
/// Euler angles in degrees, [x, y, z] (applied Z, then X, then Y).
template <>
struct FieldCodec<glm::quat> {
    static bool Read(const nlohmann::json& value, glm::quat& out, ReadContext& context);
};

/// Registered enums: a value's name, or its integer.
template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static bool Read(const nlohmann::json& value, E& out, ReadContext& context) {
        long long raw = 0;
        if (!context.Registry().ReadEnum(typeid(E), value, raw, context)) return false;
        out = static_cast<E>(raw);
        return true;
    }
};

/// A JSON array; an element that cannot be read is reported and left out.
template <class X>
struct FieldCodec<std::vector<X>> {
    static bool Read(const nlohmann::json& value, std::vector<X>& out, ReadContext& context) {
        if (!value.is_array()) {
            context.Expected("an array", value);
            return false;
        }
        std::vector<X> items;
        items.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto scope = context.EnterIndex(i);
            X item{};
            if (FieldCodec<X>::Read(value[i], item, context)) items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    }
    static void VisitAssets(const std::vector<X>& value, const AssetVisitor& visit,
                            const TypeRegistry& registry) requires VisitsAssets<X> {
        for (const X& item : value) FieldCodec<X>::VisitAssets(item, visit, registry);
    }
};

/// `{"ref": "<object id>"}` (or null): an object of the same file or template instance, its
/// transform, or its first component of type C (or derived).
template <class C>
requires std::is_base_of_v<Object, C>
struct FieldCodec<Ref<C>> {
    static bool Read(const nlohmann::json& value, Ref<C>& out, ReadContext& context) {
        if (value.is_null()) {
            out.Reset();
            return true;
        }
        GameObject* object = context.ResolveObjectRef(value);
        if (!object) return false;
        if constexpr (std::is_same_v<C, GameObject>) {
            out = Ref<C>(object);
        } else if constexpr (std::is_same_v<C, Transform>) {
            out = Ref<C>(&object->GetTransform());
        } else {
            static_assert(std::is_base_of_v<Component, C>,
                          "Ref fields name objects, transforms or components");
            C* found = object->GetComponent<C>();
            if (!found) {
                context.Error("dangling reference: object \"" + object->Name() + "\" has no " +
                              context.Registry().NameOf(typeid(C)));
                return false;
            }
            out = Ref<C>(found);
        }
        return true;
    }
};

/// A resource path string (or null): the data asset there, loaded through the cache.
template <class A>
requires std::is_base_of_v<Asset, A>
struct FieldCodec<std::shared_ptr<A>> {
    static bool Read(const nlohmann::json& value, std::shared_ptr<A>& out, ReadContext& context) {
        if (value.is_null()) {
            out.reset();
            return true;
        }
        std::shared_ptr<Asset> asset = context.LoadAssetRef(value);
        if (!asset) return false;
        auto typed = std::dynamic_pointer_cast<A>(asset);
        if (!typed) {
            context.WrongAssetType(*asset, typeid(A));
            return false;
        }
        out = std::move(typed);
        return true;
    }
    static void VisitAssets(const std::shared_ptr<A>& value, const AssetVisitor& visit,
                            const TypeRegistry&) {
        if (value) visit(value.get(), true);
    }
};

/// Same as a shared pointer, held weakly (the cache keeps the asset).
template <class A>
requires std::is_base_of_v<Asset, A>
struct FieldCodec<AssetRef<A>> {
    static bool Read(const nlohmann::json& value, AssetRef<A>& out, ReadContext& context) {
        std::shared_ptr<A> strong;
        if (!FieldCodec<std::shared_ptr<A>>::Read(value, strong, context)) return false;
        out = AssetRef<A>(strong);
        return true;
    }
    static void VisitAssets(const AssetRef<A>& value, const AssetVisitor& visit,
                            const TypeRegistry&) {
        if (A* target = value.Get()) visit(target, false);
    }
};

/// A template's resource path string (or null).
template <class C>
struct FieldCodec<TemplateRef<C>> {
    static bool Read(const nlohmann::json& value, TemplateRef<C>& out, ReadContext& context) {
        if (value.is_null()) {
            out = TemplateRef<C>();
            return true;
        }
        std::shared_ptr<const Template> found = context.LoadTemplateRef(value);
        if (!found) return false;
        out = TemplateRef<C>(std::move(found));
        return true;
    }
};

// ---- Registration templates ----------------------------------------------------------

namespace content_detail {

template <class S>
struct SetterTraits;
template <class C, class P>
struct SetterTraits<void (C::*)(P)> {
    using Class = C;
    using Value = std::remove_cvref_t<P>;
};
template <class C, class P>
struct SetterTraits<void (C::*)(P) noexcept> : SetterTraits<void (C::*)(P)> {};

template <class T, class B>
void* Up(void* self) {
    return static_cast<B*>(static_cast<T*>(self));
}

}  // namespace content_detail

template <class T>
template <class V, class C>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, V C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
    FieldInfo field;
    field.name = std::move(name);
    field.read = [member](void* self, const nlohmann::json& value, ReadContext& context) {
        return FieldCodec<V>::Read(value, static_cast<T*>(self)->*member, context);
    };
    if constexpr (VisitsAssets<V>) {
        field.visit = [member](const void* self, const AssetVisitor& visit,
                               const TypeRegistry& registry) {
            FieldCodec<V>::VisitAssets(static_cast<const T*>(self)->*member, visit, registry);
        };
        field.clear = [member](void* self) { static_cast<T*>(self)->*member = V{}; };
    }
    Add(std::move(field));
    return *this;
}

template <class T>
template <class V, class C, class L>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, V C::*member, L limit) {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
    static_assert(!VisitsAssets<V>, "limits are for plain values");
    FieldInfo field;
    field.name = std::move(name);
    field.read = [member, limit](void* self, const nlohmann::json& value, ReadContext& context) {
        V& stored = static_cast<T*>(self)->*member;
        V staged = stored;
        if (!FieldCodec<V>::Read(value, staged, context)) return false;
        if (const char* refused = limit(staged)) {
            context.Error(std::string("refused: the value ") + refused);
            return false;
        }
        stored = std::move(staged);
        return true;
    };
    Add(std::move(field));
    return *this;
}

template <class T>
template <class G, class S, class L>
TypeBuilder<T>& TypeBuilder<T>::Property(std::string name, G getter, S setter, L limit) {
    using Traits = content_detail::SetterTraits<S>;
    using V = typename Traits::Value;
    static_assert(std::is_base_of_v<typename Traits::Class, T>,
                  "the setter belongs to another type");
    FieldInfo field;
    field.name = std::move(name);
    field.read = [getter, setter, limit](void* self, const nlohmann::json& value,
                                         ReadContext& context) {
        T& object = *static_cast<T*>(self);
        V staged = (object.*getter)();
        if (!FieldCodec<V>::Read(value, staged, context)) return false;
        if (const char* refused = limit(staged)) {
            context.Error(std::string("refused: the value ") + refused);
            return false;
        }
        (object.*setter)(std::move(staged));
        return true;
    };
    if constexpr (VisitsAssets<V>) {
        field.visit = [getter](const void* self, const AssetVisitor& visit,
                               const TypeRegistry& registry) {
            const T& object = *static_cast<const T*>(self);
            FieldCodec<V>::VisitAssets((object.*getter)(), visit, registry);
        };
        field.clear = [setter](void* self) { (static_cast<T*>(self)->*setter)(V{}); };
    }
    Add(std::move(field));
    return *this;
}

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "B must be a base of T");
    info_.bases.push_back({std::type_index(typeid(B)), &content_detail::Up<T, B>});
    return *this;
}

template <class T>
void TypeBuilder<T>::Add(FieldInfo field) {
    for (const FieldInfo& existing : info_.fields) {
        if (existing.name == field.name) {
            Log::Error("content: field \"" + field.name + "\" of " + info_.name +
                       " is registered twice; the first one stays");
            return;
        }
    }
    info_.fields.push_back(std::move(field));
}

template <class T>
TypeBuilder<T> TypeRegistry::Component(std::string name) {
    static_assert(std::is_base_of_v<engine::Component, T>,
                  "components derive from engine::Component");
    TypeInfo& info = Add(std::move(name), TypeKind::Component, typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.makeComponent = []() -> std::unique_ptr<engine::Component> {
            auto component = std::make_unique<T>();
            engine::CheckDeclaredFrameHooks(*component);
            return component;
        };
    }
    info.componentSelf = [](engine::Component* c) -> void* { return static_cast<T*>(c); };
    return TypeBuilder<T>(*this, info);
}

template <class T>
TypeBuilder<T> TypeRegistry::Asset(std::string name) {
    static_assert(std::is_base_of_v<engine::Asset, T>, "data assets derive from engine::Asset");
    TypeInfo& info = Add(std::move(name), TypeKind::Asset, typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.makeAsset = []() -> std::shared_ptr<engine::Asset> { return std::make_shared<T>(); };
    }
    info.assetSelf = [](engine::Asset* a) -> void* { return static_cast<T*>(a); };
    return TypeBuilder<T>(*this, info);
}

template <class T>
TypeBuilder<T> TypeRegistry::Struct(std::string name) {
    static_assert(std::is_class_v<T> && std::is_default_constructible_v<T>,
                  "structs are default-constructible classes");
    return TypeBuilder<T>(*this, Add(std::move(name), TypeKind::Struct, typeid(T)));
}

template <class E>
void TypeRegistry::Enum(std::initializer_list<std::pair<std::string_view, E>> values) {
    static_assert(std::is_enum_v<E>);
    std::vector<std::pair<std::string, long long>> named;
    for (const auto& [name, value] : values) {
        named.emplace_back(std::string(name), static_cast<long long>(value));
    }
    AddEnum(typeid(E), std::move(named));
}

}  // namespace engine
