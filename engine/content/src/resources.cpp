/*
 * Turns JSON files under one root folder into cached data assets and object templates, and builds
 * scenes and template instances. A load checks the path, then looks in the cache and in the set of
 * paths known to be broken, and goes to the disk last. Reading an asset's fields can lead back
 * into these loads for whatever the fields name. Building hands the JSON to an ObjectBuilder
 * inside one BeginBuild/EndBuild pair. Unloading compares each asset's owner count with the
 * references cached assets hold to one another, so that cycles nobody else holds are freed too.
 */
#include "engine/resources.h"
#include "engine/engine_access.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/engine.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/type_registry.h"
#include "object_builder.h"
#include "quoted.h"

namespace engine {
namespace {

using content_detail::Quoted;

// Object trees nest two JSON levels per level of the hierarchy (object, children array).
constexpr int kMaxJsonDepth = 128;
// Content files are hand-written or exported; anything bigger is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
// Assets referring to assets load depth first; a chain this long is a content mistake.
constexpr int kMaxLoadDepth = 64;

// Refused paths may hold anything (they can come from stored settings): keep the log readable.
std::string Printable(std::string_view text) {
    // Control bytes become \x and two hex digits: a newline (0x0a) gives 0x0a >> 4 = 0 and 0x0a &
    // 15 = 10, so "\x0a". Bytes from 0x80 up pass through unchanged, which keeps UTF-8 names
    // readable.
    std::string out;
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, count as
        // below 0x20 and index kHex with a negative number.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            static const char* kHex = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

void ReportRefused(std::string_view path, const std::string& why) {
    Log::Error("content error: refused resource path " + Quoted(Printable(path)) + ": " + why);
}

// Messages name a file relative to the root: "ui/font" is shown as "ui/font.json".
std::string DisplayName(std::string_view path) {
    return std::string(path) + ".json";
}

// Missing comes back without a message, so the caller decides whether that is an error; Failed has
// already been logged.
enum class ReadOutcome { Read, Missing, Failed };

// What a path that is there but not a file (a symlink to one counts as one) is, for messages.
std::string KindOfNonFile(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
        case file_type::directory:
            return "a folder";
        case file_type::fifo:
            return "a FIFO";
        case file_type::block:
        case file_type::character:
            return "a device";
        case file_type::socket:
            return "a socket";
        default:
            return "not a regular file";
    }
}

// Only nothing at all at the path is a missing resource; anything else there that cannot be
// read as a file is reported as what it is. Nothing but a regular file is ever opened, so a
// FIFO or a device cannot hold the loader up.
ReadOutcome ReadText(const std::filesystem::path& file, const std::string& display,
                     std::string& text) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // The type is tested before the error code, because a path with nothing at it may set the code
    // as well.
    if (status.type() == std::filesystem::file_type::not_found) return ReadOutcome::Missing;
    if (!std::filesystem::is_regular_file(status)) {
        Log::Error("content error: " + display + ": " +
                   (error ? "cannot be read (" + error.message() + ")"
                          : "is " + KindOfNonFile(status.type()) + ", not a content file"));
        return ReadOutcome::Failed;
    }
    // The size is checked before any byte is read, which bounds the memory a load takes. The error
    // goes first because a failed file_size returns the largest possible number. The limit is 32 *
    // 1048576 = 33554432 bytes, and a file of exactly that size passes.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        Log::Error("content error: " + display + ": cannot be read (" + error.message() + ")");
        return ReadOutcome::Failed;
    }
    if (size > kMaxFileBytes) {
        Log::Error("content error: " + display + ": " + std::to_string(size) +
                   " bytes is more than a content file may hold");
        return ReadOutcome::Failed;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Catches a file that passed the checks above but could not be opened. An empty file sets the
    // fail bit on `buffer`, not on `in`, so it counts as read and its empty text goes on to the
    // parser.
    if (!in.good() && !in.eof()) {
        Log::Error("content error: " + display + ": cannot be read");
        return ReadOutcome::Failed;
    }
    text = std::move(buffer).str();
    return ReadOutcome::Read;
}

// An empty result means the parse error has been logged, so callers just stop.
std::optional<nlohmann::json> ParseContent(std::string_view text, const std::string& display) {
    json::ParseResult result = json::Parse(text, kMaxJsonDepth);
    if (result.value) return std::move(result.value);
    Log::Error("content error: " + display + ": " + result.error + "; nothing is loaded from it");
    return std::nullopt;
}

// An unknown key is reported but does not stop the load. `document` must be an object; callers
// check that first.
void ReportUnknownKeys(const nlohmann::json& document,
                       std::initializer_list<std::string_view> known, ReadContext& context) {
    for (const auto& [key, value] : document.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            auto scope = context.Enter(key);
            context.Error("unknown key");
        }
    }
}

}  // namespace

