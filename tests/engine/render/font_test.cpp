// The interface's font and its pictures of text, without a window: line measures and widths
// as the labels have had them, wrapping, the font's missing glyph, and fonts that cannot be
// used.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_folder.h"
#include "engine/log.h"
#include "font.h"
#include "text_cache.h"

namespace engine::render_detail {
namespace {

constexpr int kNoLimit = 1 << 20;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = TextCache::FontFile();
        ASSERT_FALSE(file.empty()) << "the DejaVu font (fonts-dejavu-core) is not installed";
        std::string error;
        ASSERT_TRUE(font.Load(file, error)) << error;
    }

    TextPicture Draw(const std::string& text, int size, int wrap = 0,
                     TextAlign align = TextAlign::Left) {
        TextPicture picture;
        EXPECT_TRUE(font.Draw(text, size, wrap, align, kNoLimit, picture)) << text;
        return picture;
    }

    Font font;
};

// Rows and columns of `picture` holding any ink, as [first, last]; {-1, -1} when none.
struct Span {
    int first = -1, last = -1;
};
Span InkRows(const TextPicture& picture, int x0 = 0, int x1 = -1) {
    if (x1 < 0) x1 = picture.size.x;
    Span span;
    for (int y = 0; y < picture.size.y; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (picture.At(x, y) == 0) continue;
            if (span.first < 0) span.first = y;
            span.last = y;
            break;
        }
    }
    return span;
}
Span InkColumns(const TextPicture& picture, int y0, int y1) {
    Span span;
    for (int x = 0; x < picture.size.x; ++x) {
        for (int y = y0; y < y1; ++y) {
            if (picture.At(x, y) == 0) continue;
            if (span.first < 0) span.first = x;
            span.last = x;
            break;
        }
    }
    return span;
}

// The measures and picture sizes SDL2_ttf gave the labels before, so every label keeps the
// box it was laid out for.
TEST_F(FontTest, LinesAndWidthsKeepTheMeasuresTheLabelsHad) {
    struct Measures {
        int size, ascent, descent, height, lineSkip;
    };
    for (const Measures& m : {Measures{8, 8, -1, 10, 10}, Measures{13, 13, -3, 16, 16},
                              Measures{20, 19, -4, 24, 24}, Measures{48, 45, -11, 56, 56}}) {
        SCOPED_TRACE(m.size);
        const Font::Metrics metrics = font.MetricsAt(m.size);
        EXPECT_EQ(metrics.ascent, m.ascent);
        EXPECT_EQ(metrics.descent, m.descent);
        EXPECT_EQ(metrics.height, m.height);
        EXPECT_EQ(metrics.lineSkip, m.lineSkip);
    }
    struct Picture {
        const char* text;
        int size, width, height;
    };
    for (const Picture& p : {Picture{"PLAY", 8, 19, 10}, Picture{"Ay Wa To", 13, 62, 16},
                             Picture{"Double Jump", 20, 128, 24}, Picture{"00:07", 31, 90, 37},
                             Picture{"a  b ", 13, 28, 16}, Picture{"A\nBB\nCCC", 13, 27, 48}}) {
        SCOPED_TRACE(p.text);
        const TextPicture picture = Draw(p.text, p.size);
        EXPECT_EQ(picture.size, glm::ivec2(p.width, p.height));
    }
}

// Each line's capitals stand on its baseline, the ascent below the line's top, and letters
// with descenders reach below it; stems of text at its size are solid, not smeared.
TEST_F(FontTest, GlyphsStandOnTheBaselineWithSolidStems) {
    const int size = 24;
    const Font::Metrics metrics = font.MetricsAt(size);
    const TextPicture caps = Draw("HILL", size);
    EXPECT_EQ(InkRows(caps).last, metrics.ascent - 1);
    const TextPicture low = Draw("gjpqy", size);
    EXPECT_GT(InkRows(low).last, metrics.ascent + 2);
    EXPECT_LT(InkRows(low).last, metrics.height);
    // The H's left stem: full coverage down its height.
    const Span rows = InkRows(caps);
    const Span columns = InkColumns(caps, rows.first, rows.last + 1);
    int solid = 0;
    for (int y = rows.first; y <= rows.last; ++y) solid += caps.At(columns.first, y) == 255;
    EXPECT_EQ(solid, rows.last - rows.first + 1);
}

