/*
 * Opens an SDL window with an OpenGL context, tracks its drawable's size, swaps frames and copies
 * pixels back for pictures. The constructor works in a fixed order: attributes, window, context,
 * version check, then the queries that fill samples_ and the size. GL calls in the other methods
 * rely on that context still being current. After a resize, refreshSize() must run before
 * readPixels(), which sizes its buffer from width_ and height_.
 */
#include "Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>

namespace trovanix::desktop {

Window::Window(const WindowOptions& o) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw WindowError(std::string("the video system cannot start: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A multisampled context first; a driver that has none gets a plain one.
    for (const int samples : {o.samples, 0}) {
        // A negative request goes straight to the plain pass. With o.samples = 2 the passes are 2,
        // then 0; with 0 the first pass ends the loop, context or not.
        if (samples < 0 || (samples == 0 && context_)) continue;
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                   flags);
        if (!window_) throw WindowError(std::string("the window cannot be opened: ") + SDL_GetError());
        context_ = SDL_GL_CreateContext(window_);
        if (context_ || samples == 0) break;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!context_) {
        // The message is copied first because SDL_DestroyWindow may change SDL's error. ~Window()
        // does not run when the constructor throws, so the window is destroyed by hand.
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        throw WindowError("no OpenGL 3.3 core context: " + why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        throw WindowError("OpenGL 3.3 is needed; the driver gives " + std::to_string(epoxy_gl_version() / 10) + "." +
                          std::to_string(epoxy_gl_version() % 10));
    }
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    GLint buffers = 0, samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
    glGetIntegerv(GL_SAMPLES, &samples);
    // Keeps what the driver granted, which may differ from o.samples.
    samples_ = buffers > 0 ? samples : 0;
    refreshSize();
}

void Window::setMultisampling(bool on) {
    const int want = on && samples_ > 0 ? 1 : 0;
    // The initial -1 matches neither 0 nor 1, so the first call always reaches OpenGL, where
    // multisampling starts enabled; repeats cost nothing.
    if (want == multisampling_) return;
    multisampling_ = want;
    if (want) glEnable(GL_MULTISAMPLE);
    else glDisable(GL_MULTISAMPLE);
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

void Window::refreshSize() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    if (width_ <= 0 || height_ <= 0) SDL_GetWindowSize(window_, &width_, &height_);
}

void Window::present() {
    if (flushEveryFrame_) glFlush();
    SDL_GL_SwapWindow(window_);
}

std::vector<std::uint8_t> Window::readPixels() const {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * height_ * 4);
    // Rows must be packed tightly to fit rgba: under an alignment of 8, a 3-pixel row would take
    // 16 bytes, not 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows run bottom up; pictures run top down.
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside in: with height 5, 0 with 4 and 1 with 3, while row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = rgba.data() + y * row;
        std::uint8_t* b = rgba.data() + (height_ - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Blending can leave any alpha in the back buffer, which would make parts of the picture
    // see-through.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

std::string Window::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

std::string Window::glRenderer() const {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r ? r : "";
}

void WritePng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (!stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4))
        throw WindowError("the picture '" + file + "' cannot be written");
}

}  // namespace trovanix::desktop