// ---- Template --------------------------------------------------------------------------

Template::Template(std::string path, nlohmann::json root)
    : path_(std::move(path)), root_(std::make_unique<const nlohmann::json>(std::move(root))) {}

Template::~Template() = default;

// ---- Resources -------------------------------------------------------------------------

Resources::Resources(std::filesystem::path root, const TypeRegistry& registry)
    : root_(std::move(root)), registry_(registry) {}

// Collecting before the maps go breaks cycles among assets nobody else holds, which would
// otherwise keep each other alive after the cache is gone. The registry is still used here, so it
// has to outlive this object.
Resources::~Resources() {
    CollectAssets(true);
    templates_.clear();
}

// Returns an empty string for an acceptable path, otherwise the reason as a phrase that starts
// with "it". The check works on the text alone and does not touch the disk. An empty path is
// accepted only for a folder, where it means the root.
std::string Resources::CheckPath(std::string_view path, bool folder) {
    if (path.empty()) return folder ? "" : "it is empty";
    if (path.find('\0') != std::string_view::npos) return "it holds a NUL byte";
    if (path.find('\\') != std::string_view::npos) return "it holds a backslash";
    if (path.front() == '/') return "it is absolute";
    if (path.find(':') != std::string_view::npos) return "it names a drive or scheme (':')";
    // One trailing slash is allowed on a folder: "ui/" is checked as "ui", while "ui//" becomes
    // "ui/" and fails below for its empty last part.
    if (folder && path.back() == '/') path.remove_suffix(1);
    // The bound is <= so that a trailing slash still yields a last, empty part: for "a/" (size 2)
    // the first part ends at 1, start becomes 2 and the part there is empty. For "a/b" (size 3)
    // start ends at 4 and the loop stops. The min turns "no further slash" into the end of the
    // path.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty()) return "it has an empty part";
        if (part == "..") return "it climbs out of its folder (\"..\")";
        if (part == ".") return "it has a \".\" part";
        start = end + 1;
    }
    return "";
}

// Does no checking of its own, so CheckPath must have accepted `path` before. The suffix is
// appended, not substituted: "a.b" gives "a.b.json".
std::filesystem::path Resources::FileOf(std::string_view path) const {
    return root_ / (std::string(path) + ".json");
}

// True says that a regular file is there, not that it parses or holds a known type. A disk error
// counts as false.
bool Resources::Exists(std::string_view path) const {
    if (std::string why = CheckPath(path); !why.empty()) {
        ReportRefused(path, why);
        return false;
    }
    std::error_code error;
    return std::filesystem::is_regular_file(FileOf(path), error);
}

// Sets `outcome` only for a missing file; for other failures the caller's value stands, so the
// caller has to set it to Broken beforehand. A missing path does not go into broken_, so a file
// that appears later is found by the next load.
std::optional<nlohmann::json> Resources::ReadDocument(std::string_view path,
                                                      const std::string& display,
                                                      LoadStatus& outcome) {
    std::string text;
    switch (ReadText(FileOf(path), display, text)) {
        case ReadOutcome::Missing:
            outcome = LoadStatus::Missing;
            return std::nullopt;
        case ReadOutcome::Failed:
            // From here on loads of this path return null without touching the disk, until
            // UnloadUnused clears the set.
            broken_.emplace(path);
            return std::nullopt;
        case ReadOutcome::Read:
            break;
    }
    std::optional<nlohmann::json> document = ParseContent(text, display);
    if (!document) broken_.emplace(path);  // reported once, not on every reference to it
    return document;
}

