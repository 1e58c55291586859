#define STB_TRUETYPE_IMPLEMENTATION
#include "font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace engine::render_detail {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Font files larger than this are not fonts of ours.
constexpr std::uintmax_t kMaxFontBytes = 64u << 20;
constexpr char32_t kReplacement = 0xFFFD;

// Coverage as drawn: a pixel the outline nearly fills is shown full, as a hinter's snapped
// stems are, and the rest scaled to match, so thin stems keep a solid core.
constexpr int kFullFrom = 224;
constexpr auto kSolid = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<std::uint8_t>(std::min(255, c * 255 / kFullFrom));
    return table;
}();

std::uint32_t BigEndian(const std::vector<unsigned char>& data, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | data[at + static_cast<std::size_t>(i)];
    return value;
}

// The reader trusts the table directory, so it is checked first: every table it names lies
// inside the file, and the tables text needs are there.
bool TablesInside(const std::vector<unsigned char>& data, std::string& error) {
    if (data.size() < 12) return error = "it is too short to be a font", false;
    const std::uint32_t tag = BigEndian(data, 0, 4);
    if (tag != 0x00010000u && tag != 0x74727565u /* true */)
        return error = "it is not a TrueType font", false;
    const std::size_t tables = BigEndian(data, 4, 2);
    if (12 + tables * 16 > data.size()) return error = "its table directory is cut short", false;
    int needed = 0;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t entry = 12 + i * 16;
        const std::uint64_t offset = BigEndian(data, entry + 8, 4);
        const std::uint64_t length = BigEndian(data, entry + 12, 4);
        if (offset + length > data.size()) return error = "a table lies past its end", false;
        switch (BigEndian(data, entry, 4)) {
            case 0x636d6170u:  // cmap
            case 0x676c7966u:  // glyf
            case 0x68656164u:  // head
            case 0x68686561u:  // hhea
            case 0x686d7478u:  // hmtx
            case 0x6c6f6361u:  // loca
            case 0x6d617870u:  // maxp
                ++needed;
                break;
            default:
                break;
        }
    }
    if (needed < 7) return error = "it lacks tables every TrueType font has", false;
    return true;
}

// The next code point of `text` from `at`, which moves past it; a malformed sequence is one
// replacement character per byte.
char32_t NextCodepoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return ++at, lead;
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (extra < 0 || lead >= 0xF5 || text.size() - at <= static_cast<std::size_t>(extra))
        return ++at, kReplacement;
    char32_t value = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) return ++at, kReplacement;
        value = (value << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (value < least[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return ++at, kReplacement;
    at += static_cast<std::size_t>(extra) + 1;
    return value;
}

}  // namespace

bool Font::Load(const std::filesystem::path& file, std::string& error) {
    loaded_ = false;
    std::error_code status;
    const std::uintmax_t bytes = std::filesystem::file_size(file, status);
    if (status) return error = "it cannot be read (" + status.message() + ")", false;
    if (bytes > kMaxFontBytes) return error = "it is too large to be a font", false;
    std::ifstream in(file, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return error = "it cannot be read", false;
    if (!TablesInside(data_, error)) return false;
    if (!stbtt_InitFont(&info_, data_.data(), 0))
        return error = "its character map cannot be used", false;
    return loaded_ = true;
}

float Font::Scale(int pixelSize) const {
    // The pixel size is the em's: a font of size 20 is 20 pixels to the em.
    return stbtt_ScaleForMappingEmToPixels(&info_, static_cast<float>(pixelSize));
}

Font::Metrics Font::MetricsAt(int pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
    const double scale = Scale(pixelSize);
    // Rounded up, so a line holds the glyphs' whole extent.
    const auto up = [&](int units) { return static_cast<int>(std::ceil(units * scale - 1e-4)); };
    return {up(ascent), up(descent), up(ascent - descent), up(ascent - descent + gap)};
}

bool Font::HasGlyph(char32_t codepoint) const {
    return stbtt_FindGlyphIndex(&info_, static_cast<int>(codepoint)) != 0;
}

void Font::Shape(std::string_view text, int pixelSize) {
    glyphs_.clear();
    const float scale = Scale(pixelSize);
    for (std::size_t at = 0; at < text.size();) {
        char32_t codepoint = NextCodepoint(text, at);
        Glyph glyph;
        if (codepoint == '\n') {
            glyph.newline = true;
            glyphs_.push_back(glyph);
            continue;
        }
        if (codepoint == '\t') codepoint = ' ';
        if (codepoint < 0x20 || codepoint == 0x7F) continue;  // other control characters
        glyph.space = codepoint == ' ';
        glyph.index = stbtt_FindGlyphIndex(&info_, static_cast<int>(codepoint));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info_, glyph.index, &advance, &bearing);
        glyph.advance = static_cast<int>(std::lround(advance * scale));
        glyphs_.push_back(glyph);
    }
}

int Font::Advance(std::string_view text, int pixelSize) {
    Shape(text, pixelSize);
    int pen = 0;
    for (std::size_t i = 0; i < glyphs_.size(); ++i) pen += glyphs_[i].advance;
    return pen;
}

int Font::WidestWord() const {
    int widest = 0, word = 0;
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        const Glyph& glyph = glyphs_[i];
        if (glyph.space || glyph.newline) {
            word = 0;
            continue;
        }
        word += glyph.advance;
        widest = std::max(widest, word);
    }
    return widest;
}

