/*
 * Keeps descriptions of C++ types by name and by type, and uses them to fill objects from JSON and
 * to find or clear the assets they hold. A ReadContext goes along with each read: it knows the
 * place in the file for messages, the objects a reference can name and the Resources that paths
 * load through. ReadFields looks up the field for each key and calls its reader, which can come
 * back for nested structs, enums or references. Types and enums have to be registered before a
 * read needs them; one that is not found is reported or passed over.
 */
#include "engine/type_registry.h"

#include <exception>

#include "engine/log.h"
#include "quoted.h"

namespace engine {
namespace {

using content_detail::Quoted;

// Base chains come from C++ inheritance and cannot loop; the bound only stops a runaway.
constexpr int kMaxBaseDepth = 32;

}  // namespace

// ---- ReadContext -----------------------------------------------------------------------

ReadContext::ReadContext(const TypeRegistry& registry, Resources* resources, std::string file)
    : registry_(registry), resources_(resources), file_(std::move(file)) {}

// Counts the error even when quiet, so silencing a context does not hide that something failed. A
// full line reads: content error: scenes/a.json: objects[2] > name: expected a string, got null.
void ReadContext::Error(std::string_view message) {
    ++errors_;
    if (quiet_) return;
    std::string line = "content error: " + file_ + ": ";
    if (!path_.empty()) line += path_ + ": ";
    line += message;
    Log::Error(line);
}

void ReadContext::Expected(std::string_view what, const nlohmann::json& got) {
    Error("expected " + std::string(what) + ", got " + std::string(KindOf(got)));
}

// The scope is built before the path changes, so it takes the old one. From "objects[2]", entering
// "components" gives "objects[2] > components".
ReadContext::PathScope ReadContext::Enter(std::string_view segment) {
    PathScope scope(*this, path_);
    if (!path_.empty()) path_ += " > ";
    path_ += segment;
    return scope;
}

// An index joins without a separator: "components" becomes "components[0]".
ReadContext::PathScope ReadContext::EnterIndex(std::size_t index) {
    PathScope scope(*this, path_);
    path_ += '[';
    path_ += std::to_string(index);
    path_ += ']';
    return scope;
}

// Swaps in a complete path instead of extending the current one, which moves into the scope.
ReadContext::PathScope ReadContext::At(std::string path) {
    PathScope scope(*this, std::move(path_));
    path_ = std::move(path);
    return scope;
}

// The three number types share one name, since the difference means nothing to someone editing the
// file. The default takes nlohmann's binary and discarded values.
std::string_view ReadContext::KindOf(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "a number";
        default:
            return "an unreadable value";
    }
}

GameObject* ReadContext::ResolveObjectRef(const nlohmann::json& value) {
    const auto id = value.is_object() ? value.find("ref") : value.end();
    // Exactly one key is allowed, so {"ref": "a", "x": 1} is refused rather than having its extra
    // key ignored. The order of the tests matters: `id` is used only once the value is known to be
    // an object that has it.
    if (!value.is_object() || id == value.end() || !id->is_string() || value.size() != 1) {
        Expected("{\"ref\": \"<object id>\"}", value);
        return nullptr;
    }
    const auto& name = id->get_ref<const std::string&>();
    // Without a table of objects there is nothing to look ids up in, which is a different mistake
    // from an unknown id and gets its own message.
    if (!objects_) {
        Error("object references are only valid in scenes and templates (" + Quoted(name) + ")");
        return nullptr;
    }
    const auto found = objects_->find(name);
    if (found == objects_->end()) {
        Error("dangling reference: no object with id " + Quoted(name) + " in this file");
        return nullptr;
    }
    return found->second;
}

// Null means the error has been reported. Otherwise the result points into `value`, so it is valid
// only as long as that JSON stays alive and unchanged. Since the path is checked here, the loads
// that follow do not come back as Refused, and their callers have no case for it.
const std::string* ReadContext::ReferencedPath(const nlohmann::json& value, std::string_view what) {
    if (!value.is_string()) {
        Expected(what, value);
        return nullptr;
    }
    const auto& path = value.get_ref<const std::string&>();
    if (!resources_) {
        Error("cannot load " + Quoted(path) + " here");
        return nullptr;
    }
    if (std::string why = Resources::CheckPath(path); !why.empty()) {
        Error("refused resource path: " + why);
        return nullptr;
    }
    return &path;
}

std::shared_ptr<Asset> ReadContext::LoadAssetRef(const nlohmann::json& value) {
    const std::string* checked = ReferencedPath(value, "a resource path string");
    if (!checked) return nullptr;
    const std::string& path = *checked;
    Resources::LoadStatus status = Resources::LoadStatus::Loaded;
    std::shared_ptr<Asset> asset = resources_->LoadAsset(path, &status);
    // Missing and WrongKind are reported at each field that names the path, because the mistake
    // may lie in the reference and not in the file.
    switch (status) {
        case Resources::LoadStatus::Missing:
            Error("dangling asset reference: no resource " + Quoted(path));
            break;
        case Resources::LoadStatus::WrongKind:
            Error(Quoted(path) + " is an object template, not a data asset");
            break;
        default:
            break;  // a broken file reported itself
    }
    return asset;
}

