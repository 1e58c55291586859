// The web build's text until its glyphs are rasterised without SDL2_ttf: labels are not
// drawn (said once), everything else is.
#include "engine/log.h"
#include "text_cache.h"

namespace engine::render_detail {

TextCache::TextCache() = default;

TextCache::~TextCache() = default;

const GlTexture* TextCache::Get(std::string_view text, int, int, Align) {
    if (!text.empty() && !reported_) {
        reported_ = true;
        Log::Warning("Renderer: this build draws no text yet");
    }
    return nullptr;
}

void TextCache::EndFrame() {
    ++frame_;
}

}  // namespace engine::render_detail
