#pragma once
// Text labels drawn in the DejaVu font, one texture per distinct string, size and wrap width,
// kept while it is drawn and dropped some frames after.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/block_pool.h"
#include "font.h"
#include "texture.h"

namespace engine::render_detail {

class TextCache {
public:
    /// Reads the interface's font (`FontFile()`), or `fontFile`; a font that cannot be found
    /// or read is reported once, and text is then not drawn.
    TextCache();
    explicit TextCache(const std::filesystem::path& fontFile);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    using Align = TextAlign;

    /// The interface's font file: the build's own choice (PARKOUR_FONT_FILE) if it made one,
    /// else the first of the places systems keep DejaVu Sans; empty when none is there.
    static std::filesystem::path FontFile();

    /// The texture of `text` at `pixelSize` (white glyphs on clear), wrapped at `wrapPixels`
    /// between words (0: one line per line break; a word wider than that runs past it rather
    /// than being broken); null for empty text or when nothing can be drawn.
    const GlTexture* Get(std::string_view text, int pixelSize, int wrapPixels, Align align);
    /// Ends a frame: textures unused for a while are freed.
    void EndFrame();

    /// Textures kept now.
    std::size_t Size() const { return entries_.size(); }
    /// Textures made so far (a string drawn every frame is made once).
    std::int64_t Renders() const { return renders_; }
    /// Whether the font was read: without it no text is drawn.
    bool HasFont() const { return font_.Loaded(); }

    /// Frames a texture is kept after its last use.
    static constexpr std::int64_t kKeepFrames = 120;
    /// Textures of dropped texts kept for new ones rather than freed and made again: the
    /// ranking, the clock and the name tags at their few sizes come and go all the time.
    static constexpr std::size_t kSpareTextures = 64;
    /// Longest text drawn, bytes; longer text is cut.
    static constexpr std::size_t kMaxTextBytes = 4096;

private:
    struct Entry {
        std::unique_ptr<GlTexture> texture;  // null: nothing to draw
        std::int64_t lastUsed = 0;
    };
    // Keys, map nodes and the textures of dropped entries are kept for new texts, so a text
    // changing every few frames (the ranking, a countdown) allocates nothing of ours.
    using Text = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;
    using Key = std::tuple<Text, int, int, Align>;
    // Looked up by a view of the text, so drawing a known string makes no copy of it.
    using KeyView = std::tuple<std::string_view, int, int, Align>;
    struct KeyLess {
        using is_transparent = void;
        static KeyView View(const Key& k) {
            return {std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k)};
        }
        static const KeyView& View(const KeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return View(a) < View(b);
        }
    };
    std::map<Key, Entry, KeyLess, PoolAllocator<std::pair<const Key, Entry>>> entries_;
    std::vector<std::unique_ptr<GlTexture>> spareTextures_;
    Font font_;
    TextPicture picture_;  // kept between textures, so making one reuses its storage
    std::vector<std::uint8_t> rgba_;
    std::int64_t frame_ = 0;
    std::int64_t renders_ = 0;
};

}  // namespace engine::render_detail
