#include "engine/gl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "engine/window.h"
#include "gl_program.h"
#include "text_cache.h"
#include "texture.h"

namespace engine::render {
namespace detail {
namespace {

using render_detail::GlTexture;
using render_detail::TextCache;

// Has no version line because GlProgram::Build adds it. Positions arrive already in world space,
// which lets graphics with different transforms share one draw call.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// The attribute offsets in InterfacePass::Build and the shader's locations 0 to 2 follow this
// layout and must change with it.
struct Vertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// The overlay text of the frame readout, screen pixels.
constexpr int kOverlayPixels = 18;
constexpr float kOverlayMargin = 8.f;

// Text in the 3D world changes its size on screen as the camera moves: it is drawn at the
// next of these steps (two a doubling) above its size, between a smallest and a largest
// size, so a runner's name tag coming closer is made at a few sizes in all rather than anew
// each frame. Beyond those it is shown scaled: below the smallest it is too small to read,
// and above the largest (a runner right at the camera) a slight softness costs less than a
// texture the height of the screen.
constexpr float kWorldTextStep = 1.4142135f;
constexpr float kWorldTextSmallest = 16.f;
constexpr float kWorldTextLargest = 90.f;
// Text on the screen under a scale that is not its canvas's (a pressed button swelling, a
// popup zooming in) is drawn at that scale in eighths, so the few frames of the animation
// make a few textures, not one each.
constexpr float kScaleSteps = 8.f;

TextCache::Align AlignOf(ui::TextAnchor anchor) {
    // The fraction runs from 0 at the left to 1 at the right, so 0.5 falls through to Center.
    const float x = ui::AlignmentFraction(anchor).x;
    return x < 0.25f ? TextCache::Align::Left
                     : (x > 0.75f ? TextCache::Align::Right : TextCache::Align::Center);
}

}  // namespace

/// How one canvas reaches the screen.
struct CanvasView {
    glm::mat4 toClip{1.f};
    glm::vec2 screen{1.f};
    bool overlay = true;
    /// The canvas scaler's factor: used where the screen size cannot be measured.
    float scale = 1.f;
};

struct InterfacePass {
    // On failure `ready` stays false, and Run then returns before it touches any GL state.
    bool Build(platform::GraphicsApi api) {
        std::string error;
        if (!program.Build(api, kVertexShader, kFragmentShader, error)) {
            Log::Error("Interface renderer: " + error);
            return false;
        }
        uTransform = program.Uniform("uTransform");
        // glUniform1i acts on the program in use, so this comes before the sampler is set. Unit 0
        // matches the GL_TEXTURE0 that Run activates.
        glUseProgram(program.Id());
        glUniform1i(program.Uniform("uTexture"), 0);
        // One white texel leaves the vertex colour unchanged in the shader, so untextured shapes
        // need no second program.
        const std::uint8_t white[4] = {255, 255, 255, 255};
        plain.Upload(white, {1, 1});
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        // Each attribute pointer below captures the buffer bound at that moment, so the binding
        // has to come first.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, color)));
        glBindVertexArray(0);
        ready = true;
        return true;
    }

    ~InterfacePass() {
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
    }

    /// Starts a batch for this texture, drawing what came before with another one.
    void Use(const GlTexture& texture, InterfaceStats& stats) { Use(texture.Id(), stats); }
    void Use(GLuint texture, InterfaceStats& stats) {
        if (current != texture) Flush(stats);
        current = texture;
    }
    void Flush(InterfaceStats& stats) {
        if (vertices.empty() || !current) {
            vertices.clear();
            return;
        }
        glBindTexture(GL_TEXTURE_2D, current);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        ++stats.drawCalls;
        vertices.clear();
    }
    void SetTransform(const glm::mat4& transform, InterfaceStats& stats) {
        Flush(stats);
        glUniformMatrix4fv(uTransform, 1, GL_FALSE, glm::value_ptr(transform));
    }
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
        vertices.push_back(a);
        vertices.push_back(b);
        vertices.push_back(c);
    }
    /// A rectangle of local space [min, max] shown with the texture part [uvMin, uvMax].
    void Quad(const glm::mat4& toWorld, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin,
              glm::vec2 uvMax, const glm::vec4& color) {
        auto at = [&](float x, float y, float u, float v) {
            return Vertex{glm::vec3(toWorld * glm::vec4(x, y, 0.f, 1.f)), {u, v}, color};
        };
        const Vertex bl = at(min.x, min.y, uvMin.x, uvMax.y),
                     tl = at(min.x, max.y, uvMin.x, uvMin.y),
                     tr = at(max.x, max.y, uvMax.x, uvMin.y),
                     br = at(max.x, min.y, uvMax.x, uvMax.y);
        Triangle(bl, tl, tr);
        Triangle(bl, tr, br);
    }

