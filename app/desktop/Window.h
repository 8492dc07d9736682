#pragma once
// The program's window: an SDL window with an OpenGL 3.3 core context, its functions loaded
// through libepoxy. On SDL's "offscreen" video driver (no display) the same code draws into an
// EGL surface that nobody sees; screenshots read it back all the same.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct SDL_Window;

namespace trovanix::desktop {

class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = false;
    // Samples per pixel the window's picture may be smoothed with (0: none); the game's
    // anti-aliasing setting turns them on or off each frame (setMultisampling).
    int samples = 2;
    std::string title = "Trovanix";
};

class Window {
public:
    // Opens SDL's video, the window and its context. Throws WindowError naming what failed.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    // The drawable's size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // Reads the drawable's size again (after a resize event).
    void refreshSize();
    // Ends the frame: shows it. On drivers that present nothing the queued work is still flushed,
    // or the software renderer keeps every frame's commands and memory grows without end.
    void present();
    // The last drawn frame as RGBA rows, top row first.
    std::vector<std::uint8_t> readPixels() const;
    // "offscreen", "x11", ...
    std::string videoDriver() const;
    std::string glRenderer() const;
    // Samples per pixel the context has (0: it could not be made with any).
    int samples() const { return samples_; }
    // Smooths the picture with the context's samples, or draws one sample per pixel.
    void setMultisampling(bool on);

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    int samples_ = 0;
    int multisampling_ = -1;  // -1: not set yet
    bool flushEveryFrame_ = true;
};

// Writes RGBA rows (top row first) as a PNG; throws WindowError when the file cannot be written.
void WritePng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace trovanix::desktop