std::size_t Font::FitLine(std::size_t begin, int wrapPixels, std::size_t& next) {
    int pen = 0;
    bool inked = false;  // a word stands before the current glyph
    std::size_t spaceStart = kNone, wordStart = kNone;
    for (std::size_t i = begin; i < glyphs_.size(); ++i) {
        Glyph& glyph = glyphs_[i];
        if (glyph.newline) {
            next = i + 1;
            return i;
        }
        glyph.x = pen;
        if (glyph.space) {
            if (inked && (spaceStart == kNone || wordStart != kNone)) {
                spaceStart = i;
                wordStart = kNone;
            }
        } else {
            if (spaceStart != kNone && wordStart == kNone) wordStart = i;
            // Past the wrap: the line ends at the last run of spaces, which is dropped.
            if (wrapPixels > 0 && pen + glyph.advance > wrapPixels && wordStart != kNone &&
                wordStart > begin) {
                next = wordStart;
                return spaceStart;
            }
            inked = true;
        }
        pen += glyph.advance;
    }
    next = kNone;
    return glyphs_.size();
}

void Font::BreakLines(int wrapPixels) {
    lines_.clear();
    for (std::size_t begin = 0; begin != kNone;) {
        std::size_t next = kNone;
        Line line;
        line.begin = begin;
        line.end = FitLine(begin, wrapPixels, next);
        lines_.push_back(line);
        begin = next;
    }
}

Font::Placement Font::Place(int index, float scale) const {
    Placement place;
    int left = 0, bottom = 0, right = 0, top = 0;
    if (!stbtt_GetGlyphBox(&info_, index, &left, &bottom, &right, &top)) return place;
    if (right <= left || top <= bottom) return place;
    // Placed as a hinter would: the glyph's left edge moved onto a whole pixel, and its top
    // and bottom stretched a little onto whole pixels (a flat bottom sits on the baseline,
    // which already is on one). Stems and flat edges then fill whole pixels rather than
    // smearing over two.
    const float edge = static_cast<float>(left) * scale;
    place.shiftX = std::round(edge) - edge;
    const float low = std::round(static_cast<float>(bottom) * scale);
    const float high = std::max(low + 1.f, std::round(static_cast<float>(top) * scale));
    place.scaleY = (high - low) / static_cast<float>(top - bottom);
    // The bitmap's rows run down: font units y land on row -y * scaleY + shiftY.
    place.shiftY = static_cast<float>(bottom) * place.scaleY - low;
    stbtt_GetGlyphBitmapBoxSubpixel(&info_, index, scale, place.scaleY, place.shiftX, place.shiftY,
                                    &place.x0, &place.y0, &place.x1, &place.y1);
    return place;
}

