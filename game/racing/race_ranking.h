#pragma once
/// Following the race: every racer's progress along the route (area, then how deep into the
/// route graph its next group lies, then how near it is to that group), the ranking on the
/// play screen, the notice when a bot joins, and the name tags above the bots.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "bots/profile_data.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"
#include "foundation/caller.h"
#include "gui/list_item_view.h"

namespace parkour {

class AreaPointGroup;
class ParkourArea;
class HideNearCameraPZ;
class ParkourBot;

/// How far a racer has come; larger is further along.
struct RaceProgress {
    int area = -1;
    int depth = -1;
    /// Metres to the group it heads for (nearer is further along).
    float distance = 0.f;
    /// True for a racer that has run the whole route (a bot) or crossed the finish line (the
    /// player); finished racers rank by `finishTime`, ahead of every racer still running.
    bool finished = false;
    /// Game time of finishing.
    float finishTime = 0.f;
    /// Strictly behind `other`.
    bool operator<(const RaceProgress& other) const;
};

/// The route graph's depths: each group's number of steps from area 0's first group, and
/// the area each group lies in.
class RouteMap {
public:
    /// Walks the route from the first group of `areas[0]`.
    void Build(const std::vector<ParkourArea*>& areas);
    bool Empty() const { return depth_.empty(); }
    int DepthOf(const AreaPointGroup* group) const;
    int AreaOf(const AreaPointGroup* group) const;
    /// Progress of someone at `position` heading for `group`.
    RaceProgress Progress(const AreaPointGroup* group, const glm::vec3& position) const;
    /// The group nearest to `position` (by its nearest point), or null.
    const AreaPointGroup* NearestGroup(const glm::vec3& position) const;

private:
    std::unordered_map<const AreaPointGroup*, int> depth_;
    std::unordered_map<const AreaPointGroup*, int> area_;
    std::vector<const AreaPointGroup*> groups_;
};

/// One line of the ranking.
struct RankEntry {
    std::string name;
    bool isPlayer = false;
    RaceProgress progress;
};

/// The racers now, best first: the player ("You") and every bot created. Racers level on
/// every count keep their order (the player first).
std::vector<RankEntry> RankRacers(const RouteMap& route);
/// The same, written into `entries`, whose lines (and their names' room) are reused.
void RankRacers(const RouteMap& route, std::vector<RankEntry>& entries);

/// The route of the world's parkour areas (empty when there are none yet).
RouteMap BuildRoute();

/// A short notice on the play screen: "<name> joined the race".
class ConnectText : public engine::Component {
public:
    engine::Ref<engine::ui::Text> text;
    /// Seconds the notice stays, then fades out over `timeFade` (game time).
    float timeShow = 2.f;
    float timeFade = 0.5f;
    glm::vec4 connectColor{0.55f, 1.f, 0.55f, 1.f};
    glm::vec4 disconnectColor{1.f, 0.6f, 0.5f, 1.f};
    bool showUpperCase = false;

    ConnectText();
    void Show(const std::string& name, bool isConnect);
    bool IsShowing() const { return shownFor_ >= 0.f; }
    void Awake() override;
    void Update() override;

private:
    float shownFor_ = -1.f;
};

/// One racer's line of a ranking list made of items. It shows nothing: the play screen
/// draws its ranking as text (see `RankUI`).
class RankItem : public WLExtension::ItemView<std::shared_ptr<ProfileData>> {
public:
    engine::Ref<engine::ui::Text> orderText;
    engine::Ref<engine::ui::Text> nameText;
    engine::Ref<engine::ui::Text> stageText;
    engine::Ref<engine::ui::Image> topImage;
    engine::Ref<engine::ui::Image> bgImage;
    /// Sprite assets: the line's background for the player and for a bot, and the marks of
    /// the first places.
    std::string playerBgSprite;
    std::string botBgSprite;
    std::vector<std::string> topSprites;
    bool UpperCase = false;

    void SetData(const std::shared_ptr<ProfileData>& data, int index) override;
};

/// A ranking list of `RankItem`s; nothing displays it.
class ListRankItem : public WLExtension::ListItemView<RankItem, std::shared_ptr<ProfileData>> {};

/// The ranking of the player and the bots, on the play screen.
class RankUI : public engine::Component {
public:
    /// A list view for the ranking; the ranking is drawn into `rankText` instead.
    engine::Ref<ListRankItem> rankItems;
    /// One line per racer, best first.
    engine::Ref<engine::ui::Text> rankText;
    engine::Ref<ConnectText> connectText;
    /// How often the ranking is worked out again.
    WLExtension::DelayCaller delayUpdate{0.25f};
    /// Lines shown at most (the player's line is always shown).
    int maxLines = 5;

    RankUI();
    /// Works the ranking out now; raises the bot manager's `OnUpdateRank` when the order
    /// changed. Finished racers are marked in the list.
    void UpdateRank();
    void PushNotification(const std::string& name, bool connect);
    const std::vector<RankEntry>& Entries() const { return entries_; }

    void Start() override;
    void Update() override;

private:
    void Draw();

    RouteMap route_;
    std::vector<RankEntry> entries_;
    // The next ranking is worked out here, and the text made here: kept, so an update
    // allocates nothing once the list has been as long.
    std::vector<RankEntry> spare_;
    std::string lines_;
};

/// The name above a bot: fills its text with the bot's name and faces the camera. Nearer
/// than `fullSizeDistance` metres it shrinks with the distance, so a bot passing the camera
/// does not cover the screen with its name; it hides while it would cross anything the
/// screen-space interface draws (the ranking, a notice, a button), so it never mixes with it;
/// it hides while the level stands between the camera and it, so no name shows through a
/// wall; and it hides with its bot's body when that is hidden near the camera, so no name
/// floats over nobody.
class BotNameTagPZ : public engine::Component {
public:
    /// The level between the camera and a tag changes little from one frame to the next, so a
    /// tag looks at it again only every this many frames (at once when it comes into view).
    static constexpr int kFramesBetweenLevelLooks = 4;

    engine::Ref<engine::ui::Text> text;
    float fullSizeDistance = 10.f;
    BotNameTagPZ();
    void LateUpdate() override;

    /// Whether the tag hides behind the interface now.
    bool IsCovered() const { return covered_; }
    /// Whether the tag hides behind the level now.
    bool IsBehindTheLevel() const { return behindLevel_; }

private:
    void FaceAndSize(const engine::Camera& camera);
    /// Whether the tag's box on the screen meets a drawn interface element.
    bool MeetsTheInterface(const engine::Camera& camera, const engine::ui::Text& label);
    /// Whether a solid piece of the still level stands between the camera and the tag.
    bool BehindTheLevel(const engine::Camera& camera) const;
    /// Shows the label unless the interface or the level hides it.
    void ShowOrHide(const engine::Camera& camera);

    engine::Ref<ParkourBot> bot_;
    /// What hides the bot's body near the camera, if anything does.
    engine::Ref<HideNearCameraPZ> body_;
    bool looked_ = false;
    bool covered_ = false;
    bool behindLevel_ = false;
    bool hidden_ = false;
    /// Frames until the next look at the level; 0 looks in this frame.
    int framesToLevelLook_ = 0;
    glm::vec3 authoredScale_{1.f};
};

}  // namespace parkour
