#include "racing/race_ranking.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <limits>
#include <optional>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "bots/parkour_area.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "flow/gameplay_manager.h"
#include "player/player.h"
#include "racing/bot_manager.h"
#include "racing/hide_near_camera.h"
#include "racing/parkour_area_manager.h"
#include "racing/parkour_bot.h"

namespace parkour {

namespace {

// After the name of a racer who has finished, in the ranking.
constexpr const char* kFinishedMark = " \u2713";

}  // namespace

bool RaceProgress::operator<(const RaceProgress& other) const {
    if (finished != other.finished) return other.finished;
    if (finished) return finishTime > other.finishTime;
    if (area != other.area) return area < other.area;
    if (depth != other.depth) return depth < other.depth;
    return distance > other.distance;
}

void RouteMap::Build(const std::vector<ParkourArea*>& areas) {
    depth_.clear();
    area_.clear();
    groups_.clear();
    // Each group lies in the area it hangs under; the areas' own first groups mark theirs.
    auto areaOf = [](const AreaPointGroup& group) {
        for (const engine::Transform* t = &group.GetTransform(); t; t = t->Parent())
            if (const auto* area = t->GetGameObject().GetComponent<ParkourArea>())
                return area->Index();
        return -1;
    };
    if (areas.empty() || !areas.front() || !areas.front()->FirstPointGroup) return;
    std::deque<const AreaPointGroup*> open{areas.front()->FirstPointGroup.Get()};
    depth_[open.front()] = 0;
    while (!open.empty()) {
        const AreaPointGroup* group = open.front();
        open.pop_front();
        groups_.push_back(group);
        area_[group] = areaOf(*group);
        for (const auto& next : group->NextGroups) {
            const AreaPointGroup* n = next.Get();
            if (!n || depth_.contains(n)) continue;
            depth_[n] = depth_[group] + 1;
            open.push_back(n);
        }
    }
}

int RouteMap::DepthOf(const AreaPointGroup* group) const {
    const auto found = depth_.find(group);
    return found == depth_.end() ? -1 : found->second;
}

int RouteMap::AreaOf(const AreaPointGroup* group) const {
    const auto found = area_.find(group);
    return found == area_.end() ? -1 : found->second;
}

namespace {

// Measures to the nearest existing point of the group. If there is none, best keeps its starting
// maximum and the group's own position is used instead.
float DistanceToGroup(const AreaPointGroup& group, const glm::vec3& position) {
    float best = std::numeric_limits<float>::max();
    for (const auto& point : group.Points)
        if (point) best = std::min(best, glm::distance(point->Position(), position));
    return best == std::numeric_limits<float>::max()
               ? glm::distance(group.GetTransform().Position(), position)
               : best;
}

}  // namespace

RaceProgress RouteMap::Progress(const AreaPointGroup* group, const glm::vec3& position) const {
    RaceProgress progress;
    if (!group) return progress;
    progress.area = AreaOf(group);
    progress.depth = DepthOf(group);
    progress.distance = DistanceToGroup(*group, position);
    return progress;
}

// On a tie the group met first in the breadth-first walk is kept, since only a strictly smaller
// distance replaces it. An empty map gives null, which Progress accepts.
const AreaPointGroup* RouteMap::NearestGroup(const glm::vec3& position) const {
    const AreaPointGroup* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const AreaPointGroup* group : groups_) {
        const float distance = DistanceToGroup(*group, position);
        if (distance < best) {
            best = distance;
            nearest = group;
        }
    }
    return nearest;
}

ConnectText::ConnectText() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void ConnectText::Awake() {
    if (engine::ui::Text* label = text.Get()) label->text.clear();
}

