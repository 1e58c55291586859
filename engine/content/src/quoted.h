#pragma once
// Names in content messages are shown in double quotes: unknown type "Castle".

#include <string>
#include <string_view>

namespace engine::content_detail {

// Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string at -O2.
inline std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

}  // namespace engine::content_detail
