// A scene, an object template and a data asset from arbitrary text, loaded through the game's
// own type registry into a running game, which then plays a few frames. The input holds the
// three files one after the other, split by NUL bytes (which no JSON file may hold).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "flow/data_loader.h"
#include "game_session.h"
#include "own_folder.h"

namespace {

namespace fs = std::filesystem;

// A content folder of the game's own files, with the three fuzzed files added: "scenes/Fuzz",
// "fuzz/Template" and "fuzz/Data", so that fuzzed content can refer to the real content too.
const fs::path& ContentRoot() {
    static const fs::path root = [] {
        const fs::path made = parkour::fuzz::MakeOwnFolder("content-fuzz");
        fs::create_directories(made / "scenes");
        fs::create_directories(made / "fuzz");
        const fs::path real = PARKOUR_CONTENT_DIR;
        for (const auto& entry : fs::directory_iterator(real)) {
            if (entry.path().filename() == "scenes") continue;
            fs::create_symlink(entry.path(), made / entry.path().filename());
        }
        for (const auto& entry : fs::directory_iterator(real / "scenes")) {
            fs::create_symlink(entry.path(), made / "scenes" / entry.path().filename());
        }
        return made;
    }();
    return root;
}

void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The next part of `input` up to a NUL byte (or its end).
std::string_view TakePart(std::string_view& input) {
    const std::size_t end = input.find('\0');
    const std::string_view part = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    ContentRoot();
    std::atexit([] {
        std::error_code ignored;  // the links go, the game's own files they point at stay
        fs::remove_all(ContentRoot(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const fs::path& root = ContentRoot();
    WriteFile(root / "scenes" / "Fuzz.json", TakePart(input));
    WriteFile(root / "fuzz" / "Template.json", TakePart(input));
    WriteFile(root / "fuzz" / "Data.json", TakePart(input));

    parkour::DataLoader::ResetStaticsForTests();  // each input starts as a fresh process would
    parkour::app::SessionConfig config = parkour::app::SessionConfig::Simulation();
    config.contentDir = root.string();
    parkour::app::GameSession session(config);
    engine::Engine& engine = session.GetEngine();
    engine.Scenes().LoadScene("Fuzz", engine::LoadSceneMode::Single);
    session.RunFrame();
    engine::Resources& resources = session.GetResources();
    (void)resources.LoadAsset("fuzz/Data");
    if (const auto source = resources.LoadTemplate("fuzz/Template", nullptr)) {
        resources.Instantiate(*source);
    }
    for (int frame = 0; frame < 5; ++frame) session.RunFrame();
    return 0;
}