void ConnectText::Show(const std::string& name, bool isConnect) {
    engine::ui::Text* label = text.Get();
    if (!label) return;
    std::string line = name + (isConnect ? " joined the race" : " left the race");
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char may hold.
    if (showUpperCase)
        std::transform(line.begin(), line.end(), line.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    label->text = line;
    label->color = isConnect ? connectColor : disconnectColor;
    shownFor_ = 0.f;
}

void ConnectText::Update() {
    engine::ui::Text* label = text.Get();
    // A negative shownFor_ means no notice is running; Show restarts the clock by setting it to 0.
    if (!label || shownFor_ < 0.f) return;
    shownFor_ += GetTime().deltaTime;
    const float fading = shownFor_ - timeShow;
    if (fading <= 0.f) return;
    // With timeShow 2 and timeFade 0.5, alpha is 0.5 at 2.25 s and the text is cleared at 2.5 s.
    // Testing timeFade first also keeps the division below from dividing by zero.
    if (timeFade <= 0.f || fading >= timeFade) {
        label->text.clear();
        shownFor_ = -1.f;
        return;
    }
    label->SetAlpha(1.f - fading / timeFade);
}

RankUI::RankUI() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void RankUI::Start() {
    ParkourBotManager::OnConnectNotify.Add(
        *this, [this](const std::string& name, bool connect) { PushNotification(name, connect); });
}

void RankItem::SetData(const std::shared_ptr<ProfileData>& /*data*/, int /*index*/) {}

void RankUI::PushNotification(const std::string& name, bool connect) {
    if (ConnectText* notice = connectText.Get()) notice->Show(name, connect);
}

void RankUI::Update() {
    if (delayUpdate.Call(GetEngine())) UpdateRank();
}

RouteMap BuildRoute() {
    RouteMap route;
    if (const ParkourAreaManager* areas = ParkourAreaManager::Ins()) {
        std::vector<ParkourArea*> list;
        for (const auto& area : areas->Areas()) list.push_back(area.Get());
        route.Build(list);
    }
    return route;
}

namespace {

// The list is short and sorted four times a second: an insertion sort keeps equal racers in
// their order as a stable sort does, without the buffer a stable sort allocates.
void SortBestFirst(std::vector<RankEntry>& entries) {
    for (std::size_t i = 1; i < entries.size(); ++i) {
        for (std::size_t j = i; j > 0 && entries[j - 1].progress < entries[j].progress; --j)
            std::swap(entries[j - 1], entries[j]);
    }
}

// The next line of `entries`, added only when the list is longer than ever before. A name
// fits in the line's own room (the racers' names are short), so a new line allocates nothing;
// a longer one makes its line grow once.
RankEntry& NextEntry(std::vector<RankEntry>& entries, std::size_t& used) {
    if (used == entries.size()) entries.emplace_back();
    return entries[used++];
}

}  // namespace

void RankRacers(const RouteMap& route, std::vector<RankEntry>& entries) {
    std::size_t used = 0;
    const ParkourBotManager* bots = ParkourBotManager::Ins();
    const GameplayManagerPZ* gameplay = GameplayManagerPZ::Ins();
    if (const PlayerPZ* player = gameplay ? gameplay->Player() : nullptr) {
        const glm::vec3 position = player->GetTransform().Position();
        RankEntry& entry = NextEntry(entries, used);
        entry.name = "You";
        entry.isPlayer = true;
        entry.progress = route.Progress(route.NearestGroup(position), position);
        if (const auto finish = bots ? bots->PlayerFinishTime() : std::nullopt) {
            entry.progress.finished = true;
            entry.progress.finishTime = *finish;
        }
    }
    if (bots) {
        for (const auto& ref : bots->CreatedBots()) {
            const ParkourBot* bot = ref.Get();
            if (!bot) continue;
            RankEntry& entry = NextEntry(entries, used);
            entry.name = bot->DisplayName;
            entry.isPlayer = false;
            entry.progress =
                route.Progress(bot->CurrentPointGroup(), bot->GetTransform().Position());
            entry.progress.finished = bot->HasFinished();
            entry.progress.finishTime = bot->FinishTime();
        }
    }
    entries.resize(used);
    SortBestFirst(entries);
}

std::vector<RankEntry> RankRacers(const RouteMap& route) {
    std::vector<RankEntry> entries;
    RankRacers(route, entries);
    return entries;
}

void RankUI::UpdateRank() {
    ParkourBotManager* bots = ParkourBotManager::Ins();
    if (!ParkourAreaManager::Ins() || !bots) return;
    if (route_.Empty()) {
        route_ = BuildRoute();
        if (route_.Empty()) return;
        // Both lists are made room for a full race at once, so a racer joining later never
        // makes one grow.
        constexpr std::size_t kRacersRoom = 64;
        entries_.reserve(kRacersRoom);
        spare_.reserve(kRacersRoom);
    }
    // Worked out into the spare list, which becomes the shown one: both keep their room.
    RankRacers(route_, spare_);
    const bool changed =
        spare_.size() != entries_.size() ||
        !std::equal(spare_.begin(), spare_.end(), entries_.begin(),
                    [](const RankEntry& a, const RankEntry& b) { return a.name == b.name; });
    std::swap(entries_, spare_);
    Draw();
    if (changed) bots->OnUpdateRank.Invoke();
}

void RankUI::Draw() {
    engine::ui::Text* label = rankText.Get();
    if (!label) return;
    std::string& lines = lines_;
    lines.clear();
    // Room for a long list of long names, so a racer joining never makes the text grow.
    constexpr std::size_t kTextRoom = 512;
    lines.reserve(kTextRoom);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const bool shown = static_cast<int>(i) < maxLines || entries_[i].isPlayer;
        if (!shown) continue;
        if (!lines.empty()) lines += '\n';
        char place[24];
        std::snprintf(place, sizeof place, "%zu. ", i + 1);
        lines += place;
        lines += entries_[i].name;
        if (entries_[i].progress.finished) lines += kFinishedMark;
    }
    if (label->text != lines) {
        label->text.reserve(kTextRoom);
        label->text = lines;
    }
}

