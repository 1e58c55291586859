// The services list at the top of engine.h is what the engine and the game session hold: every
// service, its kind, its phases and its priority. A service added, dropped or moved without
// the list changing with it fails here.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game_session.h"

namespace parkour::app {
namespace {

using engine::Engine;
using engine::FramePhase;
using engine::PhaseMask;

// Which part of the list a row stands in: who adds the service.
enum class AddedBy { Engine, Session, Window };

// The columns are joined into one string, so comparing a documented service with a held one is a
// plain string comparison.
struct DocumentedRow {
    AddedBy by;
    std::string line;  // "service | kind | phases | priority", with priorities as numbers
};

// A constant's name cannot be looked up at run time, so this table ties the names written in
// engine.h to their values. A constant newly used in the list must be added here, or
// `DocumentedRows` reports its row.
const std::map<std::string, int>& PriorityValues() {
    namespace p = engine::priority;
    static const std::map<std::string, int> values{
        {"kPlatformEvents", p::kPlatformEvents},
        {"kInput", p::kInput},
        {"kCompletions", p::kCompletions},
        {"kHttp", p::kHttp},
        {"kPhysics", p::kPhysics},
        {"kNavigation", p::kNavigation},
        {"kTweens", p::kTweens},
        {"kAnimation", p::kAnimation},
        {"kCamera", p::kCamera},
        {"kUiLayout", p::kUiLayout},
        {"kPointerDispatch", p::kPointerDispatch},
        {"kAudio", p::kAudio},
        {"kRenderer", p::kRenderer},
        {"kUiRenderer", p::kUiRenderer},
    };
    return values;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    // Text of spaces only, or none, ends here; `find_last_not_of` would find nothing either, and
    // the length below would be meaningless.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> SplitColumns(const std::string& row) {
    std::vector<std::string> columns;
    std::stringstream in(row);
    // "A | owned | - | -" gives four columns. An empty column between two bars is kept as "",
    // while a bar at the very end adds none.
    for (std::string column; std::getline(in, column, '|');) columns.push_back(Trim(column));
    return columns;
}

// Documented and held rows are both built here, so differences in spacing cannot make them
// unequal.
std::string Line(const std::string& service, const std::string& kind, const std::string& phases,
                 const std::string& priority) {
    return service + " | " + kind + " | " + phases + " | " + priority;
}

// "FixedSteps Update" becomes "BeforeFixedStep FixedStep AfterFixedStep Update", the form
// `PhaseNames` produces. The other names are left in their order, so the list must give phases in
// frame order.
std::string ExpandFixedSteps(std::string phases) {
    const std::string shorthand = "FixedSteps";
    const auto at = phases.find(shorthand);
    if (at != std::string::npos)
        phases.replace(at, shorthand.size(), "BeforeFixedStep FixedStep AfterFixedStep");
    return phases;
}

// The list's rows, read from engine.h; a row whose priority names no constant fails.
std::vector<DocumentedRow> DocumentedRows() {
    std::ifstream header(PARKOUR_ENGINE_HEADER);
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value. With an
    // unreadable header the loop simply finds no rows.
    EXPECT_TRUE(header) << "cannot read " << PARKOUR_ENGINE_HEADER;
    // Compared with whole lines, so a heading reworded in engine.h must be changed here as well.
    const std::vector<std::pair<std::string, AddedBy>> headings{
        {"/// The engine itself holds", AddedBy::Engine},
        {"/// The game session adds", AddedBy::Session},
        {"/// and, when its window opens,", AddedBy::Window},
    };
    std::vector<DocumentedRow> rows;
    bool inList = false;
    AddedBy by = AddedBy::Engine;
    for (std::string text; std::getline(header, text);) {
        // Headings are looked for before the row check further down, as a heading is not indented
        // like a row and would otherwise end the list.
        const auto heading = std::find_if(headings.begin(), headings.end(),
                                          [&](const auto& h) { return text == h.first; });
        if (heading != headings.end()) {
            inList = true;
            by = heading->second;
            continue;
        }
        if (!inList) continue;
        if (text.rfind("///     ", 0) != 0) break;  // the list ends at its first other line
        // Drops the three slashes; the spaces after them go when the column is trimmed.
        const std::vector<std::string> columns = SplitColumns(text.substr(3));
        if (columns.size() != 4) {
            ADD_FAILURE() << "not a row of four columns: " << text;
            // A bad row is reported and skipped, so the rows after it are still read.
            continue;
        }
        std::string priority = columns[3];
        // "-" stands for no priority, and `HeldLines` writes the same for a service that is not a
        // subsystem.
        if (priority != "-") {
            const auto value = PriorityValues().find(priority);
            if (value == PriorityValues().end()) {
                ADD_FAILURE() << "no priority constant " << priority << " in: " << text;
                continue;
            }
            // From here on only the number counts: two constants with the same value are
            // interchangeable in the list.
            priority = std::to_string(value->second);
        }
        rows.push_back({by, Line(columns[0], columns[1], ExpandFixedSteps(columns[2]), priority)});
    }
    return rows;
}

std::vector<std::string> DocumentedLines(std::initializer_list<AddedBy> parts) {
    std::vector<std::string> lines;
    for (const DocumentedRow& row : DocumentedRows()) {
        if (std::find(parts.begin(), parts.end(), row.by) != parts.end()) lines.push_back(row.line);
    }
    return lines;
}

std::string PhaseNames(PhaseMask phases) {
    // Indexed by the value of `FramePhase`, so the names must stand in the order of the enum. The
    // assert below checks only how many there are.
    static const char* const names[] = {
        "Input",    "FrameStart", "BeforeFixedStep", "FixedStep", "AfterFixedStep", "Update",
        "Routines", "Tweens",     "LateUpdate",      "UI",        "Audio",          "Draw",
    };
    static_assert(std::size(names) == engine::kFramePhaseCount);
    std::string text;
    for (int phase = 0; phase < engine::kFramePhaseCount; ++phase) {
        if (!(phases & engine::PhaseBit(static_cast<FramePhase>(phase)))) continue;
        // A mask with the bits of FrameStart and Update gives "FrameStart Update"; an empty mask
        // gives "".
        text += (text.empty() ? "" : " ") + std::string(names[phase]);
    }
    return text;
}

std::vector<std::string> HeldLines(const Engine& engine) {
    std::vector<std::string> lines;
    for (const Engine::ServiceInfo& service : engine.ListServices()) {
        if (service.subsystem) {
            lines.push_back(Line(service.type, "subsystem", PhaseNames(service.phases),
                                 std::to_string(service.priority)));
        } else {
            // Only subsystems have phases and a priority; the dashes fill the two columns so that
            // every line has four.
            lines.push_back(Line(service.type, service.owned ? "owned" : "borrowed", "-", "-"));
        }
    }
    return lines;
}

// Names every row one side has and the other lacks.
void ExpectSameRows(std::vector<std::string> documented, std::vector<std::string> held) {
    // `set_difference` needs both sides sorted; they are taken by value so that they can be sorted
    // here. A service whose priority changed is reported twice, once from each side. Duplicates
    // count too: a row listed twice but held once is reported.
    std::sort(documented.begin(), documented.end());
    std::sort(held.begin(), held.end());
    std::vector<std::string> unlisted, missing;
    std::set_difference(held.begin(), held.end(), documented.begin(), documented.end(),
                        std::back_inserter(unlisted));
    std::set_difference(documented.begin(), documented.end(), held.begin(), held.end(),
                        std::back_inserter(missing));
    for (const std::string& line : unlisted) ADD_FAILURE() << "held but not in engine.h: " << line;
    for (const std::string& line : missing) ADD_FAILURE() << "in engine.h but not held: " << line;
}

// Guards the reading itself: a reworded heading stops the list there, or leaves the rows below the
// first heading unread, and this names the cause more plainly than the comparisons do.
TEST(SessionServices, TheListHasEveryPart) {
    const std::vector<DocumentedRow> rows = DocumentedRows();
    for (AddedBy by : {AddedBy::Engine, AddedBy::Session, AddedBy::Window}) {
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [by](const DocumentedRow& row) {
            return row.by == by;
        })) << "a heading of the services list in engine.h is missing or has no rows";
    }
}