void Font::Measure(Line& line, float scale) const {
    line.left = line.right = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
        const Glyph& glyph = glyphs_[i];
        line.right = std::max(line.right, glyph.x + glyph.advance);
        if (glyph.space) continue;
        const Placement place = Place(glyph.index, scale);
        if (place.x1 <= place.x0) continue;
        line.left = std::min(line.left, glyph.x + place.x0);
        line.right = std::max(line.right, glyph.x + place.x1);
    }
}

void Font::Rasterize(const Glyph& glyph, float scale, int penX, int baseline, TextPicture& out) {
    const Placement place = Place(glyph.index, scale);
    const int w = place.x1 - place.x0, h = place.y1 - place.y0;
    if (w <= 0 || h <= 0) return;
    glyphBitmap_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    stbtt_MakeGlyphBitmapSubpixel(&info_, glyphBitmap_.data(), w, h, w, scale, place.scaleY,
                                  place.shiftX, place.shiftY, glyph.index);
    // Overlapping glyphs keep the darker of the two coverages.
    for (int y = 0; y < h; ++y) {
        const int outY = baseline + place.y0 + y;
        if (outY < 0 || outY >= out.size.y) continue;
        for (int x = 0; x < w; ++x) {
            const int outX = penX + glyph.x + place.x0 + x;
            if (outX < 0 || outX >= out.size.x) continue;
            std::uint8_t& to = out.coverage[static_cast<std::size_t>(outY) * out.size.x + outX];
            to = std::max(to, kSolid[glyphBitmap_[static_cast<std::size_t>(y) * w + x]]);
        }
    }
}

bool Font::Draw(std::string_view text, int pixelSize, int wrapPixels, TextAlign align, int maxSide,
                TextPicture& out) {
    out.size = {0, 0};
    out.coverage.clear();
    if (!loaded_ || pixelSize < 1) return false;
    const float scale = Scale(pixelSize);
    // Room for any glyph at this size at once, so a wide letter met for the first time later
    // does not grow the bitmap in the middle of play.
    const auto glyphRoom = static_cast<std::size_t>(2 * pixelSize) * (2 * pixelSize);
    if (glyphBitmap_.capacity() < glyphRoom) glyphBitmap_.reserve(glyphRoom);
    Shape(text, pixelSize);
    // Wrapping narrower than a word would break the word in two.
    if (wrapPixels > 0) wrapPixels = std::max(wrapPixels, WidestWord() + 1);
    BreakLines(wrapPixels);
    int width = 0;
    bool inked = false;
    for (Line& line : lines_) {
        Measure(line, scale);
        width = std::max(width, line.right - line.left);
        for (std::size_t i = line.begin; i < line.end && !inked; ++i)
            inked = !glyphs_[i].space && !stbtt_IsGlyphEmpty(&info_, glyphs_[i].index);
    }
    if (!inked) return false;  // nothing printable: only spaces or line breaks
    if (wrapPixels > 0 && lines_.size() > 1) width = std::max(width, wrapPixels);
    const Metrics metrics = MetricsAt(pixelSize);
    const std::int64_t height =
        static_cast<std::int64_t>(lines_.size() - 1) * metrics.lineSkip + metrics.height;
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) return false;

    out.size = {width, static_cast<int>(height)};
    out.coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (std::size_t row = 0; row < lines_.size(); ++row) {
        const Line& line = lines_[row];
        const int spare = width - (line.right - line.left);
        const int penX = -line.left + (align == TextAlign::Left     ? 0
                                       : align == TextAlign::Center ? spare / 2
                                                                    : spare);
        const int baseline = static_cast<int>(row) * metrics.lineSkip + metrics.ascent;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            if (!glyphs_[i].space) Rasterize(glyphs_[i], scale, penX, baseline, out);
        }
    }
    return true;
}

}  // namespace engine::render_detail