// The status starts as Broken, and each exit that means something else overwrites it. Refused,
// Missing and WrongKind are not logged here, because the caller knows where the reference stands;
// the content errors found below are logged on the spot. A null result goes with a status other
// than Loaded.
std::shared_ptr<Asset> Resources::LoadAsset(std::string_view path, LoadStatus* status) {
    LoadStatus ignored;
    LoadStatus& outcome = status ? *status : ignored;
    outcome = LoadStatus::Broken;
    if (!CheckPath(path).empty()) {
        outcome = LoadStatus::Refused;
        return nullptr;
    }
    // In a reference cycle the cached asset may be one whose fields are still being read further
    // up the call stack.
    if (const auto cached = assets_.find(path); cached != assets_.end()) {
        outcome = LoadStatus::Loaded;
        return cached->second.asset;
    }
    if (broken_.count(path)) return nullptr;

    const std::string display = DisplayName(path);
    std::optional<nlohmann::json> document = ReadDocument(path, display, outcome);
    if (!document) return nullptr;
    ReadContext context(registry_, this, display);
    if (!document->is_object()) {
        context.Expected("an object", *document);
        broken_.emplace(path);
        return nullptr;
    }
    const auto type = document->find("type");
    // The file is a sound template asked for as an asset, so it stays out of broken_: LoadTemplate
    // looks in the same set and would then refuse it.
    if (type == document->end() && document->contains("template")) {
        outcome = LoadStatus::WrongKind;
        return nullptr;
    }
    // A null `info` after the block is the one sign of failure. The branches that find a type but
    // reject it therefore have to reset it to null.
    const TypeInfo* info = nullptr;
    {
        auto scope = context.Enter("type");
        if (type == document->end() || !type->is_string()) {
            context.Error("a data asset needs a \"type\" string");
        } else if (info = registry_.Find(type->get_ref<const std::string&>()); !info) {
            context.Error("unknown asset type " + type->dump());
        } else if (info->kind != TypeKind::Asset) {
            context.Error(type->dump() + " is not a data asset type");
            info = nullptr;
        } else if (!info->makeAsset) {
            context.Error(type->dump() + " is abstract");
            info = nullptr;
        }
    }
    if (!info) {
        broken_.emplace(path);
        return nullptr;
    }
    // The outermost load sees depth 0, so 64 nested assets load and the 65th is refused. The path
    // is not marked broken, since the same file may load well from a shorter chain.
    if (loadDepth_ >= kMaxLoadDepth) {
        context.Error("asset references nest deeper than " + std::to_string(kMaxLoadDepth));
        return nullptr;
    }

    // Cached before its fields are read, so assets referring back to it (a cycle) get this one.
    std::shared_ptr<Asset> asset = info->makeAsset();
    asset->SetAssetPath(std::string(path));
    // The address the type's fields are read through. It is kept in the cache entry because
    // CollectAssets visits and clears the fields through it later.
    void* self = info->assetSelf(asset.get());
    assets_.emplace(std::string(path), CachedAsset{asset, info, self});
    // ReadFields can call LoadAsset again for the assets the fields name, and the counter measures
    // that nesting. A std::exception thrown by a field's reader is caught in there, so the count
    // still comes back down.
    ++loadDepth_;
    registry_.ReadFields(*info, self, *document, context, {"type"});
    --loadDepth_;
    // Fields that failed were reported but do not fail the asset: it stays cached with whatever
    // could be read.
    outcome = LoadStatus::Loaded;
    return asset;
}

// Adds the messages that the version with a status leaves to its caller. A missing file gives null
// without a message.
std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
    LoadStatus status = LoadStatus::Loaded;
    auto found = LoadTemplate(path, &status);
    if (status == LoadStatus::Refused) ReportRefused(path, CheckPath(path));
    if (status == LoadStatus::WrongKind) {
        Log::Error("content error: " + DisplayName(path) +
                   ": is a data asset, not an object template");
    }
    return found;
}

