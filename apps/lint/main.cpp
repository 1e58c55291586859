// parkour-lint: checks a content folder the way the game loads it and lists what is wrong.
//   parkour-lint [--content DIR] [--no-finish-check]
// Exit code 0 when clean, 1 with one line per finding, 2 for a usage error.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "content_lint.h"

namespace {

constexpr const char* kUsage =
    "usage: parkour-lint [--content DIR] [--no-finish-check]\n"
    "  --content DIR       the content folder to check (default: the game's own)\n"
    "  --no-finish-check   do not require each world to end in a world gate or a finish line\n";

// Returns the exit code instead of exiting, so `main` can report a bad command line and leave with
// 2 in a single return statement.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "parkour-lint: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    parkour::lint::LintOptions options;
    // The build must define this macro as a string. It fills both fields, so a run without
    // `--content` names the same folder it checks.
    options.contentDir = PARKOUR_CONTENT_DIR;
    options.displayRoot = PARKOUR_CONTENT_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--no-finish-check") {
            options.checkFinish = false;
        } else if (arg == "--content") {
            // The next argument is taken as the folder whatever it looks like: `--content --help`
            // checks a folder called "--help". The `++i` below steps over it, so the loop does not
            // read it as an option.
            if (i + 1 >= argc) return UsageError("--content needs a folder");
            options.contentDir = argv[++i];
            options.displayRoot = argv[i];
        } else {
            return UsageError("unknown option " + std::string(arg));
        }
    }
    // With an error code the check returns false instead of throwing, so a path that is missing,
    // unreadable or a plain file ends as a usage error.
    std::error_code error;
    if (!std::filesystem::is_directory(options.contentDir, error))
        return UsageError("no content folder at " + options.contentDir.string());
    // `FormatFinding` puts its own slash after the root, so "content//" is cut to "content". The
    // size test keeps a root of "/" from becoming empty.
    while (options.displayRoot.size() > 1 && options.displayRoot.back() == '/')
        options.displayRoot.pop_back();

    const auto findings = parkour::lint::LintContent(options);
    for (const auto& finding : findings)
        std::printf("%s\n", parkour::lint::FormatFinding(finding, options.displayRoot).c_str());
    if (findings.empty()) return 0;
    // The total goes to stderr, which leaves stdout with nothing but finding lines for a script to
    // read.
    std::fprintf(stderr, "parkour-lint: %zu finding%s\n", findings.size(),
                 findings.size() == 1 ? "" : "s");
    return 1;
}
