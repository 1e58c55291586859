// A new, empty folder that no other process can be using: the fuzz targets run beside the test
// suite, a second checkout's fuzz run and each other on one machine.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace parkour::fuzz {

// Makes "<temporary folder>/parkour-<purpose>-XXXXXX" with a name the system picks unique.
inline std::filesystem::path MakeOwnFolder(const std::string& purpose) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("parkour-" + purpose + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        throw std::filesystem::filesystem_error("no folder of its own", pattern,
                                                std::error_code(errno, std::generic_category()));
    }
    return pattern;
}

}  // namespace parkour::fuzz