// Goes through the same steps as LoadAsset and shares broken_ with it. Only the root's shape is
// checked here; the rest of the tree is first looked at when an instance is built.
std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path, LoadStatus* status) {
    LoadStatus ignored;
    LoadStatus& outcome = status ? *status : ignored;
    outcome = LoadStatus::Broken;
    if (!CheckPath(path).empty()) {
        outcome = LoadStatus::Refused;
        return nullptr;
    }
    if (const auto cached = templates_.find(path); cached != templates_.end()) {
        outcome = LoadStatus::Loaded;
        return cached->second;
    }
    if (broken_.count(path)) return nullptr;

    const std::string display = DisplayName(path);
    std::optional<nlohmann::json> document = ReadDocument(path, display, outcome);
    if (!document) return nullptr;
    ReadContext context(registry_, this, display);
    const auto root = document->is_object() ? document->find("template") : document->end();
    // A sound data asset, so it is not marked broken and LoadAsset can still read it. A file with
    // both keys passes as a template here, with "type" reported as an unknown key, whereas
    // LoadAsset goes by its "type".
    if (document->is_object() && root == document->end() && document->contains("type")) {
        outcome = LoadStatus::WrongKind;
        return nullptr;
    }
    if (!document->is_object() || root == document->end()) {
        context.Error("a template file holds {\"template\": {...}}");
        broken_.emplace(path);
        return nullptr;
    }
    ReportUnknownKeys(*document, {"template"}, context);
    {
        auto scope = context.Enter("template");
        // Checked before caching, so a cached template has an object with a "name" string as its
        // root.
        const auto name = root->is_object() ? root->find("name") : root->end();
        if (!root->is_object() || name == root->end() || !name->is_string()) {
            context.Error("the template's root needs to be an object with a \"name\" string");
            broken_.emplace(path);
            return nullptr;
        }
    }
    // Moves the tree out of `document`, so neither `document` nor `root` may be read after this.
    auto loaded = std::make_shared<const Template>(std::string(path), std::move(*root));
    templates_.emplace(std::string(path), loaded);
    outcome = LoadStatus::Loaded;
    return loaded;
}

// Returns paths as the load functions take them, without ".json" and with the folder in front:
// "ui" holding font.json gives "ui/font". Subfolders are not searched, and a folder that does not
// exist gives an empty list without a message.
std::vector<std::string> Resources::ListFolder(std::string_view folder) const {
    std::vector<std::string> paths;
    if (std::string why = CheckPath(folder, true); !why.empty()) {
        ReportRefused(folder, why);
        return paths;
    }
    // Drops the slash CheckPath allowed, so that joining below puts exactly one between folder and
    // name.
    if (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    std::error_code error;
    std::filesystem::directory_iterator it(root_ / std::string(folder), error);
    std::vector<std::string> names;
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::path& file = it->path();
        // A separate error code, so an entry whose type cannot be read is skipped without ending
        // the loop, which stops on `error`.
        std::error_code typeError;
        if (file.extension() != ".json" || !it->is_regular_file(typeError)) continue;
        std::string name = file.stem().string();
        // A file name the loader would refuse (a backslash, a colon) is not a resource.
        if (!name.empty() && name.find_first_of("\\:") == std::string::npos) {
            names.push_back(std::move(name));
        }
    }
    // Directory iteration has no defined order; sorting makes the result the same on every system.
    std::sort(names.begin(), names.end());
    for (std::string& name : names) {
        paths.push_back(folder.empty() ? std::move(name) : std::string(folder) + "/" + name);
    }
    return paths;
}

// Assets go first because their fields may hold templates, whose count can fall to 1 (the cache
// alone) only once those assets are gone. Clearing broken_ lets corrected files be read again.
void Resources::UnloadUnused() {
    CollectAssets(false);
    std::erase_if(templates_, [](const auto& entry) { return entry.second.use_count() == 1; });
    broken_.clear();
}