    bool ready = false;
    render_detail::GlProgram program;
    GLint uTransform = -1;
    GLuint vao = 0, vbo = 0;
    GlTexture plain;
    render_detail::SpriteTextures sprites;
    TextCache text;
    std::vector<Vertex> vertices;
    GLuint current = 0;
    std::vector<ui::Graphic*> graphics;
    // The root canvases of the frame, kept so ordering them allocates nothing.
    std::vector<ui::Canvas*> canvases;
};

namespace {

void DrawImage(InterfacePass& pass, const ui::Image& image, InterfaceStats& stats) {
    const glm::vec4 color = image.DrawColor();
    if (color.a <= 0.f) return;
    const ui::FillOutline shape = image.FillShape();
    if (shape.size() < 3) return;
    const ui::Rect rect = image.DrawRect();
    if (rect.size.x <= 0.f || rect.size.y <= 0.f) return;
    // A figure preview's picture, drawn this frame, takes the place of the sprite; its rows
    // start at the bottom, a sprite's at the top.
    const auto* preview = image.GetComponent<FigurePreview>();
    const GLuint rendered = preview && preview->IsActiveAndEnabled() ? preview->Texture() : 0;
    if (rendered) {
        pass.Use(rendered, stats);
    } else {
        const GlTexture* texture = nullptr;
        if (const auto sprite = image.GetSprite()) texture = pass.sprites.Get(sprite->File());
        pass.Use(texture ? *texture : pass.plain, stats);
    }
    const glm::mat4 toWorld = image.GetTransform().LocalToWorldMatrix();
    auto vertex = [&](glm::vec2 local) {
        const glm::vec2 f = (local - rect.min) / rect.size;
        return Vertex{glm::vec3(toWorld * glm::vec4(local, 0.f, 1.f)),
                      {f.x, rendered ? f.y : 1.f - f.y},
                      color};
    };
    const bool fan = image.filled && image.fillMethod == ui::FillMethod::Radial360;
    if (fan) {
        const Vertex centre = vertex(shape[0]);
        for (std::size_t i = 1; i + 1 < shape.size(); ++i)
            pass.Triangle(centre, vertex(shape[i]), vertex(shape[i + 1]));
    } else {
        for (std::size_t i = 1; i + 1 < shape.size(); ++i)
            pass.Triangle(vertex(shape[0]), vertex(shape[i]), vertex(shape[i + 1]));
    }
    ++stats.graphics;
}

// Where the local point `local` of `toWorld` lands on screen, pixels; false behind the eye.
bool ToScreenPixels(const CanvasView& view, const glm::mat4& toWorld, glm::vec2 local,
                    glm::vec2& out) {
    const glm::vec4 clip = view.toClip * toWorld * glm::vec4(local, 0.f, 1.f);
    if (clip.w <= 1e-6f) return false;
    out = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * view.screen;
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// Screen pixels one local unit of the label spans upward at `at`: the canvas scaler's factor
// times every scale above the label (a button pressed bigger, a popup's zoom), and the
// perspective for text in the world.
float PixelsPerUnit(const CanvasView& view, const glm::mat4& toWorld, glm::vec2 at) {
    glm::vec2 a, b;
    if (!ToScreenPixels(view, toWorld, at, a) ||
        !ToScreenPixels(view, toWorld, at + glm::vec2(0, 1), b))
        return view.scale;
    const float scale = glm::length(b - a);
    return scale > 1e-4f && std::isfinite(scale) ? scale : view.scale;
}

// The font's pixel size for a label of `fontSize` whose local unit spans `unitPixels` on
// screen, and the texels its texture has per local unit. Text at rest on the screen is drawn
// at exactly its size, one texel a pixel.
struct FontScale {
    int pixels = 1;
    float texelsPerUnit = 1.f;
};
FontScale FontScaleFor(float fontSize, float unitPixels, const CanvasView& view) {
    FontScale out;
    if (view.overlay && std::abs(unitPixels / view.scale - 1.f) < 0.01f) {
        out.pixels = std::max(1, static_cast<int>(std::lround(fontSize * unitPixels)));
        out.texelsPerUnit = unitPixels;
        return out;
    }
    float wanted = 1.f;
    if (view.overlay) {
        const float extra = std::round(unitPixels / view.scale * kScaleSteps) / kScaleSteps;
        wanted = fontSize * view.scale * std::max(extra, 1.f / kScaleSteps);
    } else {
        const float shown =
            std::clamp(fontSize * unitPixels, kWorldTextSmallest, kWorldTextLargest);
        wanted =
            std::pow(kWorldTextStep, std::ceil(std::log(shown) / std::log(kWorldTextStep) - 1e-3f));
    }
    out.pixels = std::max(1, static_cast<int>(std::lround(wanted)));
    out.texelsPerUnit = static_cast<float>(out.pixels) / fontSize;
    return out;
}

// Moves the quad starting at local `min` so it starts on a whole screen pixel: the text's
// texels then fall on pixels one to one and are not blurred between two. Only for text
// drawn straight on the screen (neither turned nor in the world).
glm::vec2 SnapToPixels(const CanvasView& view, const glm::mat4& toWorld, glm::vec2 min) {
    const glm::mat4 full = view.toClip * toWorld;
    const bool straight = std::abs(toWorld[0][1]) < 1e-5f && std::abs(toWorld[1][0]) < 1e-5f;
    glm::vec2 at;
    if (!view.overlay || !straight || std::abs(full[3][3] - 1.f) > 1e-5f ||
        !ToScreenPixels(view, toWorld, min, at))
        return min;
    const glm::vec2 perUnit(toWorld[0][0], toWorld[1][1]);
    if (std::abs(perUnit.x) < 1e-6f || std::abs(perUnit.y) < 1e-6f) return min;
    return min + (glm::round(at) - at) / perUnit;
}

void DrawText(InterfacePass& pass, const ui::Text& label, const CanvasView& view,
              InterfaceStats& stats) {
    const glm::vec4 color = label.DrawColor();
    if (color.a <= 0.f || label.text.empty()) return;
    const ui::Rect rect = label.GetRectTransform().GetRect();
    const glm::mat4 toWorld = label.GetTransform().LocalToWorldMatrix();
    // Drawn at the size it has on screen, so each glyph is made for its pixels; on the
    // screen its texels are then shown one to a pixel.
    const float fontSize = static_cast<float>(std::max(1, label.fontSize));
    const float unitPixels = PixelsPerUnit(view, toWorld, rect.min + rect.size * 0.5f);
    const FontScale font = FontScaleFor(fontSize, unitPixels, view);
    const int pixels = font.pixels;
    const float scale = font.texelsPerUnit;
    const int wrap = label.horizontalOverflow == ui::HorizontalWrapMode::Wrap
                         ? static_cast<int>(rect.size.x * scale)
                         : 0;
    const std::int64_t before = pass.text.Renders();
    const GlTexture* texture = pass.text.Get(label.text, pixels, wrap, AlignOf(label.alignment));
    stats.textRenders += static_cast<int>(pass.text.Renders() - before);
    if (!texture) return;
    const glm::vec2 size = glm::vec2(texture->Size()) / scale;
    const glm::vec2 f = ui::AlignmentFraction(label.alignment);
    glm::vec2 min = SnapToPixels(view, toWorld, rect.min + (rect.size - size) * f);
    glm::vec2 max = min + size;
    glm::vec2 uvMin(0.f), uvMax(1.f);
    if (label.verticalOverflow == ui::VerticalWrapMode::Truncate) {
        // Lines past the rectangle are cut: the texture's rows are clipped with the quad.
        const float top = std::min(max.y, rect.Max().y), bottom = std::max(min.y, rect.min.y);
        if (top <= bottom) return;
        uvMin.y = (max.y - top) / size.y;
        uvMax.y = 1.f - (bottom - min.y) / size.y;
        min.y = bottom;
        max.y = top;
    }
    pass.Use(*texture, stats);
    pass.Quad(toWorld, min, max, uvMin, uvMax, color);
    ++stats.graphics;
}

// Draws the graphics of `object` and its active subtree in hierarchy order.
void DrawTree(InterfacePass& pass, const GameObject& object, const CanvasView& view,
              InterfaceStats& stats) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components()) {
        auto* graphic = dynamic_cast<const ui::Graphic*>(component.get());
        if (!graphic || !graphic->IsActiveAndEnabled()) continue;
        if (auto* image = dynamic_cast<const ui::Image*>(graphic)) {
            DrawImage(pass, *image, stats);
        } else if (auto* label = dynamic_cast<const ui::Text*>(graphic)) {
            DrawText(pass, *label, view, stats);
        }
    }
    for (const auto& child : object.Children()) DrawTree(pass, *child, view, stats);
}

// World space to clip space for the canvas: screen pixels for overlays, the canvas's camera
// (else the main camera) for the others.
bool CanvasTransform(Engine& engine, const ui::Canvas& canvas, glm::vec2 screen, glm::mat4& out) {
    if (canvas.EffectiveRenderMode() == ui::RenderMode::ScreenSpaceOverlay) {
        // Puts pixel (0, 0) at the lower left, with x = 960 on a screen 1920 wide landing at clip
        // 0. The wide depth range keeps graphics with a z offset from being clipped.
        out = glm::ortho(0.f, screen.x, 0.f, screen.y, -100000.f, 100000.f);
        return true;
    }
    const Camera* camera = canvas.worldCamera.Get();
    if (!camera || !camera->IsActiveAndEnabled()) camera = Camera::Main(engine);
    // With no usable camera the caller skips the canvas.
    if (!camera) return false;
    // Run has already turned away a drawable size of zero, so the aspect ratio is finite.
    out = camera->ProjectionMatrix(screen.x / screen.y) * camera->ViewMatrix();
    return true;
}

}  // namespace
}  // namespace detail