TEST(SessionServices, AnEngineAloneHoldsItsOwnRows) {
    Engine engine;
    ExpectSameRows(DocumentedLines({AddedBy::Engine}), HeldLines(engine));
}

TEST(SessionServices, AHeadlessSessionHoldsTheSessionsRows) {
    SessionConfig config = SessionConfig::Simulation();
    config.contentDir = PARKOUR_CONTENT_DIR;
    GameSession session(config);
    ExpectSameRows(DocumentedLines({AddedBy::Engine, AddedBy::Session}),
                   HeldLines(session.GetEngine()));
}

TEST(SessionServices, ASessionWithItsWindowAddsTheWindowsRows) {
    // Must come before the session, which opens the window. The last argument, 0, keeps a driver
    // already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SessionConfig config = SessionConfig::Simulation();
    config.contentDir = PARKOUR_CONTENT_DIR;
    // Giving the optional a value is what asks the session for a window; the headless case above
    // leaves it as the configuration has it.
    config.window = engine::platform::WindowOptions{};
    config.window->width = 320;
    config.window->height = 180;
    GameSession session(config);
    // Stops here with the session's own message when the window did not open, rather than listing
    // each of the window's rows as not held.
    ASSERT_NE(session.GetWindow(), nullptr) << session.WindowError();
    ExpectSameRows(DocumentedLines({AddedBy::Engine, AddedBy::Session, AddedBy::Window}),
                   HeldLines(session.GetEngine()));
}

}  // namespace
}  // namespace parkour::app
