#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "case_folder.h"
#include "engine/local_server.h"
#include "game_app.h"
#include "input_script.h"
#include "process_statics.h"

namespace parkour::app {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string TempFile(const std::string& name, const std::string& text) {
    return parkour::test::CaseFile(name, text);
}

std::string RunSim(const std::vector<std::string>& args, int* exitCode = nullptr) {
    ResetProcessStatics();  // each run stands for a fresh process
    std::string error;
    auto options = ParseOptions(args, error);
    EXPECT_TRUE(options) << error;
    std::ostringstream out;
    const int code = options ? RunHeadless(*options, out) : -1;
    if (exitCode) *exitCode = code;
    return out.str();
}

// FNV-1a, 64 bits: a fingerprint of a whole run's output that stays the same on every machine
// and in every checkout (the content folder's absolute path, which the log names, is left out).
std::uint64_t Fingerprint(const std::vector<std::string>& lines) {
    const std::string contentDir = PARKOUR_CONTENT_DIR;
    std::uint64_t hash = 14695981039346656037ull;
    for (std::string line : lines) {
        for (auto at = line.find(contentDir); at != std::string::npos; at = line.find(contentDir))
            line.replace(at, contentDir.size(), "<content>");
        for (const char c : line + "\n") {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

TEST(InputScript, ReadsEveryEventKindInTimeOrder) {
    std::istringstream in(
        "# a comment line\n"
        "2.5 click Play   # trailing comment\n"
        "0.5 key Space\n"
        "4 tap 100 200.5\n"
        "1 joystick 0 1\n"
        "1.5 key-down W\n"
        "1.75 key-up W\n"
        "1 drag -3.5 2\n"
        "3 touch-down 1 100 200\n"
        "3.1 touch-move 1 110 200\n"
        "3.2 touch-up 1 110 200\n"
        "\n");
    const InputScript script = ParseInputScript(in);
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.events.size(), 10u);
    EXPECT_EQ(script.events[0].key, engine::input::Key::Space);
    EXPECT_EQ(script.events[1].kind, InputEvent::Kind::Joystick);
    EXPECT_EQ(script.events[2].value, glm::vec2(-3.5f, 2.f));
    EXPECT_EQ(script.events[3].kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(script.events[3].key, engine::input::Key::W);
    EXPECT_EQ(script.events[4].kind, InputEvent::Kind::KeyUp);
    EXPECT_EQ(script.events[5].name, "Play");
    EXPECT_EQ(script.events[5].line, 2);
    EXPECT_EQ(script.events[8].kind, InputEvent::Kind::TouchUp);
    EXPECT_EQ(script.events[9].kind, InputEvent::Kind::Tap);
    EXPECT_EQ(script.events[9].value, glm::vec2(100.f, 200.5f));
}

TEST(InputScript, ReportsTheFirstUnreadableLineByNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 key Space\nsoon key Space\n", "line 2: expected a time"},
        {"1 jump\n", "line 1: unknown event \"jump\""},
        {"1 joystick 0\n", "line 1: expected two numbers"},
        {"1 joystick 0 nan\n", "line 1: expected two numbers"},
        {"1 key\n", "line 1: expected a name"},
        {"1 key space\n", "line 1: unknown key \"space\""},
        {"1 key-down\n", "line 1: expected a name"},
        {"1 key-up Jump\n", "line 1: unknown key \"Jump\""},
        {"-1 key Space\n", "line 1: expected a time"},
        {"1 drag 1 2 3\n", "line 1: unexpected \"3\""},
        {"1 tap 5\n", "line 1: expected two numbers after \"tap\""},
        {"\n# fine\n1 touch-down x 1 2\n", "line 3: expected a finger"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        const InputScript script = ParseInputScript(in);
        EXPECT_EQ(script.error.rfind(c.error, 0), 0u) << c.text << " gave " << script.error;
        EXPECT_TRUE(script.events.empty());
    }
}

TEST(InputScript, ALongUnreadableWordIsCutInTheError) {
    const std::string word(10'000'000, 'x');
    const std::string shown = "\"" + std::string(40, 'x') + "...\" (10000000 bytes)";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"1 key " + word + "\n", "line 1: unknown key " + shown},
        {"1 " + word + "\n", "line 1: unknown event " + shown},
        {"1 drag 1 2 " + word + "\n", "line 1: unexpected " + shown + " at the end"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(ParseInputScript(in).error, c.error);
    }
}

TEST(SimOptions, RejectsBadValuesAndUnknownOptions) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--seconds", "-1"},
                                               {"--fps", "0"},
                                               {"--fps", "sixty"},
                                               {"--trace"},
                                               {"--frobnicate", "1"},
                                               {"--connectivity-status", "42"},
                                               {"--offline", "--config-url", "http://a/"},
                                               {"--serve-config", "x.json", "--offline"},
                                               {"--config-url", "http://a/", "--serve-config",
                                                "x.json", "--connectivity-url", "http://b/"},
                                               {"stray"}}) {
        std::string error;
        EXPECT_FALSE(ParseOptions(args, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(SimOptions, EachRefusalSaysWhatIsWrongWithTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus", "1"}, "unknown option --bogus"},
        {{"stray"}, "unknown argument stray"},
        {{"--seed"}, "option --seed needs a value"},
        {{"--seed", "18446744073709551616"},
         "--seed needs a whole number from 0 to 18446744073709551615"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615"},
        {{"--seed", "+1"}, "--seed needs a whole number from 0 to 18446744073709551615"},
        {{"--trace", "4294967297"}, "--trace needs a whole number from 0 to 2147483647"},
        {{"--record-audio", ""}, "--record-audio needs a file name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    const auto largest = ParseOptions({"--seed", "18446744073709551615"}, error);
    ASSERT_TRUE(largest) << error;
    EXPECT_EQ(largest->seed, 18446744073709551615ull);
}

TEST(SimOptions, RunsTooLongToCountAreRefusedWithTheLongestAllowed) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--seconds", "1e300"}, "--seconds 1e+300 is too long a run at 60 frames a second"},
        {{"--seconds", "1e13", "--fps", "1000"}, "give at most 1e+12 seconds"},
        {{"--screenshot", "a.png", "--after", "1e300"}, "--after 1e+300 is too long"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[1];
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(ParseOptions({"--seconds", "1e12", "--fps", "1000"}, error)) << error;
    EXPECT_TRUE(ParseOptions({"--seconds", "7200"}, error)) << error;
}

TEST(Sim, UnreadableInputScriptStopsWithItsLineNumber) {
    int code = 0;
    const std::string out =
        RunSim({"--input", TempFile("bad.input", "1 key Space\n2 fly\n"), "--seconds", "1"}, &code);
    EXPECT_NE(code, 0);
    EXPECT_NE(out.find("line 2: unknown event"), std::string::npos) << out;
}

// The running case's own folder.
std::filesystem::path OwnFolder() {
    return parkour::test::CaseFolder();
}

TEST(Sim, AnInputOrContentFolderThatCannotBeUsedIsNamed) {
    const std::filesystem::path folder = OwnFolder();
    const std::string file = (folder / "plain.txt").string();
    std::ofstream(file) << "not a folder\n";
    const std::string missing = (folder / "missing").string();
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--input", folder.string()},
         "error: the input script " + folder.string() + " is a folder, not a file"},
        {{"--content", missing}, "error: the content folder " + missing + " does not exist"},
        {{"--content", file}, "error: the content folder " + file + " is not a folder"},
        {{"--content", missing, "--offline"},
         "error: the content folder " + missing + " does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        int code = 0;
        const std::string out = RunSim(c.args, &code);
        EXPECT_EQ(code, 2);
        EXPECT_NE(out.find(c.error), std::string::npos) << out;
        EXPECT_EQ(out.find("remote.json"), std::string::npos) << out;
    }
    std::filesystem::remove_all(folder);
}

// The summary's peak is the simulator's own, not that of the larger process that started it
// (a process's peak carries over to the programs it starts).
TEST(Sim, ThePeakMemoryIsTheSimulatorsOwnAndNotItsParents) {
    constexpr std::size_t kParentBytes = std::size_t{1} << 30;
    void* block =
        ::mmap(nullptr, kParentBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    std::memset(block, 1, kParentBytes);  // resident, so this process's peak is past 1 GB
    // A plain fork, as a scripting language starts a program: the child begins as a copy.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::execl(PARKOUR_SIM_BINARY, PARKOUR_SIM_BINARY, "--offline", "--seconds", "0.1",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    ::munmap(block, kParentBytes);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    const std::size_t at = out.find("peak_rss_mb=");
    ASSERT_NE(at, std::string::npos) << out;
    const double peak = std::stod(out.substr(at + std::string_view("peak_rss_mb=").size()));
    EXPECT_GT(peak, 0.0);
    EXPECT_LT(peak, 1024.0) << "the parent's peak: " << out;
}

// The logic step as the web page reports it: the last ten seconds' frames (of 12 s run),
// with the sound's share inside the step and the medians within the spread.
TEST(Sim, StepTimesReportTheLastTenSecondsOfFramesWithTheSoundApart) {
    const std::string out = RunSim({"--offline", "--seconds", "12", "--step-times"});
    const std::size_t at = out.find("\nsteps: ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string line = out.substr(at + 8, out.find('\n', at + 1) - at - 8);
    const nlohmann::json steps = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(steps.is_object()) << line;
    EXPECT_EQ(steps["frames"], 720);
    EXPECT_GT(steps["step_us_mean"].get<double>(), 0.0);
    EXPECT_LE(steps["logic_us_mean"].get<double>(), steps["step_us_mean"].get<double>());
    EXPECT_LE(steps["logic_us_p50"].get<double>(), steps["step_us_p99"].get<double>());
    EXPECT_LE(steps["sound_us_total"].get<double>(), steps["step_us_total"].get<double>());
    EXPECT_EQ(out.find("steps: "), out.rfind("steps: ")) << "one line, at the end";
    EXPECT_EQ(RunSim({"--offline", "--seconds", "1"}).find("steps: "), std::string::npos);
}

TEST(Sim, ARefusedConnectivityPageStaysOfflineInTheStartScene) {
    const std::string out =
        RunSim({"--seconds", "3", "--trace", "60", "--connectivity-url", "http://127.0.0.1:9/"});
    EXPECT_NE(out.find("No internet connection."), std::string::npos) << out;
    EXPECT_NE(out.find("scene loaded: StartScene"), std::string::npos);
    EXPECT_EQ(out.find("scene loaded: GameplayScene"), std::string::npos);
    EXPECT_EQ(Lines(out).back().rfind("summary: frames=180 game_s=3.000 ", 0), 0u)
        << Lines(out).back();
}

// The first run out of the box: no address given, so the bundled document is served on
// loopback and the real start-up sequence runs into the first world.
TEST(Sim, WithNoOptionsTheStartUpRunsAgainstTheBundledDocumentIntoWorld01) {
    const std::string out = RunSim({"--seconds", "12"});
    EXPECT_NE(out.find("Serving the connectivity page and the remote document (bundled) on "
                       "http://127.0.0.1:<port>/"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("No internet connection."), std::string::npos) << out;
    EXPECT_NE(out.find("Ads: initialize"), std::string::npos) << out;
    EXPECT_NE(out.find("scene loaded: GameplayScene"), std::string::npos) << out;
    EXPECT_NE(out.find("scene loaded: World 01"), std::string::npos) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
}

TEST(Sim, OfflineShowsTheNoInternetPathAndAGivenAddressIsUsedAsItIs) {
    const std::string offline = RunSim({"--offline", "--seconds", "10"});
    EXPECT_NE(offline.find("No internet connection."), std::string::npos) << offline;
    EXPECT_EQ(offline.find("Serving"), std::string::npos) << offline;
    EXPECT_EQ(offline.find("scene loaded: GameplayScene"), std::string::npos) << offline;

    // Only the document's address given: the stand-in answers the connectivity page, and
    // the given address (where nothing listens) is the one fetched.
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(engine::net::LocalServer::RefusedPort()) + "/c.json";
    const std::string out = RunSim({"--config-url", refused, "--seconds", "3"});
    EXPECT_NE(out.find("Serving the connectivity page on"), std::string::npos) << out;
    EXPECT_NE(out.find("Ads URL empty or unreachable."), std::string::npos) << out;
    EXPECT_EQ(out.find("No internet connection."), std::string::npos) << out;
}

// Clicks and taps are real presses through the event system: what lies on top takes them.
TEST(Sim, ClicksAndTapsPressWhatIsOnTopAndTheLogSaysWhatWasHit) {
    const std::string script = TempFile("press.input",
                                        "1 tap 300 300\n"
                                        "2 click Play\n"
                                        "3 tap 960 540\n"
                                        "3.5 click Play\n");
    const std::string out =
        RunSim({"--offline", "--seconds", "4", "--trace", "60", "--input", script});
    EXPECT_NE(out.find("input line 1: tap at (300, 300) hit nothing"), std::string::npos) << out;
    EXPECT_NE(
        out.find(
            R"(input line 2: click "Play" at (960, 540): hit "Label" on "StartCanvas", clicked)"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("scene loaded: GameplayScene"), std::string::npos) << out;
    // The loading screen covers the middle of the screen while the world loads.
    EXPECT_NE(out.find(R"(input line 3: tap at (960, 540) hit "Background" on "LoadingGUI")"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(R"(input line 4: no active button "Play")"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("screens":["StartCanvas"],"skin":"","t":1.0)"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("screens":["PlayGUIPZ","LoadingGUI"],"skin":"","t":3.0)"),
              std::string::npos)
        << "top-most last:\n"
        << out;
}

TEST(Sim, ATapOnTheQuitButtonEndsTheRun) {
    // The quit button sits 120 reference pixels below the screen's centre.
    const std::string out = RunSim(
        {"--offline", "--seconds", "5", "--input", TempFile("quit.input", "1 tap 960 420\n")});
    EXPECT_NE(out.find(R"(tap at (960, 420) hit "Label" on "StartCanvas" and clicked "Quit")"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Quit Game"), std::string::npos) << out;
    EXPECT_EQ(Lines(out).back().rfind("summary: frames=60 ", 0), 0u) << Lines(out).back();
}

TEST(Sim, ServedConfigurationEndsInPlayAndRepeatsExactly) {
    const std::string script =
        TempFile("play.input", "0.5 key Space\n1 joystick 0 1\n9 click Play\n9.5 drag 4 0\n");
    const std::vector<std::string> args = {
        "--serve-config", std::string(PARKOUR_CONTENT_DIR) + "/config/remote.json",
        "--seconds",      "14",
        "--trace",        "120",
        "--seed",         "7",
        "--input",        script};
    const std::vector<std::string> first = Lines(RunSim(args));
    const std::vector<std::string> second = Lines(RunSim(args));
    ASSERT_GT(first.size(), 5u);
    // Everything but the closing summary (wall-clock figures) is identical.
    std::vector<std::string> run(first.begin(), first.end() - 1);
    EXPECT_EQ(run, std::vector<std::string>(second.begin(), second.end() - 1));
    // The log names the served file by its full path: the fingerprint must not depend on
    // where the project is checked out.
    for (std::string& line : run) {
        for (std::size_t at; (at = line.find(PARKOUR_CONTENT_DIR)) != std::string::npos;)
            line.replace(at, std::string_view(PARKOUR_CONTENT_DIR).size(), "<content>");
    }

    // The same run as it played when this fingerprint was taken. A change of behaviour that
    // shows in the log or the trace changes it: when the change is meant, print the new value
    // (the failure message has it), update it here and say so in the commit message.
    constexpr std::uint64_t kGoldenRun = 0x62f06537cceed07aull;
    EXPECT_EQ(Fingerprint(run), kGoldenRun)
        << "new fingerprint 0x" << std::hex << Fingerprint(run) << "; the run was:\n"
        << [&] {
               std::string text;
               for (const auto& line : run) text += line + "\n";
               return text;
           }();

    std::string all;
    for (const auto& line : first) all += line + "\n";
    EXPECT_NE(all.find("scene loaded: World 01"), std::string::npos) << all;
    EXPECT_NE(all.find("Ads: initialize"), std::string::npos);
    EXPECT_NE(all.find(R"("activated":true)"), std::string::npos) << "play has started";
    EXPECT_EQ(all.find("error:"), std::string::npos) << all;
}

// A run subscribes the game's static events through its objects only, so once its session is
// gone no event would call into it, and the next run (in this process) starts clean.
TEST(Sim, ARunLeavesNoListenerOnTheGamesStaticEvents) {
    RunSim({"--offline", "--seconds", "10", "--input", TempFile("walk.input", "8.5 key-down W\n")});
    EXPECT_EQ(StaticEventsWithListeners(), std::vector<std::string>{});
}

TEST(Sim, SettingsFileCarriesTheWorldChoiceAcrossRuns) {
    const std::string settings = parkour::test::CasePath("sim-settings.json");
    std::ofstream(settings) << R"({"map": "2"})";
    const std::string out =
        RunSim({"--serve-config", std::string(PARKOUR_CONTENT_DIR) + "/config/remote.json",
                "--seconds", "9", "--settings", settings});
    EXPECT_NE(out.find("scene loaded: World 02"), std::string::npos) << out;
    std::ifstream saved(settings);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find(R"("version": "1.0.3")"), std::string::npos) << text.str();
}

// ---- The player in World 01 -------------------------------------------------------------

// The player's state in one trace line.
struct PlayerState {
    double t = 0;
    glm::vec3 position{0.f};
    bool grounded = false;
    bool alive = false;
    bool activated = false;
};

// The trace lines of a run with the player in it, in order.
std::vector<PlayerState> PlayerTrace(const std::string& output) {
    std::vector<PlayerState> states;
    for (const std::string& line : Lines(output)) {
        if (line.empty() || line[0] != '{') continue;
        const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_discarded() || !json["player"].is_array()) continue;
        PlayerState state;
        state.t = json["t"].get<double>();
        for (int i = 0; i < 3; ++i) state.position[i] = json["player"][i].get<float>();
        state.grounded = json["grounded"].get<bool>();
        state.alive = json["alive"].get<bool>();
        state.activated = json["activated"].get<bool>();
        states.push_back(state);
    }
    return states;
}

const PlayerState* At(const std::vector<PlayerState>& states, double t) {
    for (const PlayerState& state : states) {
        if (state.t >= t - 1e-6) return &state;
    }
    return nullptr;
}

// Play starts a little after 8 s: W held for 3 s runs the move speed (6 m/s) times 3, on the
// ground all the way.
TEST(SimPlayer, HoldingWForThreeSecondsRunsEighteenMetresOnTheGround) {
    const std::string script = TempFile("walk.input", "8.5 key-down W\n11.5 key-up W\n");
    const auto states =
        PlayerTrace(RunSim({"--seconds", "12.5", "--trace", "1", "--input", script}));
    const PlayerState* start = At(states, 8.45);
    const PlayerState* end = At(states, 12.0);
    ASSERT_TRUE(start && end);
    EXPECT_TRUE(start->activated);
    EXPECT_NEAR(end->position.z - start->position.z, 18.f, 0.2f);
    EXPECT_NEAR(end->position.x, start->position.x, 1e-3f);
    int grounded = 0;
    int frames = 0;
    for (const PlayerState& state : states) {
        if (state.t < start->t || state.t > end->t) continue;
        ++frames;
        grounded += state.grounded ? 1 : 0;
        EXPECT_GE(state.position.y, 0.f) << state.t;
        EXPECT_LE(state.position.y, 0.1f) << state.t;
    }
    // The motor counts the ground as missing for a frame now and then while it bobs in its
    // band; the feet never leave it.
    EXPECT_GT(grounded, frames / 2);
}

TEST(SimPlayer, SpaceLeavesTheGroundAndLandsAgain) {
    const std::string script = TempFile("jump.input", "9 key Space\n");
    const auto states = PlayerTrace(RunSim({"--seconds", "11", "--trace", "1", "--input", script}));
    float highest = 0.f;
    for (const PlayerState& state : states) {
        if (state.t > 9.0 && state.t < 10.0) highest = std::max(highest, state.position.y);
    }
    EXPECT_GT(highest, 1.f) << "a jump of 8 m/s under 20 m/s² rises 1.6 m";
    const PlayerState* after = At(states, 10.5);
    ASSERT_NE(after, nullptr);
    EXPECT_LE(after->position.y, 0.1f);
    bool groundedAgain = false;
    for (const PlayerState& state : states) groundedAgain |= state.t > 10.0 && state.grounded;
    EXPECT_TRUE(groundedAgain);
}

// Each world can be run from its start to its finish line, where the player is held: W held,
// with a jump before each gap and hurdle, stopping short of the red-light field while the doll
// watches (times found by running it; the run repeats exactly), never dropping into a pit.
TEST(SimPlayer, EachWorldCanBeRunFromItsStartToItsEnd) {
    struct Case {
        const char* world;
        const char* map;
        const char* script;
        double seconds;
        float finishLine;
    };
    const Case cases[] = {
        {"World 01", "1",
         "8.5 key-down W\n12.0 key Space\n12.92 key Space\n18.68 key Space\n21.2 key-up W\n"
         "26.1 key-down W\n28.8 key Space\n30.22 key Space\n",
         35.0, 119.5f},
        {"World 02", "2",
         "8.5 key-down W\n11.65 key Space\n12.35 key-up W\n14.1 key-down W\n14.6 key Space\n"
         "20.65 key Space\n",
         26.0, 82.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        const std::string settings = TempFile(std::string("run-") + c.map + ".json",
                                              std::string(R"({"map": ")") + c.map + "\"}");
        const std::string output =
            RunSim({"--seconds", std::to_string(c.seconds), "--trace", "3", "--settings", settings,
                    "--input", TempFile("run.input", c.script)});
        EXPECT_NE(output.find(std::string("scene loaded: ") + c.world), std::string::npos);
        const auto states = PlayerTrace(output);
        ASSERT_FALSE(states.empty());
        float lowest = 10.f;
        for (const PlayerState& state : states) {
            if (state.activated) lowest = std::min(lowest, state.position.y);
        }
        EXPECT_GE(lowest, 0.f) << "never in a pit";
        // Held where its capsule (0.36 m) met the line's half-metre-deep trigger.
        EXPECT_NEAR(states.back().position.z, c.finishLine - 0.6f, 0.35f) << "at the finish";
        EXPECT_FALSE(states.back().activated) << "held at the finish";
    }
}

// Ten minutes of random running, turning, jumping and crouching: the player stays on the
// course, never below the floor of its deepest pit and never outside its walls.
TEST(SimPlayer, TenMinutesOfRandomPlayNeverFallThroughTheGround) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    std::uniform_real_distribution<double> pause(0.2, 1.5);
    std::ostringstream script;
    for (double t = 8.5; t < 608.0; t += pause(random)) {
        const float roll = unit(random);
        if (roll < -0.6f) {
            script << t << " key Space\n";
        } else if (roll < -0.5f) {
            script << t << " key C\n";
        } else if (roll < -0.4f) {
            script << t << " joystick 0 0\n";
        } else {
            script << t << " joystick " << unit(random) << " " << unit(random) << "\n";
        }
    }
    const std::string file = TempFile("random.input", script.str());
    const auto states = PlayerTrace(RunSim({"--seconds", "608", "--trace", "6", "--input", file}));
    ASSERT_GT(states.size(), 5000u);
    float lowest = 10.f;
    glm::vec3 furthest{0.f};
    for (const PlayerState& state : states) {
        lowest = std::min(lowest, state.position.y);
        furthest = glm::max(furthest, glm::abs(state.position));
        EXPECT_TRUE(state.alive) << state.t;
    }
    // The pits are 1 m deep. Crouched, the capsule is 0.24 m shorter about the same centre, so
    // after a fall onto the ground the feet hang 0.12 m below what it stands on.
    EXPECT_GE(lowest, -1.f - 0.12f - 0.01f);
    EXPECT_LE(furthest.x, 6.f - 0.34f);
    EXPECT_GT(furthest.z, 10.f) << "it did get around";
    EXPECT_LE(states.back().position.z, 125.f);
}

// ---- The touch controls --------------------------------------------------------------------

// The player's velocity at each traced time.
std::vector<std::pair<double, glm::vec3>> Velocities(const std::string& output) {
    std::vector<std::pair<double, glm::vec3>> velocities;
    for (const std::string& line : Lines(output)) {
        if (line.empty() || line[0] != '{') continue;
        const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_discarded() || !json["velocity"].is_array()) continue;
        glm::vec3 v;
        for (int i = 0; i < 3; ++i) v[i] = json["velocity"][i].get<float>();
        velocities.emplace_back(json["t"].get<double>(), v);
    }
    return velocities;
}

glm::vec3 VelocityAt(const std::vector<std::pair<double, glm::vec3>>& velocities, double t) {
    for (const auto& [time, v] : velocities) {
        if (time >= t - 1e-6) return v;
    }
    return glm::vec3(0.f);
}

// A finger on the joystick runs the way the camera looks: forward first, then, after a drag
// of 360 pixels on the look panel (90° at 0.25° a pixel), along +X; a drag to the left turns
// it back. Fingers only reach the controls once the loading screen has gone (12 s in): the
// joystick waits for it, a drag under it is dropped with a warning.
TEST(SimControls, TheJoystickAndTheLookPanelSteerThePlayerRelativeToTheCamera) {
    const std::string script = TempFile("steer.input",
                                        "8.5 joystick 0 1\n"
                                        "9 drag 50 0\n"
                                        "14 drag 360 0\n"
                                        "14.5 drag -360 0\n"
                                        "15 joystick 0 0\n");
    const std::string output = RunSim({"--seconds", "15.5", "--trace", "3", "--input", script});
    EXPECT_NE(output.find("input line 2: no look panel on the screen to drag"), std::string::npos)
        << output;
    EXPECT_NE(output.find("input line 1: a finger steers the joystick"), std::string::npos);
    const auto velocities = Velocities(output);
    const auto expectNear = [](glm::vec3 actual, glm::vec3 expected, const char* what) {
        EXPECT_NEAR(actual.x, expected.x, 0.05f) << what;
        EXPECT_NEAR(actual.z, expected.z, 0.05f) << what;
    };
    expectNear(VelocityAt(velocities, 11.5), {0, 0, 0}, "under the loading screen");
    expectNear(VelocityAt(velocities, 13.5), {0, 0, 6}, "forward");
    expectNear(VelocityAt(velocities, 14.3), {6, 0, 0}, "turned right");
    expectNear(VelocityAt(velocities, 14.8), {0, 0, 6}, "turned back");
    expectNear(VelocityAt(velocities, 15.3), {0, 0, 0}, "the finger lifted");
}

// On desktop Escape presses the pause button: the settings open once, and a second Escape
// while they cover the button opens no second popup.
TEST(SimControls, EscapeOpensTheSettingsOnce) {
    const std::string output =
        RunSim({"--seconds", "14", "--trace", "30", "--input",
                TempFile("escape.input", "13 key Escape\n13.5 key Escape\n")});
    EXPECT_NE(output.find(R"("screens":["PlayGUIPZ","SettingGUIPZ"],"skin":"","t":13.5)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(R"("screens":["PlayGUIPZ","SettingGUIPZ"],"skin":"","t":14.0)"),
              std::string::npos)
        << output;
}

// ---- The run's loop in World 01 ---------------------------------------------------------

// Every trace line of a run, in order.
std::vector<nlohmann::json> Trace(const std::string& output) {
    std::vector<nlohmann::json> lines;
    for (const std::string& line : Lines(output)) {
        if (line.empty() || line[0] != '{') continue;
        nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_discarded()) lines.push_back(std::move(json));
    }
    return lines;
}

const nlohmann::json* TraceAt(const std::vector<nlohmann::json>& trace, double t) {
    for (const nlohmann::json& line : trace) {
        if (line["t"].get<double>() >= t - 1e-6) return &line;
    }
    return nullptr;
}

bool ShowsScreen(const nlohmann::json& line, const std::string& screen) {
    for (const auto& name : line["screens"]) {
        if (name == screen) return true;
    }
    return false;
}

// W held from the start of play, jumping the first pit and the hurdle: the player enters the
// first checkpoint at z = 36 (about 14.5 s), runs on over the ramp and, with no jump, drops
// into the second pit at z = 64, whose floor kills (about 19 s). The revive offer opens a
// second later.
constexpr const char* kRunIntoTheDeadlyPit =
    "8.5 key-down W\n12.0 key Space\n12.92 key Space\n20 key-up W\n";

TEST(SimRun, ReachesTheFirstCheckpointDiesInTheDeadlyPitAndRevivesThere) {
    const std::string script =
        TempFile("revive.input", std::string(kRunIntoTheDeadlyPit) +
                                     "17 click NextButton\n21.5 click ReviveButton\n");
    const std::string out = RunSim({"--seconds", "24", "--trace", "6", "--input", script});
    const auto trace = Trace(out);

    const nlohmann::json* reached = TraceAt(trace, 15.0);
    ASSERT_NE(reached, nullptr) << out;
    EXPECT_EQ((*reached)["checkpoints"], nlohmann::json::array({"CheckPoint 01"}));
    EXPECT_EQ((*reached)["last_checkpoint"], nlohmann::json::array({0.0, 0.1, 38.0}));
    EXPECT_TRUE((*reached)["alive"].get<bool>());

    // The checkpoint screen opens a second after the entry, the revive offer a second after
    // the death, on top of it.
    const nlohmann::json* screen = TraceAt(trace, 16.0);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(ShowsScreen(*screen, "CheckPointGUIPZ")) << screen->dump();
    EXPECT_NE(
        out.find(
            R"(click "NextButton" at (1280, 633): hit "NextButton" on "CheckPointGUIPZ", clicked)"),
        std::string::npos)
        << out;
    const nlohmann::json* dead = TraceAt(trace, 20.0);
    ASSERT_NE(dead, nullptr);
    EXPECT_FALSE((*dead)["alive"].get<bool>()) << dead->dump();
    EXPECT_LT((*dead)["player"][1].get<float>(), 0.f) << "in the pit";
    EXPECT_FALSE(ShowsScreen(*dead, "ReviveGUIPZ")) << "not yet: a second after the death";
    EXPECT_FALSE(ShowsScreen(*dead, "CheckPointGUIPZ")) << "closed by its next button";
    const nlohmann::json* offer = TraceAt(trace, 21.0);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->value("screens", nlohmann::json()).back(), "ReviveGUIPZ") << offer->dump();

    EXPECT_NE(
        out.find(R"(click "ReviveButton" at (960, 330): hit "Label" on "ReviveGUIPZ", clicked)"),
        std::string::npos)
        << out;
    const nlohmann::json& last = trace.back();
    EXPECT_TRUE(last["alive"].get<bool>()) << last.dump();
    EXPECT_TRUE(last["activated"].get<bool>());
    EXPECT_EQ(last["scene"], "World 01");
    EXPECT_NEAR(last["player"][2].get<float>(), 38.f, 0.01f) << "back at the checkpoint";
    EXPECT_GE(last["player"][1].get<float>(), 0.f);
    EXPECT_FALSE(ShowsScreen(last, "ReviveGUIPZ"));
    EXPECT_EQ(out.find("scene loaded: StartScene", out.find("scene loaded: World 01")),
              std::string::npos)
        << "a revive never restarts:\n"
        << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
}

TEST(SimRun, LettingTheReviveCountdownRunOutRestartsFromTheStartScene) {
    const std::string out = RunSim({"--seconds", "30", "--trace", "6", "--input",
                                    TempFile("out.input", kRunIntoTheDeadlyPit)});
    const auto trace = Trace(out);
    const std::size_t world = out.find("scene loaded: World 01");
    ASSERT_NE(world, std::string::npos) << out;
    // The offer opens at about 20.3 s and counts down 5 s.
    const std::size_t restart = out.find("scene loaded: StartScene", world);
    ASSERT_NE(restart, std::string::npos) << out;
    EXPECT_EQ(out.find("scene loaded: StartScene", restart + 1), std::string::npos)
        << "restarted once:\n"
        << out;
    const nlohmann::json* counting = TraceAt(trace, 24.0);
    ASSERT_NE(counting, nullptr);
    EXPECT_EQ((*counting)["scene"], "World 01") << "still counting down";
    EXPECT_TRUE(ShowsScreen(*counting, "ReviveGUIPZ"));

    const nlohmann::json& last = trace.back();
    EXPECT_EQ(last["scenes"], nlohmann::json::array({"StartScene"})) << last.dump();
    EXPECT_EQ(last["screens"], nlohmann::json::array({"StartCanvas"}));
    EXPECT_TRUE(last["player"].is_null());
    // The run that ended reached a checkpoint; the next one starts the course over.
    EXPECT_EQ(last["last_checkpoint"], nlohmann::json::array({0.0, 0.0, 0.0}));
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
}

// The skin screen's grid: the first skin (worn by default) at the top left, the second beside
// it. Choosing one plays a rewarded video and dresses the player; the trace shows it.
TEST(SimRun, TheSkinScreenDressesThePlayerAndTheTraceShowsTheSkin) {
    const std::string script = TempFile("skins.input",
                                        "13 click ShopButton\n"
                                        "14 tap 1280 717\n"
                                        "15 tap 917 717\n"
                                        "16 click CloseButton\n");
    const std::string out = RunSim({"--seconds", "17", "--trace", "30", "--input", script});
    const auto trace = Trace(out);
    EXPECT_NE(out.find(R"(click "ShopButton" at (1795, 955): hit "Label" on "PlayGUIPZ", clicked)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(R"(tap at (1280, 717) hit "Locked" on "SkinGUIPZ" and clicked "SkinItem")"),
              std::string::npos)
        << out;
    const nlohmann::json* before = TraceAt(trace, 13.0);
    const nlohmann::json* second = TraceAt(trace, 14.0);
    const nlohmann::json* first = TraceAt(trace, 15.0);
    ASSERT_TRUE(before && second && first);
    EXPECT_EQ((*before)["skin"], "");
    EXPECT_TRUE(ShowsScreen(*before, "SkinGUIPZ"));
    EXPECT_EQ((*second)["skin"], "skin_02");
    EXPECT_EQ((*first)["skin"], "skin_01");
    EXPECT_FALSE(ShowsScreen(trace.back(), "SkinGUIPZ"));
    EXPECT_EQ(trace.back()["skin"], "skin_01");
    EXPECT_EQ(out.find("error:"), std::string::npos) << "every skin is a whole character:\n" << out;
}

// The skin chosen in the shop is written to the settings file at once, so the next start wears
// it: the second run, with no shop visit, starts in the skin the first one chose.
TEST(SimRun, TheSkinChosenInTheShopIsWornInTheNextRun) {
    const std::string settings = parkour::test::CasePath("skin-settings.json");
    RunSim({"--seconds", "16", "--settings", settings, "--input",
            TempFile("skin.input", "13 click ShopButton\n14 tap 917 717\n15 click CloseButton\n")});
    std::ifstream in(settings);
    EXPECT_EQ(nlohmann::json::parse(in, nullptr, false)["skin"], "skin_01");

    const auto trace = Trace(RunSim({"--seconds", "12", "--trace", "30", "--settings", settings}));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back()["skin"], "skin_01") << trace.back().dump();
}

// The settings popup over the play screen: its music and effects switches are stored, and a
// later run's popup starts from what was stored, so a second press of the music switch turns
// the music back on.
TEST(SimRun, TheSettingsPopupsSoundSwitchesAreStoredAcrossRuns) {
    const std::string settings = parkour::test::CasePath("sim-sound-settings.json");
    std::remove(settings.c_str());
    const auto stored = [&settings] {
        std::ifstream in(settings);
        return nlohmann::json::parse(in, nullptr, false);
    };
    const std::string first =
        RunSim({"--seconds", "17", "--trace", "60", "--settings", settings, "--input",
                TempFile("sound.input",
                         "13 click PauseButton\n"
                         "14 click MusicToggle\n"
                         "14.5 click SoundToggle\n"
                         "16 click CloseButton\n")});
    EXPECT_NE(
        first.find(R"(click "PauseButton" at (125, 955): hit "Label" on "PlayGUIPZ", clicked)"),
        std::string::npos)
        << first;
    const auto trace = Trace(first);
    const nlohmann::json* open = TraceAt(trace, 15.0);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ((*open)["screens"].back(), "SettingGUIPZ") << open->dump();
    EXPECT_FALSE(ShowsScreen(trace.back(), "SettingGUIPZ"));
    EXPECT_EQ(stored()["mute_BgMusic"], 1) << stored().dump();
    EXPECT_EQ(stored()["mute_SFX"], 1);

    const std::string second =
        RunSim({"--seconds", "15", "--settings", settings, "--input",
                TempFile("sound2.input", "13 click PauseButton\n14 click MusicToggle\n")});
    EXPECT_NE(second.find(R"(click "MusicToggle")"), std::string::npos) << second;
    EXPECT_EQ(stored()["mute_BgMusic"], 0) << stored().dump();
    EXPECT_EQ(stored()["mute_SFX"], 1);
}

// World 01 run to its end (waiting out the doll's watch before the red-light field): every
// checkpoint is entered, the finish's "Next world" goes through the world gate, which shows
// the next world's screen and restarts, and Play in the start scene then starts World 02.
TEST(SimRun, TheWorldGateAtTheEndOfWorld01LeadsTheNextRunIntoWorld02) {
    const std::string settings = parkour::test::CasePath("sim-gate-settings.json");
    std::remove(settings.c_str());
    const std::string script =
        TempFile("gate.input",
                 "8.5 key-down W\n12.0 key Space\n12.92 key Space\n"
                 "18.68 key Space\n21.2 key-up W\n26.1 key-down W\n"
                 "28.8 key Space\n30.22 key Space\n33.6 click NextWorldButton\n"
                 "34.4 key-up W\n35.9 click Play\n");
    const std::string out =
        RunSim({"--seconds", "39", "--trace", "30", "--settings", settings, "--input", script});
    const auto trace = Trace(out);
    const nlohmann::json* gate = TraceAt(trace, 34.4);
    ASSERT_NE(gate, nullptr) << out;
    EXPECT_EQ((*gate)["checkpoints"],
              nlohmann::json::array({"CheckPoint 01", "CheckPoint 02", "CheckPoint 03"}));
    EXPECT_EQ((*gate)["screens"].back(), "LoadWorldGUIPZ") << gate->dump();
    const std::size_t restart = out.find("scene loaded: StartScene", out.find("World 01"));
    ASSERT_NE(restart, std::string::npos) << out;
    EXPECT_NE(out.find("scene loaded: World 02", restart), std::string::npos) << out;
    EXPECT_EQ(trace.back()["scene"], "World 02");
    std::ifstream in(settings);
    EXPECT_EQ(nlohmann::json::parse(in, nullptr, false)["map"], "2");
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
}

// Boosters. The room after the first checkpoint: die twice in the deadly pit, then jump high
// off the end of the raised platform and land hard on the ground below. The fall help grants
// the shield, and the player stays invincible for the shield's eight seconds.
TEST(SimBoosters, TwoDeathsInARoomThenAHardLandingGrantTheShieldForItsTime) {
    const std::string script = TempFile("shield.input", std::string(kRunIntoTheDeadlyPit) +
                                                            "17 click NextButton\n"
                                                            "21.5 click ReviveButton\n"
                                                            "22 key-down W\n28 key-up W\n"
                                                            "28.5 click ReviveButton\n"
                                                            "29 key-down W\n32.1 key Space\n"
                                                            "32.35 key Space\n32.6 key-up W\n");
    const std::string out = RunSim({"--seconds", "44", "--trace", "6", "--input", script});
    const auto trace = Trace(out);
    ASSERT_FALSE(trace.empty()) << out;
    double from = -1, to = -1;
    for (const auto& line : trace) {
        const double t = line["t"].get<double>();
        if (t < 30.0) {
            // Falls before the second death (the first run, the jumps over the hurdles) grant
            // nothing.
            EXPECT_FALSE(line["invincible"].get<bool>()) << line.dump();
            continue;
        }
        if (line["invincible"].get<bool>()) {
            if (from < 0) from = t;
            to = t;
            EXPECT_EQ(line["boosters"], nlohmann::json::array({"booster_shield"}));
        }
    }
    ASSERT_GE(from, 0) << out;
    EXPECT_NEAR(from, 33.2, 0.15) << "on landing";
    EXPECT_NEAR(to - from, 8.0, 0.15) << "for the shield's time";
    EXPECT_TRUE(trace.back()["alive"].get<bool>());
    EXPECT_FALSE(trace.back()["invincible"].get<bool>());
    EXPECT_EQ(trace.back()["boosters"], nlohmann::json::array());
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
}

// The speed booster's button at the bottom of the play screen: a press (its reward is granted
// at once) runs the player at the boosted speed for the booster's eight seconds, then at the
// base speed again; the button takes presses again when it is over.
TEST(SimBoosters, TheSpeedButtonRaisesTheRunningSpeedForTheBoostersTime) {
    const std::string script = TempFile("speed.input",
                                        "13 key-down W\n13.5 click SpeedBoosterButton\n"
                                        "15 key-up W\n22 click SpeedBoosterButton\n");
    const std::string out = RunSim({"--seconds", "23", "--trace", "30", "--input", script});
    const auto trace = Trace(out);
    EXPECT_NE(
        out.find(
            R"(click "SpeedBoosterButton" at (960, 120): hit "SpeedBoosterButton" on "PlayGUIPZ", clicked)"),
        std::string::npos)
        << out;
    const nlohmann::json *before = TraceAt(trace, 13.0), *boosted = TraceAt(trace, 14.5),
                         *still = TraceAt(trace, 21.0), *after = TraceAt(trace, 21.5);
    ASSERT_TRUE(before && boosted && still && after) << out;
    EXPECT_EQ((*before)["run_speed"], 6.0);
    EXPECT_EQ((*boosted)["run_speed"], 9.0);
    EXPECT_NEAR((*boosted)["velocity"][2].get<float>(), 9.f, 0.01f) << "it runs faster";
    EXPECT_EQ((*still)["run_speed"], 9.0);
    EXPECT_EQ((*after)["run_speed"], 6.0) << "eight seconds after the press";
    EXPECT_EQ(trace.back()["run_speed"], 9.0) << "pressed again once idle";
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
}

}  // namespace
}  // namespace parkour::app