// typeid on the reference gives the asset's actual class, so the message names that and not the
// base.
void ReadContext::WrongAssetType(const Asset& asset, const std::type_info& wanted) {
    Error(Quoted(asset.AssetPath()) + " is a " + registry_.NameOf(typeid(asset)) + ", not a " +
          registry_.NameOf(wanted));
}

// Loads the template but creates no objects from it. Null means the failure was reported, here or
// when the file was first read.
std::shared_ptr<const Template> ReadContext::LoadTemplateRef(const nlohmann::json& value) {
    const std::string* checked = ReferencedPath(value, "a template path string");
    if (!checked) return nullptr;
    const std::string& path = *checked;
    Resources::LoadStatus status = Resources::LoadStatus::Loaded;
    auto found = resources_->LoadTemplate(path, &status);
    switch (status) {
        case Resources::LoadStatus::Missing:
            Error("dangling template reference: no resource " + Quoted(path));
            break;
        case Resources::LoadStatus::WrongKind:
            Error(Quoted(path) + " is a data asset, not an object template");
            break;
        default:
            break;
    }
    return found;
}

// ---- TypeRegistry ----------------------------------------------------------------------

TypeRegistry::TypeRegistry() = default;
TypeRegistry::~TypeRegistry() = default;

// Entries live behind unique_ptr, so the returned reference and the pointers in both maps stay
// valid as types_ grows. On a clash neither map is touched, which keeps them listing the same
// types; the caller still gets an entry it can fill.
TypeInfo& TypeRegistry::Add(std::string name, TypeKind kind, std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->kind = kind;
    info->type = type;
    TypeInfo& ref = *info;
    types_.push_back(std::move(info));
    // A clash keeps the first registration; the second one's builder fills an unused entry.
    if (byName_.count(ref.name)) {
        Log::Error("content: type name \"" + ref.name +
                   "\" is registered twice; the first one stays");
    } else if (byType_.count(type)) {
        Log::Error("content: \"" + ref.name + "\" is registered again as \"" + byType_[type]->name +
                   "\"; the first name stays");
    } else {
        byName_.emplace(ref.name, &ref);
        byType_.emplace(type, &ref);
    }
    return ref;
}

// Registering the same enum again replaces its list. Enums are kept apart from the other types, so
// Find does not see them.
void TypeRegistry::AddEnum(std::type_index type,
                           std::vector<std::pair<std::string, long long>> values) {
    enums_[type].values = std::move(values);
}

// Null for an unknown name. The pointer can be kept, since entries are not removed while the
// registry lives.
const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    const auto found = byType_.find(type);
    return found == byType_.end() ? nullptr : found->second;
}

std::string TypeRegistry::NameOf(std::type_index type) const {
    const TypeInfo* info = Find(type);
    return info ? info->name : "an unregistered type";
}

// Searches the type's own fields first and then its bases depth first, so a derived field hides a
// base field of the same name. `self` has to point at an object of `type`; on success it is moved
// to the base part that holds the field, and otherwise it is left alone.
const FieldInfo* TypeRegistry::FindField(const TypeInfo& type, std::string_view name, void*& self,
                                         int depth) const {
    for (const FieldInfo& field : type.fields) {
        if (field.name == name) return &field;
    }
    if (depth >= kMaxBaseDepth) return nullptr;
    for (const TypeInfo::BaseLink& link : type.bases) {
        const TypeInfo* base = Find(link.type);
        if (!base) continue;
        // Works on a copy, so a base without the field leaves `self` as it was. The nested call
        // may move the copy further up, to a base of the base, and that address is what is handed
        // back.
        void* baseSelf = link.up(self);
        if (const FieldInfo* field = FindField(*base, name, baseSelf, depth + 1)) {
            self = baseSelf;
            return field;
        }
    }
    return nullptr;
}

// False only when the JSON is not an object at all. An unknown or unreadable field is reported and
// the others are still read; fields the JSON does not mention keep the values they had.
bool TypeRegistry::ReadFields(const TypeInfo& type, void* self, const nlohmann::json& object,
                              ReadContext& context,
                              std::initializer_list<std::string_view> skip) const {
    if (!object.is_object()) {
        context.Expected("an object", object);
        return false;
    }
    for (const auto& [key, value] : object.items()) {
        bool skipped = false;
        // Keys in `skip` belong to the caller, such as the "type" of an asset file, and would
        // otherwise be reported as unknown fields.
        for (std::string_view s : skip) skipped = skipped || key == s;
        if (skipped) continue;
        auto scope = context.Enter(key);
        // Starts again from the whole object for each key, because FindField may have moved the
        // last one to a base part.
        void* fieldSelf = self;
        const FieldInfo* field = FindField(type, key, fieldSelf);
        if (!field) {
            context.Error("unknown field of " + type.name);
            continue;
        }
        // Codecs are written by every module; one that throws costs its field, not the load.
        try {
            field->read(fieldSelf, value, context);
        } catch (const std::exception& e) {
            context.Error(std::string("could not be read: ") + e.what());
        }
    }
    return true;
}