InterfaceRenderer::InterfaceRenderer(Engine& engine, platform::Window& window)
    : engine_(engine), window_(window), pass_(std::make_unique<detail::InterfacePass>()) {
    // The result is not checked here because the pass remembers it in `ready`, which Ready()
    // reports.
    pass_->Build(window.Api());
}

// Defined where InterfacePass is a complete type, which the unique_ptr needs to delete it.
InterfaceRenderer::~InterfaceRenderer() = default;

bool InterfaceRenderer::Ready() const {
    return pass_->ready;
}

void InterfaceRenderer::Run(FramePhase, float) {
    stats_ = {};
    detail::InterfacePass& pass = *pass_;
    if (!pass.ready) return;
    const glm::ivec2 pixels = window_.DrawableSize();
    if (pixels.x <= 0 || pixels.y <= 0) return;
    const glm::vec2 screen(pixels);
    glViewport(0, 0, pixels.x, pixels.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(pass.program.Id());
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(pass.vao);
    glBindBuffer(GL_ARRAY_BUFFER, pass.vbo);
    pass.current = 0;

    ui::RootCanvasesInOrder(engine_, pass.canvases);
    for (ui::Canvas* canvas : pass.canvases) {
        detail::CanvasView view;
        if (!detail::CanvasTransform(engine_, *canvas, screen, view.toClip)) continue;
        view.screen = screen;
        view.overlay = canvas->EffectiveRenderMode() == ui::RenderMode::ScreenSpaceOverlay;
        const float scale = canvas->ScaleFactor();
        view.scale = scale > 0.f && std::isfinite(scale) ? scale : 1.f;
        pass.SetTransform(view.toClip, stats_);
        detail::DrawTree(pass, canvas->GetGameObject(), view, stats_);
    }

    if (!overlayText_.empty()) {
        pass.SetTransform(glm::ortho(0.f, screen.x, 0.f, screen.y, -1.f, 1.f), stats_);
        if (const auto* texture = pass.text.Get(overlayText_, detail::kOverlayPixels, 0,
                                                render_detail::TextCache::Align::Left)) {
            const glm::vec2 size(texture->Size());
            const glm::vec2 min(detail::kOverlayMargin, screen.y - detail::kOverlayMargin - size.y);
            pass.Use(pass.plain, stats_);
            pass.Quad(glm::mat4(1.f), min - 4.f, min + size + 4.f, {0, 0}, {1, 1},
                      {0.f, 0.f, 0.f, 0.6f});
            pass.Use(*texture, stats_);
            pass.Quad(glm::mat4(1.f), min, min + size, {0, 0}, {1, 1}, glm::vec4(1.f));
        }
    }
    pass.Flush(stats_);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    pass.text.EndFrame();
}

}  // namespace engine::render
