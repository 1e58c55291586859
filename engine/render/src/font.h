#pragma once
// The interface's TrueType font, read once from its file, and pictures of text laid out in it:
// advances rounded to whole pixels and each line's baseline on a whole pixel, so text made at
// its size on the screen keeps its stems on the pixel grid. Pairs are not kerned, as the labels
// never were, so each keeps the width its box was made for.

#include <stb_truetype.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::render_detail {

/// How lines of wrapped text line up.
enum class TextAlign : std::uint8_t { Left, Center, Right };

/// Coverage of text, 0 (clear) to 255 (ink), rows from the top.
struct TextPicture {
    glm::ivec2 size{0};
    std::vector<std::uint8_t> coverage;
    std::uint8_t At(int x, int y) const {
        return coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) +
                        static_cast<std::size_t>(x)];
    }
};

class Font {
public:
    /// Vertical measures at one pixel size, whole pixels: the baseline lies `ascent` below the
    /// top of a line, `descent` is negative, lines follow `lineSkip` apart.
    struct Metrics {
        int ascent = 0, descent = 0, height = 0, lineSkip = 0;
    };

    /// Reads the font file and checks it can be used; false, with the reason in `error`, when
    /// it cannot be read or is not a TrueType font.
    bool Load(const std::filesystem::path& file, std::string& error);
    bool Loaded() const { return loaded_; }

    Metrics MetricsAt(int pixelSize) const;
    /// Pixels `text` (UTF-8, one line) advances the pen at `pixelSize`.
    int Advance(std::string_view text, int pixelSize);
    /// Whether the font has its own glyph for `codepoint` (else its missing glyph is drawn).
    bool HasGlyph(char32_t codepoint) const;

    /// Draws `text` (UTF-8; '\n' breaks lines) at `pixelSize` into `out`, wrapped between
    /// words at `wrapPixels` (0: only at line breaks). A word wider than the wrap runs past it;
    /// text of several wrapped lines is `wrapPixels` wide. False, with `out` empty, when
    /// nothing would show or the picture would be wider or taller than `maxSide`.
    bool Draw(std::string_view text, int pixelSize, int wrapPixels, TextAlign align, int maxSide,
              TextPicture& out);

private:
    struct Glyph {
        int index = 0;    // 0: the font's missing glyph
        int advance = 0;  // pixels
        int x = 0;        // pen position in its line, pixels
        bool space = false;
        bool newline = false;
    };
    struct Line {
        std::size_t begin = 0, end = 0;  // glyphs of the line
        int left = 0, right = 0;         // ink and advance extent, pixels from the pen's start
    };

    // Where a glyph's bitmap goes, pixels from its pen position on the baseline (y down).
    struct Placement {
        float shiftX = 0.f, shiftY = 0.f, scaleY = 0.f;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    float Scale(int pixelSize) const;
    Placement Place(int index, float scale) const;
    void Shape(std::string_view text, int pixelSize);
    int WidestWord() const;
    void BreakLines(int wrapPixels);
    std::size_t FitLine(std::size_t begin, int wrapPixels, std::size_t& next);
    void Measure(Line& line, float scale) const;
    void Rasterize(const Glyph& glyph, float scale, int penX, int baseline, TextPicture& out);

    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
    bool loaded_ = false;
    // Working storage kept between pictures.
    std::vector<Glyph> glyphs_;
    std::vector<Line> lines_;
    std::vector<std::uint8_t> glyphBitmap_;
};

}  // namespace engine::render_detail
