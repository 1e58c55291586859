#pragma once
// How the web service checks say what they found: a line on the console (Node prints it) and,
// in a page, a POST of the same line to the check server, which ends the browser's run.

#include <emscripten/emscripten.h>

#include <iostream>
#include <string>

namespace parkour::webcheck {

// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(void, parkour_check_post, (const char* line), {
    if (typeof XMLHttpRequest == "undefined" || typeof location == "undefined") return;
    var request = new XMLHttpRequest();
    request.open("POST", "/result");
    request.send(UTF8ToString(line));
});
// clang-format on

/// Prints "FAIL <what>" when `ok` is false; returns `ok`.
inline bool Check(bool ok, const std::string& what) {
    if (!ok) std::cout << "FAIL " << what << std::endl;
    return ok;
}

/// The check's end: "PASS <name>" or "FAIL <name>", printed and posted.
inline void Report(bool ok, const std::string& name) {
    const std::string line = (ok ? "PASS " : "FAIL ") + name;
    std::cout << line << std::endl;
    parkour_check_post(line.c_str());
}

}  // namespace parkour::webcheck