// Two cached assets A and B that own each other have a use count of 2 each: the cache and the
// other one. That leaves 2 - 1 - 1 = 0 outside owners, so both go. If a component also holds A,
// its sum is 3 - 1 - 1 = 1, so A is live and B stays because A reaches it. With `everything`, live
// assets leave the cache too, but their fields are not cleared.
void Resources::CollectAssets(bool everything) {
    std::map<const Asset*, CachedAsset*> byAddress;
    // Points into the cache entries, so assets_ must not gain or lose any until the last step.
    for (auto& [path, entry] : assets_) byAddress.emplace(entry.asset.get(), &entry);
    const auto visitFields = [&](const CachedAsset& entry, const AssetVisitor& visit) {
        registry_.VisitAssets(*entry.type, entry.self, visit);
    };

    // An asset is held from outside when it has more owners than the cache and the other
    // cached assets; whatever those reach stays, the rest is unheld (cycles included).
    std::map<const Asset*, long> heldByCache;
    for (const auto& [path, entry] : assets_) {
        visitFields(entry, [&](const Asset* target, bool owning) {
            // References that do not own are left out, since they add nothing to use_count and
            // subtracting them would hide an outside owner.
            if (owning && byAddress.count(target)) ++heldByCache[target];
        });
    }
    std::set<const Asset*> live;
    std::vector<const Asset*> reach;
    for (const auto& [path, entry] : assets_) {
        const Asset* address = entry.asset.get();
        // The 1 is the cache's own reference. An asset no other cached one owns gets a fresh 0
        // from the map.
        if (entry.asset.use_count() - 1 - heldByCache[address] > 0) {
            live.insert(address);
            reach.push_back(address);
        }
    }
    // Spreads from the assets held outside. The insert succeeds once per asset, so each is queued
    // once and cycles end. Here references that do not own count too, so their targets stay
    // cached.
    while (!reach.empty()) {
        const CachedAsset& entry = *byAddress[reach.back()];
        reach.pop_back();
        visitFields(entry, [&](const Asset* target, bool) {
            if (byAddress.count(target) && live.insert(target).second) reach.push_back(target);
        });
    }
    // Clearing the asset fields of the unheld ones breaks their cycles; dropping them from
    // the cache then frees them.
    for (auto& [path, entry] : assets_) {
        // The cache still owns its entries during this loop, so clearing one asset's fields cannot
        // destroy another that is yet to be visited.
        if (!live.count(entry.asset.get())) registry_.ClearAssets(*entry.type, entry.self);
    }
    if (everything) {
        assets_.clear();
    } else {
        std::erase_if(assets_,
                      [&](const auto& item) { return !live.count(item.second.asset.get()); });
    }
}

// Says why a typed request got nothing. For Loaded the file was fine but its asset has another
// type; typeid on the dereferenced pointer gives the actual class, not Asset.
void Resources::ReportWrongType(std::string_view path, LoadStatus status, const Asset* asset,
                                const std::type_info& wanted) const {
    switch (status) {
        case LoadStatus::Loaded:
            if (asset) {
                Log::Error("content error: " + DisplayName(path) + ": is a " +
                           registry_.NameOf(typeid(*asset)) + ", not a " +
                           registry_.NameOf(wanted));
            }
            break;
        case LoadStatus::Refused:
            // The status does not carry the reason, so the check runs again to get it.
            ReportRefused(path, CheckPath(path));
            break;
        case LoadStatus::WrongKind:
            Log::Error("content error: " + DisplayName(path) +
                       ": is an object template, not a data asset");
            break;
        case LoadStatus::Missing:  // callers test for it
        case LoadStatus::Broken:
            break;  // reported as it was read
    }
}

void Resources::ReportEmptyTemplateRef() {
    Log::Error("content error: cannot instantiate: the template reference is empty");
}

// Destroys the whole instance, through the engine the root belongs to.
void Resources::DiscardInstance(GameObject& root, const Template& source,
                                const std::type_info& wanted) const {
    Log::Error("content error: " + DisplayName(source.Path()) + ": the template's root has no " +
               registry_.NameOf(wanted) + "; the new instance is destroyed");
    root.GetEngine().Destroy(&root);
}

// ---- Objects ---------------------------------------------------------------------------

GameObject* Resources::Instantiate(const Template& source, Transform* parent) {
    return Build(nullptr, source, parent, nullptr, nullptr);
}

GameObject* Resources::Instantiate(Engine& engine, const Template& source, Transform* parent) {
    return Build(&engine, source, parent, nullptr, nullptr);
}

GameObject* Resources::Instantiate(const Template& source, const glm::vec3& position,
                                   const glm::quat& rotation, Transform* parent) {
    return Build(nullptr, source, parent, &position, &rotation);
}

