// Frame time of World 01 in the game window, on whatever OpenGL the machine has (llvmpipe
// under Xvfb or SDL's offscreen driver on the build machines): one whole frame of the player
// running down the course with the play screen over it: the game's step, the world and the
// interface drawn, presented, and waited for until the driver has drawn it all.
//
// Arguments: 0 OpenGL 3.3 core, 1 OpenGL ES 3.0. Run from an optimised build; without a
// display it draws offscreen.
//
// Counters, per frame: `draws` (the world's draw calls: the sun's shadow map, the meshes and
// the sky; `shadow_draws` and `shadow_triangles` are the shadow map's share of them and of
// `triangles`) and `ui_draws` (the interface's) for
// `objects` drawn, of which `batched` from the static batch; `main_cpu_ms` the main thread's
// CPU time (the game's step, our drawing code and the driver's share of the draw calls; the
// rest of the frame is llvmpipe's worker threads filling pixels); `all_cpu_ms` the CPU time of
// every thread of the process, those workers included (a software driver's share of the work,
// which follows the pixels shaded and holds up better than `Time` on a loaded machine);
// `still_shadow_draws` how often the still level's shadow depth was drawn again (when the
// sun, the map's square or the static batch changed); `news` the operator new
// calls (our code: the driver is C) and `mallocs` every heap allocation on the main thread,
// the driver's included.
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "allocation_counting.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "flow/data_loader.h"
#include "game_session.h"
#include "player/player.h"
#include "player/simple_character_controller.h"

namespace {

using parkour::app::GameSession;
using parkour::app::SessionConfig;

std::unique_ptr<GameSession> OpenWorld(engine::platform::GraphicsApi api, std::string& error) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SessionConfig config = SessionConfig::Simulation();
    config.contentDir = PARKOUR_CONTENT_DIR;
    config.window = engine::platform::WindowOptions{};
    config.window->api = api;
    config.window->vsync = false;
    auto session = std::make_unique<GameSession>(config);
    if (!session->GetWindow()) {
        error = session->WindowError();
        return nullptr;
    }
    engine::Engine& engine = session->GetEngine();
    engine.Scenes().LoadScene("World 01");
    session->RunFrame();
    engine::Resources& resources = session->GetResources();
    auto playerTemplate = resources.LoadTemplate("characters/Player");
    engine::GameObject* player = playerTemplate ? resources.Instantiate(*playerTemplate) : nullptr;
    auto* pz = player ? player->GetComponent<parkour::PlayerPZ>() : nullptr;
    auto screenTemplate = resources.LoadTemplate("gui/PlayGUIPZ");
    if (!pz || !screenTemplate || !resources.Instantiate(*screenTemplate)) {
        error = "World 01, the player or the play screen did not load";
        return nullptr;
    }
    pz->Mover()->SetPosition({0.f, 0.01f, 2.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
    pz->SetIsActivated(true);
    // Running ahead, as a player holding W (the move input reads the keys and the on-screen
    // joystick, not an input axis).
    engine.Get<engine::input::Input>()->QueueKeyDown(engine::input::Key::W);
    for (int i = 0; i < 30; ++i) session->RunFrame();  // settle: meshes built, text made
    return session;
}

double ClockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_World01Frame(benchmark::State& state) {
    const auto api = state.range(0) ? engine::platform::GraphicsApi::OpenGLES30
                                    : engine::platform::GraphicsApi::OpenGL33;
    std::string error;
    auto session = OpenWorld(api, error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::platform::Window& window = *session->GetWindow();
    const engine::render::RenderStats before =
        session->GetEngine().Get<engine::render::Renderer>()->Stats();
    const long long newsBefore = parkour::test::OperatorNewCount();
    const long long mallocsBefore = parkour::test::ThreadMallocCount();
    const double cpuBefore = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double allCpuBefore = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        session->RunFrame();
        window.Finish();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["main_cpu_ms"] =
        (ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore) * 1000.0 / frames;
    state.counters["all_cpu_ms"] =
        (ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - allCpuBefore) * 1000.0 / frames;
    state.counters["news"] =
        static_cast<double>(parkour::test::OperatorNewCount() - newsBefore) / frames;
    state.counters["mallocs"] =
        static_cast<double>(parkour::test::ThreadMallocCount() - mallocsBefore) / frames;
    engine::Engine& engine = session->GetEngine();
    const auto& drawn = engine.Get<engine::render::Renderer>()->Stats();
    state.counters["objects"] = drawn.objects;
    state.counters["batched"] = drawn.batched;
    state.counters["draws"] = drawn.drawCalls;
    state.counters["batch_builds"] =
        static_cast<double>(drawn.batchBuilds - before.batchBuilds) / frames;
    state.counters["still_shadow_draws"] =
        static_cast<double>(drawn.stillShadowDraws - before.stillShadowDraws) / frames;
    state.counters["triangles"] = drawn.triangles;
    state.counters["shadow_draws"] = drawn.shadowDraws;
    state.counters["shadow_triangles"] = drawn.shadowTriangles;
    if (const auto* interface = engine.Get<engine::render::InterfaceRenderer>())
        state.counters["ui_draws"] = interface->Stats().drawCalls;
    state.SetLabel(window.Description());
}
BENCHMARK(BM_World01Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
