// What every window test uses: the game run in its window on the offscreen driver with
// scripted input, and its screenshots read back for checks on regions of the pictures.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "case_folder.h"
#include "game_app.h"
#include "process_statics.h"

namespace parkour::app {
namespace window_test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A screenshot read back from its PNG file; points count from the top-left.
class Shot {
public:
    explicit Shot(const std::string& path) {
        pixels_ = stbi_load(path.c_str(), &width_, &height_, &channels_, 3);
    }
    ~Shot() {
        if (pixels_) stbi_image_free(pixels_);
    }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;

    bool Loaded() const { return pixels_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const {
        const unsigned char* p = pixels_ + (static_cast<std::size_t>(y) * width_ + x) * 3;
        return {p[0], p[1], p[2]};
    }
    // The share of pixels in the box [x0, x1) × [y0, y1) for which `test` holds.
    template <class Test>
    double Share(int x0, int y0, int x1, int y1, Test&& test) const {
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x, ++all) hits += test(At(x, y)) ? 1 : 0;
        }
        return all ? static_cast<double>(hits) / all : 0.0;
    }

private:
    unsigned char* pixels_ = nullptr;
    int width_ = 0, height_ = 0, channels_ = 0;
};

inline bool Near(Rgb c, Rgb want, int tolerance = 12) {
    return std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b) <= tolerance;
}
inline bool White(Rgb c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// `name` in the running case's own folder.
inline std::string TempPath(const std::string& name) {
    return parkour::test::CasePath(name);
}

inline std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    std::ofstream(path) << text;
    return path;
}

// Runs the game in its window on the fixed clock, offline unless told otherwise, and returns
// its exit code; the log goes to `log`.
inline int RunGame(std::vector<std::string> args, std::string* log = nullptr) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ResetProcessStatics();  // each run stands for a fresh process
    args.insert(args.begin(), {"--fixed-clock", "--seconds", "30"});
    std::string error;
    const auto options = ParseOptions(args, error);
    EXPECT_TRUE(options) << error;
    if (!options) return -1;
    std::ostringstream out;
    const int code = RunWindowed(*options, out);
    if (log) *log = out.str();
    return code;
}

}  // namespace window_test
}  // namespace parkour::app
