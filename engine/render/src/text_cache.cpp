#include "text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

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

int WrappedAlign(TextCache::Align align) {
    switch (align) {
        case TextCache::Align::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case TextCache::Align::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        default:
            return TTF_WRAPPED_ALIGN_CENTER;
    }
}

// The width of the widest word, pixels: wrapping narrower would break words in two.
template <class Word>
int WidestWord(TTF_Font* font, std::string_view text, Word& word) {
    int widest = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n\t", start), text.size());
        if (end > start) {
            word.assign(text.substr(start, end - start));
            int width = 0, height = 0;
            if (TTF_SizeUTF8(font, word.c_str(), &width, &height) == 0)
                widest = std::max(widest, width);
        }
        start = end + 1;
    }
    return widest;
}

}  // namespace

TextCache::TextCache() {
    for (const char* file : kFontFiles) {
        std::error_code error;
        if (std::filesystem::exists(file, error)) {
            fontFile_ = file;
            break;
        }
    }
    if (fontFile_.empty()) {
        Log::Error(
            "Renderer: the DejaVu font is not installed (fonts-dejavu-core); text is not "
            "drawn");
        reported_ = true;
        return;
    }
    if (TTF_Init() != 0) {
        Log::Error(std::string("Renderer: SDL_ttf cannot start (") + TTF_GetError() +
                   "); text is not drawn");
        reported_ = true;
        return;
    }
    started_ = true;
}

TextCache::~TextCache() {
    entries_.clear();
    spareTextures_.clear();
    for (auto& [size, font] : fonts_) {
        if (font) TTF_CloseFont(font);
    }
    if (started_) TTF_Quit();
}

TTF_Font* TextCache::Font(int pixelSize) {
    auto [it, inserted] = fonts_.try_emplace(pixelSize, nullptr);
    if (!inserted) return it->second;
    it->second = TTF_OpenFont(fontFile_.c_str(), pixelSize);
    if (!it->second && !reported_) {
        Log::Error("Renderer: the font " + fontFile_ + " cannot be opened (" + TTF_GetError() +
                   ")");
        reported_ = true;
    }
    return it->second;
}

const GlTexture* TextCache::Get(std::string_view text, int pixelSize, int wrapPixels, Align align) {
    if (text.empty() || !started_) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    wrapPixels = std::max(wrapPixels, 0);
    const std::string_view shown = text.substr(0, kMaxTextBytes);
    auto found = entries_.find(KeyView(shown, pixelSize, wrapPixels, align));
    if (found != entries_.end()) {
        found->second.lastUsed = frame_ + 1;
        return found->second.texture.get();
    }
    const auto made = entries_.try_emplace(Key(Text(shown), pixelSize, wrapPixels, align)).first;
    const Text& drawn = std::get<0>(made->first);
    Entry& entry = made->second;
    entry.lastUsed = frame_ + 1;

    ++renders_;
    TTF_Font* font = Font(pixelSize);
    if (!font) return nullptr;
    TTF_SetFontWrappedAlign(font, WrappedAlign(align));
    if (wrapPixels > 0) wrapPixels = std::max(wrapPixels, WidestWord(font, drawn, word_) + 1);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(
        font, drawn.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapPixels));
    if (!rendered) return nullptr;  // nothing printable (only spaces or line breaks)
    // SDL_ttf renders ARGB words; GL wants the bytes R, G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (rgba->w <= maxSize && rgba->h <= maxSize) {
        if (spareTextures_.empty()) {
            entry.texture = std::make_unique<GlTexture>();
        } else {
            entry.texture = std::move(spareTextures_.back());
            spareTextures_.pop_back();
        }
        entry.texture->Upload(static_cast<const std::uint8_t*>(rgba->pixels), {rgba->w, rgba->h},
                              rgba->pitch / 4);
    }
    SDL_FreeSurface(rgba);
    return entry.texture.get();
}

void TextCache::EndFrame() {
    ++frame_;
    if (frame_ % 30 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ + 1 - it->second.lastUsed <= kKeepFrames) {
            ++it;
            continue;
        }
        // A few are kept for new texts; the rest go with their entry.
        constexpr std::size_t kSpareTextures = 16;
        if (it->second.texture && spareTextures_.size() < kSpareTextures)
            spareTextures_.push_back(std::move(it->second.texture));
        it = entries_.erase(it);
    }
}

}  // namespace engine::render_detail
