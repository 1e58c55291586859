#include "bots/state_machine.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace parkour {

namespace {

std::string Demangled(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

}  // namespace

std::string SimpleTypeName(const std::type_info& type) {
    const std::string full = Demangled(type.name());
    // The last name at the outermost level: scopes end in "::", template arguments sit in
    // angle brackets (whose own "::" belong to the arguments).
    std::size_t begin = 0, end = full.size();
    int depth = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        const char c = full[i];
        if (c == '<' || c == '(') {
            if (depth == 0 && c == '<') end = i;
            ++depth;
        } else if (c == '>' || c == ')') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            begin = i + 2;
            end = full.size();
            ++i;
        }
    }
    return full.substr(begin, end > begin ? end - begin : 0);
}

}  // namespace parkour