TEST_F(FontTest, TextWrapsBetweenWordsAndLinesUpAsAsked) {
    const int size = 16;
    const Font::Metrics metrics = font.MetricsAt(size);
    const std::string text = "Sami joined the race";
    const int wrap = font.Advance("Sami joined", size) + 2;
    // Two lines, the picture as wide as the wrap.
    const TextPicture left = Draw(text, size, wrap, TextAlign::Left);
    EXPECT_EQ(left.size, glm::ivec2(wrap, metrics.lineSkip + metrics.height));
    const int split = metrics.lineSkip;
    const int shortLine = font.Advance("the race", size);
    struct Case {
        TextAlign align;
        int firstInk, lastInk;  // of the shorter second line, about
    };
    for (const Case& c : {Case{TextAlign::Left, 0, shortLine},
                          Case{TextAlign::Center, (wrap - shortLine) / 2, (wrap + shortLine) / 2},
                          Case{TextAlign::Right, wrap - shortLine, wrap}}) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const TextPicture picture = Draw(text, size, wrap, c.align);
        const Span ink = InkColumns(picture, split, picture.size.y);
        EXPECT_NEAR(ink.first, c.firstInk, 2);
        EXPECT_NEAR(ink.last, c.lastInk, 2);
        // The first line fills the width whatever the alignment.
        const Span top = InkColumns(picture, 0, split);
        EXPECT_GE(top.last - top.first, wrap - 6);
    }
    // A word wider than the wrap is not broken: it runs past it, alone on its line.
    const TextPicture word = Draw("Checkpoint!", size, 10);
    EXPECT_EQ(word.coverage, Draw("Checkpoint!", size).coverage);
    EXPECT_EQ(word.size.y, metrics.height);
    // Breaks in the text start lines of their own, blank ones included.
    EXPECT_EQ(Draw("A\n\nB", size).size.y, 2 * metrics.lineSkip + metrics.height);
}

TEST_F(FontTest, UnknownCharactersDrawTheFontsMissingGlyph) {
    const std::string privateUse = "\xee\x80\x80";  // U+E000, in no font of ours
    ASSERT_FALSE(font.HasGlyph(0xE000));
    const TextPicture missing = Draw("A" + privateUse + "B", 20);
    const TextPicture other = Draw(
        "A\xee\x80\x81"
        "B",
        20);
    EXPECT_EQ(missing.coverage, other.coverage) << "every missing character is the same box";
    EXPECT_GT(missing.size.x, Draw("AB", 20).size.x);
    EXPECT_GT(InkRows(missing, Draw("A", 20).size.x, missing.size.x - 12).first, -1)
        << "the missing glyph is drawn, not left out";
    // Malformed UTF-8 (a stray continuation byte, a sequence cut short at the end) is drawn
    // as the replacement character and never read past.
    for (const std::string text : {"A\x80"
                                   "B",
                                   "AB\xe2\x98", "\xf4\x90\x80\x80", "\xc0\xaf"}) {
        TextPicture picture;
        EXPECT_TRUE(font.Draw(text, 20, 0, TextAlign::Left, kNoLimit, picture));
    }
}

TEST_F(FontTest, NothingIsDrawnForBlankTextOrAPictureTooLarge) {
    TextPicture picture;
    for (const std::string text : {"", "   ", "\n\n", " \t\n "}) {
        EXPECT_FALSE(font.Draw(text, 20, 0, TextAlign::Left, kNoLimit, picture));
        EXPECT_EQ(picture.size, glm::ivec2(0));
    }
    EXPECT_FALSE(font.Draw(std::string(300, 'W'), 64, 0, TextAlign::Left, 4096, picture));
    EXPECT_TRUE(picture.coverage.empty());
}

// A font that cannot be read, or is no font, is reported with its file and the reason, and
// text is then not drawn; nothing reads past the end of a damaged file.
TEST(FontFile, AFontThatCannotBeUsedIsReportedAndDrawsNoText) {
    const std::filesystem::path good = TextCache::FontFile();
    ASSERT_FALSE(good.empty());
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4096u);
    std::string lyingDirectory = bytes.substr(0, 12 + 16);
    lyingDirectory[4] = 0x7F;  // 32 k tables in a file of one
    struct Case {
        const char* name;
        std::string contents;
        const char* reason;
    };
    for (const Case& c : {Case{"empty.ttf", "", "too short"},
                          Case{"text.ttf", "this is not a font at all", "not a TrueType font"},
                          Case{"cut.ttf", bytes.substr(0, 4096), "past its end"},
                          Case{"directory.ttf", lyingDirectory, "cut short"}}) {
        SCOPED_TRACE(c.name);
        const std::string file = parkour::test::CasePath(c.name);
        std::ofstream(file, std::ios::binary) << c.contents;
        Font font;
        std::string error;
        EXPECT_FALSE(font.Load(file, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        TextPicture picture;
        EXPECT_FALSE(font.Draw("PLAY", 20, 0, TextAlign::Left, kNoLimit, picture));

        LogCapture log;
        TextCache cache(file);
        EXPECT_FALSE(cache.HasFont());
        EXPECT_EQ(cache.Get("PLAY", 20, 0, TextAlign::Center), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Renderer: the font " + file))
            << "reported with its file";
    }
    LogCapture log;
    TextCache missing(parkour::test::CasePath("nowhere.ttf"));
    EXPECT_FALSE(missing.HasFont());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be read"));
}

}  // namespace
}  // namespace engine::render_detail
