#pragma once
/// The game window: an SDL2 window with an OpenGL context (3.3 core on desktops, OpenGL ES
/// 3.0 as on phones), presenting frames and saving screenshots. The engine core never sees
/// SDL; the session opens the window and the renderer draws into its context.
///
/// Headless machines: the window needs a display (X11, Wayland) or SDL's offscreen driver
/// (`SDL_VIDEODRIVER=offscreen`), which renders the same pictures without showing them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace engine::platform {

/// Which OpenGL the context speaks. The renderer's shaders are written for both.
enum class GraphicsApi : std::uint8_t {
    /// OpenGL 3.3 core profile (desktops).
    OpenGL33,
    /// OpenGL ES 3.0 (phones; runs on desktops through Mesa too).
    OpenGLES30,
};

struct WindowOptions {
    std::string title = "Parkour";
    /// Size in screen units; landscape by default. [Limits: 1..16384]
    int width = 1280;
    int height = 720;
    /// Covers the whole display at its own resolution.
    bool fullscreen = false;
    bool resizable = true;
    GraphicsApi api = GraphicsApi::OpenGL33;
    /// Asks for presentation synchronised with the display (it may be refused).
    bool vsync = true;
};

/// An RGBA picture, 8 bits per channel, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// The pixel at column `x`, row `y` from the top, as 0xRRGGBBAA; 0 outside the picture.
    std::uint32_t Pixel(int x, int y) const;
};

/// True when a window can be opened here; otherwise false with the reason in `why` (no
/// display, no video driver). SDL's invisible drivers (offscreen, dummy) count only when
/// asked for by name in SDL_VIDEODRIVER. Leaves SDL as it found it.
bool DisplayAvailable(std::string& why);

class Window {
public:
    /// Opens the window and makes its context current, or returns null with the reason in
    /// `error` (no display, no such OpenGL version).
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The drawable area in pixels (what the renderer fills and screenshots hold).
    glm::ivec2 DrawableSize() const;
    GraphicsApi Api() const { return api_; }
    /// The context's version and renderer strings ("4.5 (Core Profile) Mesa ... / llvmpipe").
    const std::string& Description() const { return description_; }
    /// True when the swap interval was accepted (presentation may still not wait: see
    /// `FramePacer`).
    bool VsyncAccepted() const { return vsyncAccepted_; }

    /// Shows the frame drawn since the last one.
    void Present();
    /// Waits until the driver has drawn everything asked of it (benchmarks time whole frames).
    void Finish();
    /// Reads the frame drawn so far (before `Present`), rows from the top.
    Picture ReadFrame() const;
    /// Saves the frame drawn so far as a PNG; false with the reason in `error`.
    bool SaveScreenshot(const std::string& path, std::string& error) const;

    /// Switches between windowed and fullscreen.
    void SetFullscreen(bool fullscreen);
    SDL_Window* Native() const { return window_; }

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GraphicsApi api_ = GraphicsApi::OpenGL33;
    bool vsyncAccepted_ = false;
    std::string description_;
};

/// Writes `picture` as a PNG file; false with the reason in `error`.
bool WritePng(const Picture& picture, const std::string& path, std::string& error);

}  // namespace engine::platform
