// The simulator's input-script reader on arbitrary text: it reads or names the line it stopped
// at, and never crashes.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const parkour::app::InputScript script = parkour::app::ParseInputScript(in);
    if (!script.error.empty() && script.error.rfind("line ", 0) != 0) __builtin_trap();
    // Events come sorted by a time that is a number of seconds, 0 or more.
    double last = 0;
    for (const auto& event : script.events) {
        if (!(event.seconds >= last)) __builtin_trap();
        last = event.seconds;
    }
    return 0;
}
