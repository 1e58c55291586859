/*
 * Turns label strings into textures and keeps them between frames. `Get` looks a label up by its
 * text, size, wrap width and alignment; on a miss it has the font draw a coverage picture, widens
 * that to RGBA and uploads it. `EndFrame` counts frames and now and then drops labels not asked
 * for lately, handing their textures to a spare list that `Get` takes from first. The cache owns
 * what `Get` returns, so a pointer must not be held across `EndFrame`.
 */
#include "text_cache.h"

#include <algorithm>
#include <filesystem>

#include "engine/log.h"

namespace engine::render_detail {
namespace {

// Where Debian (and other systems) keep the DejaVu fonts.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};
constexpr int kMaxPixelSize = 512;

}  // namespace

std::filesystem::path TextCache::FontFile() {
#ifdef PARKOUR_FONT_FILE
    // A build that ships the font itself (the web build, in its preloaded content) names it.
    return PARKOUR_FONT_FILE;
#else
    for (const char* file : kFontFiles) {
        std::error_code error;
        // The `error_code` overload reports failure without throwing, so a path that cannot be
        // checked is passed over like a missing one.
        if (std::filesystem::exists(file, error)) return file;
    }
    return {};
#endif
}

TextCache::TextCache() : TextCache(FontFile()) {}

TextCache::TextCache(const std::filesystem::path& fontFile) {
    spareTextures_.reserve(kSpareTextures);
    if (fontFile.empty()) {
        Log::Error(
            "Renderer: the DejaVu font is not installed (fonts-dejavu-core); text is not "
            "drawn");
        return;
    }
    std::string error;
    if (!font_.Load(fontFile, error))
        Log::Error("Renderer: the font " + fontFile.string() + " cannot be used: " + error +
                   "; text is not drawn");
}

TextCache::~TextCache() = default;

const GlTexture* TextCache::Get(std::string_view text, int pixelSize, int wrapPixels, Align align) {
    if (text.empty() || !font_.Loaded()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    wrapPixels = std::max(wrapPixels, 0);
    const std::string_view shown = text.substr(0, kMaxTextBytes);
    // The key uses the clamped values and cut text, as the insertion below must too: sizes 600 and
    // 512 share one entry.
    auto found = entries_.find(KeyView(shown, pixelSize, wrapPixels, align));
    if (found != entries_.end()) {
        found->second.lastUsed = frame_ + 1;
        return found->second.texture.get();
    }
    // Inserted before drawing, so a text that yields no picture leaves a null texture behind and
    // later calls return null without drawing again.
    Entry& entry =
        entries_.try_emplace(Key(Text(shown), pixelSize, wrapPixels, align)).first->second;
    entry.lastUsed = frame_ + 1;

    ++renders_;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Nothing printable (only spaces or line breaks), or larger than a texture can be.
    if (!font_.Draw(shown, pixelSize, wrapPixels, align, maxSize, picture_)) return nullptr;
    // White glyphs whose coverage is their alpha, tinted by the label's colour when drawn.
    rgba_.resize(picture_.coverage.size() * 4);
    for (std::size_t i = 0; i < picture_.coverage.size(); ++i) {
        rgba_[i * 4] = rgba_[i * 4 + 1] = rgba_[i * 4 + 2] = 255;
        rgba_[i * 4 + 3] = picture_.coverage[i];
    }
    if (spareTextures_.empty()) {
        entry.texture = std::make_unique<GlTexture>();
    } else {
        entry.texture = std::move(spareTextures_.back());
        spareTextures_.pop_back();
    }
    entry.texture->Upload(rgba_.data(), picture_.size);
    return entry.texture.get();
}

void TextCache::EndFrame() {
    ++frame_;
    if (frame_ % 30 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // `lastUsed` numbers frames from 1: a label last used in frame 10 stays at the sweep of
        // frame 120 (121 - 10 = 111) and goes at 150 (151 - 10 = 141).
        if (frame_ + 1 - it->second.lastUsed <= kKeepFrames) {
            ++it;
            continue;
        }
        if (it->second.texture && spareTextures_.size() < kSpareTextures)
            spareTextures_.push_back(std::move(it->second.texture));
        it = entries_.erase(it);
    }
}

}  // namespace engine::render_detail