namespace {

// A box on the screen, pixels from the bottom-left corner.
struct ScreenBox {
    glm::vec2 min{std::numeric_limits<float>::max()};
    glm::vec2 max{std::numeric_limits<float>::lowest()};

    void Add(glm::vec2 point) {
        min = glm::min(min, point);
        max = glm::max(max, point);
    }
    bool Overlaps(const ScreenBox& other) const {
        return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y &&
               other.min.y < max.y;
    }
};

// Where `rect` shows on the screen; `camera` is null for a screen-space overlay.
ScreenBox BoxOnScreen(const engine::ui::RectTransform& rect, const engine::Camera* camera) {
    const engine::ui::Rect local = rect.GetRect();
    const engine::Transform& transform = rect.GetTransform();
    ScreenBox box;
    for (const glm::vec2 corner : {local.min, local.Max(), glm::vec2(local.min.x, local.Max().y),
                                   glm::vec2(local.Max().x, local.min.y)})
        box.Add(engine::ui::WorldToScreenPoint(camera, transform.TransformPoint({corner, 0.f})));
    return box;
}

// Below this a graphic is not seen (the touch areas are fully clear).
constexpr float kSeenAlpha = 0.05f;

// Something the screen-space interface draws now: a visible image or a label with text.
bool IsDrawnOnTheScreen(const engine::ui::Graphic& graphic) {
    // Cheapest first: the colour walks up through the canvas groups.
    if (!graphic.IsActiveAndEnabled()) return false;
    const engine::ui::Canvas* canvas = graphic.GetCanvas();
    if (!canvas || canvas->EffectiveRenderMode() != engine::ui::RenderMode::ScreenSpaceOverlay)
        return false;
    const auto* label = dynamic_cast<const engine::ui::Text*>(&graphic);
    if (label && label->text.empty()) return false;
    return graphic.DrawColor().a > kSeenAlpha;
}

// Where the screen-space interface draws in the current frame. Every tag would find the same
// boxes, so the first tag to ask in a frame works them out and the others read them: the
// search of every graphic and its corners is paid once a frame, not once per bot.
class DrawnInterface {
public:
    struct Drawn {
        const engine::ui::Graphic* graphic;
        ScreenBox box;
    };

    const std::vector<Drawn>& BoxesFor(const BotNameTagPZ& asker) {
        const engine::Time& time = asker.GetEngine().GetTime();
        // Outside a frame (set-up code, a test calling in) nothing says the interface stood
        // still since the last look, so it is looked at again.
        const bool fresh = time.inFrame && maker_ && &maker_->GetEngine() == &asker.GetEngine() &&
                           frame_ == time.frameCount;
        if (fresh) return boxes_;
        // The maker goes with its engine, so an engine made later never reads these.
        maker_ = engine::Ref<const engine::Component>(&asker);
        frame_ = time.frameCount;
        boxes_.clear();
        asker.GetEngine().FindObjectsOfType(found_);
        for (const engine::ui::Graphic* graphic : found_) {
            if (IsDrawnOnTheScreen(*graphic))
                boxes_.push_back({graphic, BoxOnScreen(graphic->GetRectTransform(), nullptr)});
        }
        return boxes_;
    }

private:
    engine::Ref<const engine::Component> maker_;
    std::int64_t frame_ = 0;
    std::vector<Drawn> boxes_;
    std::vector<engine::ui::Graphic*> found_;
};

DrawnInterface& TheDrawnInterface() {
    thread_local DrawnInterface drawn;
    return drawn;
}

// The level hides a tag only when it stands this far (metres) short of the tag, so a tag
// brushing a wall's top or a ceiling still shows.
constexpr float kTagClearance = 0.15f;
// Things that move (the player's capsule, a projectile) are looked through; past this many
// of them on one ray the tag is taken as seen.
constexpr int kMostMoversLookedThrough = 4;
// How far past a mover's surface the ray starts again: inside it, so it is not hit again.
constexpr float kPastAMover = 0.01f;

// Solid, still level: not a character's capsule and not moved as a body. A door or a raised
// bridge is level too: while it stands in the way, it hides what is behind it.
bool IsStillLevel(const engine::Collider& collider) {
    if (dynamic_cast<const engine::CharacterController*>(&collider)) return false;
    return collider.GetGameObject().GetComponent<engine::Rigidbody>() == nullptr;
}

// Whether the still level meets the ray from `from` along the unit `direction` within
// `distance` metres. Triggers are never in the way.
bool LevelBetween(engine::PhysicsWorld& world, glm::vec3 from, const glm::vec3& direction,
                  float distance) {
    for (int movers = 0; movers <= kMostMoversLookedThrough && distance > 0.f; ++movers) {
        const std::optional<engine::RaycastHit> hit = world.Raycast(
            from, direction, distance, engine::kAllLayers, engine::TriggerQuery::Ignore);
        if (!hit) return false;
        const engine::Collider* collider = hit->collider.Get();
        if (collider && IsStillLevel(*collider)) return true;
        from = hit->point + direction * kPastAMover;
        distance -= hit->distance + kPastAMover;
    }
    return false;
}

}  // namespace