// The kind is checked too, so an asset type that happens to be registered is not accepted as a
// nested struct.
bool TypeRegistry::ReadStruct(std::type_index type, const nlohmann::json& value, void* self,
                              ReadContext& context) const {
    const TypeInfo* info = Find(type);
    if (!info || info->kind != TypeKind::Struct) {
        context.Error("the field's type is not a registered struct");
        return false;
    }
    return ReadFields(*info, self, value, context);
}

// Takes a listed name or the number of one. `out` is written only on success, so a caller's
// default survives a bad value.
bool TypeRegistry::ReadEnum(std::type_index type, const nlohmann::json& value, long long& out,
                            ReadContext& context) const {
    const auto found = enums_.find(type);
    if (found == enums_.end()) {
        context.Error("the field's enum type is not registered");
        return false;
    }
    const auto& values = found->second.values;
    if (value.is_string()) {
        const auto& name = value.get_ref<const std::string&>();
        for (const auto& [known, number] : values) {
            if (known == name) {
                out = number;
                return true;
            }
        }
        std::string names;
        // The separator goes in front of every name but the first: "A", then "A, B".
        for (const auto& entry : values) names += (names.empty() ? "" : ", ") + entry.first;
        context.Error("unknown enum name " + Quoted(name) + " (one of: " + names + ")");
        return false;
    }
    // A number written with a fraction, even 2.0, is a float to the parser and falls through to
    // the last error.
    if (value.is_number_integer()) {
        // Unsigned values above the signed range wrap to no listed value and are refused below.
        const long long number = value.is_number_unsigned()
                                     ? static_cast<long long>(value.get<unsigned long long>())
                                     : value.get<long long>();
        for (const auto& entry : values) {
            // With an enum that lists -1, the input 18446744073709551615 casts to -1 and would
            // match; the second test refuses it because the number in the file was not negative.
            if (entry.second == number && !(value.is_number_unsigned() && number < 0)) {
                out = number;
                return true;
            }
        }
        context.Error("enum value " + value.dump() + " is not one of the named values");
        return false;
    }
    context.Expected("an enum name", value);
    return false;
}

// Calls `visit` for the assets held by the type's own fields and then by its bases.
// Resources::CollectAssets subtracts the owning references found here from use counts, so a
// field's visitor has to report each one exactly once: one too few keeps an unused asset cached,
// one too many drops an asset still in use.
void TypeRegistry::VisitAssets(const TypeInfo& type, const void* self,
                               const AssetVisitor& visit) const {
    for (const FieldInfo& field : type.fields) {
        // Fields without a visitor are passed over. The registry goes along so that a field
        // holding a struct can descend through VisitStruct.
        if (field.visit) field.visit(self, visit, *this);
    }
    for (const TypeInfo::BaseLink& link : type.bases) {
        if (const TypeInfo* base = Find(link.type)) {
            VisitAssets(*base, link.up(const_cast<void*>(self)), visit);
        }
    }
}

// An unregistered struct is skipped silently; ReadStruct reports it when the field is read.
void TypeRegistry::VisitStruct(std::type_index type, const void* self,
                               const AssetVisitor& visit) const {
    if (const TypeInfo* info = Find(type); info && info->kind == TypeKind::Struct) {
        VisitAssets(*info, self, visit);
    }
}

// Has to let go of the owning references VisitAssets reports, or a cycle among unused assets would
// outlive the cache. Fields without a `clear` keep their values.
void TypeRegistry::ClearAssets(const TypeInfo& type, void* self) const {
    for (const FieldInfo& field : type.fields) {
        if (field.clear) field.clear(self);
    }
    for (const TypeInfo::BaseLink& link : type.bases) {
        if (const TypeInfo* base = Find(link.type)) ClearAssets(*base, link.up(self));
    }
}

namespace content_limits {

// The checks here return null for an accepted value and otherwise a phrase to complete a message.
// Zero is accepted by this one and refused by AboveZero.
const char* NotNegative(float value) {
    return value < 0.f ? "is negative" : nullptr;
}

const char* AboveZero(float value) {
    return value <= 0.f ? "is not above 0" : nullptr;
}

// One negative part is enough to refuse: (1, -2, 3) fails, (0, 0, 0) passes.
const char* NotNegativeEach(const glm::vec3& value) {
    return value.x < 0.f || value.y < 0.f || value.z < 0.f ? "has a negative part" : nullptr;
}

// Both ends are included: 1 and 179 pass, 0.5 and 179.5 do not.
const char* FieldOfView(float degrees) {
    return degrees < 1.f || degrees > 179.f ? "is not within 1..179 degrees" : nullptr;
}

}  // namespace content_limits

}  // namespace engine
