// The remote configuration document, as downloaded, through the start-up loader's own reading:
// any text is read or refused without a crash, and what is kept stays within its limits.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "flow/data_loader.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    parkour::DataLoader::ResetStaticsForTests();
    engine::MemorySettings settings;
    {
        engine::Engine engine;
        engine.Provide<engine::SettingsStore>(&settings);
        auto* loader = engine.CreateObject("Loader").AddComponent<parkour::DataLoader>();
        const bool read = loader->ReadDocument(text);
        Check(read == settings.HasKey("version"));
        Check(settings.GetString("version").size() <= 256);
        // A group's identifiers are read only under a switch that is exactly "true".
        Check(loader->admobrunads == "true" || loader->admobbannerId.empty());
    }
    parkour::DataLoader::ResetStaticsForTests();
    return 0;
}