BotNameTagPZ::BotNameTagPZ() {
    UseFrameHooks(engine::FrameHooks::LateUpdate);
}

void BotNameTagPZ::LateUpdate() {
    if (!looked_) {
        looked_ = true;
        authoredScale_ = GetTransform().LocalScale();
        for (engine::Transform* t = GetTransform().Parent(); t && !bot_; t = t->Parent())
            bot_ = t->GetGameObject().GetComponent<ParkourBot>();
        for (engine::Transform* t = GetTransform().Parent(); t && !body_; t = t->Parent())
            body_ = t->GetGameObject().GetComponent<HideNearCameraPZ>();
    }
    if (engine::ui::Text* label = text.Get(); label && bot_ && label->text != bot_->DisplayName)
        label->text = bot_->DisplayName;
    if (engine::Camera* camera = engine::Camera::Main(GetEngine())) {
        FaceAndSize(*camera);
        ShowOrHide(*camera);
    }
}

void BotNameTagPZ::ShowOrHide(const engine::Camera& camera) {
    engine::ui::Text* label = text.Get();
    if (!label) return;
    const glm::vec3 toTag = GetTransform().Position() - camera.GetTransform().Position();
    const bool ahead = glm::dot(toTag, camera.GetTransform().Forward()) > 0.f;
    const HideNearCameraPZ* body = body_.Get();
    const bool bodyHidden = body && body->Hidden();
    // Only a tag that could be seen is looked at: one behind the camera, without a name or
    // hidden with its bot's body shows nothing either way.
    const bool seeable = ahead && !label->text.empty() && !bodyHidden;
    covered_ = seeable && MeetsTheInterface(camera, *label);
    // A covered tag is hidden already: its ray is not cast. The bots join one by one, so
    // their tags' looks at the level fall in different frames.
    if (!seeable || covered_) {
        behindLevel_ = false;
        framesToLevelLook_ = 0;
    } else if (framesToLevelLook_-- <= 0) {
        behindLevel_ = BehindTheLevel(camera);
        framesToLevelLook_ = kFramesBetweenLevelLooks - 1;
    }
    // Switched only on a change, as the label's own state is left to whoever set it.
    const bool hidden = covered_ || behindLevel_ || bodyHidden;
    if (hidden == hidden_) return;
    hidden_ = hidden;
    label->SetEnabled(!hidden);
}

bool BotNameTagPZ::MeetsTheInterface(const engine::Camera& camera, const engine::ui::Text& label) {
    const ScreenBox tag = BoxOnScreen(label.GetRectTransform(), &camera);
    const auto& drawn = TheDrawnInterface().BoxesFor(*this);
    return std::any_of(drawn.begin(), drawn.end(), [&](const DrawnInterface::Drawn& d) {
        return d.graphic != &label && d.box.Overlaps(tag);
    });
}

bool BotNameTagPZ::BehindTheLevel(const engine::Camera& camera) const {
    engine::PhysicsWorld* world = GetEngine().Get<engine::PhysicsWorld>();
    if (!world) return false;
    const glm::vec3 from = camera.GetTransform().Position();
    const glm::vec3 toTag = GetTransform().Position() - from;
    const float distance = glm::length(toTag);
    if (distance <= kTagClearance) return false;
    return LevelBetween(*world, from, toTag / distance, distance - kTagClearance);
}

void BotNameTagPZ::FaceAndSize(const engine::Camera& camera) {
    engine::Transform& tag = GetTransform();
    const glm::vec3 away = tag.Position() - camera.GetTransform().Position();
    const float distance = glm::length(away);
    // At almost zero distance there is no direction to face, and the division below would break
    // down.
    if (distance <= 1e-4f) return;
    // The tag's forward axis points away from the camera, so the text reads right.
    tag.SetRotation(glm::quatLookAtLH(away / distance, glm::vec3(0, 1, 0)));
    // Up close the tag shrinks in proportion to distance, so its size on screen stays about the
    // same: with fullSizeDistance 10 it has half scale at 5 m and full scale from 10 m on. Zero or
    // less turns the shrinking off.
    const float shrink = fullSizeDistance > 0.f ? std::min(1.f, distance / fullSizeDistance) : 1.f;
    tag.SetLocalScale(authoredScale_ * shrink);
}

}  // namespace parkour