// The parent's engine wins over the one passed in, and the current engine is the last resort. Null
// `position` keeps the template's own placement. `rotation` is read whenever `position` is set, so
// both must be given or neither.
GameObject* Resources::Build(Engine* engine, const Template& source, Transform* parent,
                             const glm::vec3* position, const glm::quat* rotation) {
    if (parent) {
        engine = &parent->GetGameObject().GetEngine();
    } else if (!engine) {
        engine = Engine::Current();
    }
    if (!engine) {
        Log::Error("content error: " + DisplayName(source.Path()) +
                   ": cannot be instantiated without a running engine");
        return nullptr;
    }
    ReadContext context(registry_, this, DisplayName(source.Path()));
    // A template's content errors are logged for its first instance and silenced for later ones,
    // so creating hundreds does not flood the log.
    context.SetQuiet(source.reported_);
    source.reported_ = true;

    // Must be matched by EndBuild, also when Create returns null, so there must be no return in
    // between.
    EngineAccess::BeginBuild(*engine);
    ObjectBuilder builder(*engine, registry_, context);
    Scene* scene = parent ? nullptr : &engine->Scenes().SceneForNewObjects();
    GameObject* root = builder.Create(source.Root(), parent, scene, "template");
    if (root) {
        builder.SetFields();
        // Comes after the fields, so it replaces the position and rotation the template gave.
        if (position) root->GetTransform().SetPositionAndRotation(*position, *rotation);
    }
    EngineAccess::EndBuild(*engine);
    return root;
}

bool Resources::HasScene(std::string_view name) const {
    const std::string path = "scenes/" + std::string(name);
    if (std::string why = CheckPath(path); !why.empty()) {
        ReportRefused(path, why);
        return false;
    }
    // Anything at the scene's path is the scene: a folder or a FIFO there is a broken scene
    // file, which loading reports as what it is, not a scene that does not exist.
    std::error_code error;
    return std::filesystem::status(FileOf(path), error).type() !=
           std::filesystem::file_type::not_found;
}

// False means nothing was built and the reason is logged. True does not promise that every object
// came out well: bad ones are reported and the rest is kept. Scene files are neither cached nor
// entered in broken_, so each call reads the file afresh.
bool Resources::BuildScene(std::string_view name, Scene& scene, Engine& engine) {
    const std::string path = "scenes/" + std::string(name);
    if (std::string why = CheckPath(path); !why.empty()) {
        ReportRefused(path, why);
        return false;
    }
    const std::string display = DisplayName(path);
    std::string text;
    const ReadOutcome outcome = ReadText(FileOf(path), display, text);
    // ReadText leaves a missing file unreported; here it is an error, because the scene was asked
    // for by name.
    if (outcome == ReadOutcome::Missing) {
        Log::Error("content error: " + display + ": no such scene file");
    }
    if (outcome != ReadOutcome::Read) return false;
    std::optional<nlohmann::json> document = ParseContent(text, display);
    if (!document) return false;
    ReadContext context(registry_, this, display);
    const auto objects = document->is_object() ? document->find("objects") : document->end();
    if (!document->is_object() || objects == document->end() || !objects->is_array()) {
        context.Error("a scene file holds {\"objects\": [...]}");
        return false;
    }
    ReportUnknownKeys(*document, {"objects"}, context);

    EngineAccess::BeginBuild(engine);
    ObjectBuilder builder(engine, registry_, context);
    // One builder takes all root objects before any field is set, so a component in objects[0] can
    // refer to an object in objects[5]. A null from Create was reported there, and the loop goes
    // on.
    for (std::size_t i = 0; i < objects->size(); ++i) {
        builder.Create((*objects)[i], nullptr, &scene, "objects[" + std::to_string(i) + "]");
    }
    builder.SetFields();
    EngineAccess::EndBuild(engine);
    return true;
}

// ---- Free functions --------------------------------------------------------------------

GameObject* Instantiate(const Template& source, Transform* parent) {
    // Null has already been logged by ResourcesFor, so it is passed on without another message.
    Resources* resources = content_detail::ResourcesFor(parent);
    return resources ? resources->Instantiate(source, parent) : nullptr;
}

GameObject* Instantiate(const Template& source, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent) {
    Resources* resources = content_detail::ResourcesFor(parent);
    return resources ? resources->Instantiate(source, position, rotation, parent) : nullptr;
}

namespace content_detail {
// Looks at the parent's engine first, as Build does, so the instance is made by the Resources of
// the engine it will live in.
Resources* ResourcesFor(Transform* parent) {
    Engine* engine = parent ? &parent->GetGameObject().GetEngine() : Engine::Current();
    Resources* resources = engine ? engine->Get<Resources>() : nullptr;
    if (!resources)
        Log::Error("content error: cannot instantiate: the engine has no Resources service");
    return resources;
}
}  // namespace content_detail

}  // namespace engine
