// The settings file loader on arbitrary file contents: a refused file is set aside byte for
// byte, and an accepted one saves and loads back to the very same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/log.h"
#include "engine/settings.h"
#include "own_folder.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

const fs::path& Folder() {
    static const fs::path folder = parkour::fuzz::MakeOwnFolder("settings-fuzz");
    return folder;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameValues(const engine::SettingsStore& a, const engine::SettingsStore& b) {
    if (a.Keys() != b.Keys()) return false;
    for (const std::string& key : a.Keys()) {
        if (a.GetString(key, "\x01") != b.GetString(key, "\x01")) return false;
        if (a.GetInt(key, -7) != b.GetInt(key, -7)) return false;
        const float x = a.GetFloat(key, -7.f), y = b.GetFloat(key, -7.f);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});  // quiet: millions of runs
    Folder();  // made first, so that it is still there when the handler below runs
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    const fs::path file = Folder() / "settings.json";
    std::ofstream(file, std::ios::binary) << content;

    engine::FileSettings settings(file);
    switch (settings.GetLoadStatus()) {
        case engine::FileSettings::LoadStatus::MovedAside: {
            fs::path aside = file;
            aside += ".damaged-1";
            Check(!fs::exists(file));
            Check(ReadText(aside) == content);
            Check(settings.Count() == 0);
            break;
        }
        case engine::FileSettings::LoadStatus::Loaded: {
            Check(settings.Save());
            const engine::FileSettings reloaded(file);
            Check(reloaded.GetLoadStatus() == engine::FileSettings::LoadStatus::Loaded);
            Check(SameValues(settings, reloaded));
            break;
        }
        default:
            Check(false);  // a file just written is there and readable
    }
    return 0;
}
