#include "AgentPictures.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "Commands.h"
#include "SceneRenderer.h"
#include "WidgetPainter.h"
#include "Window.h"
#include "platform/ui/UISystem.h"

namespace trovanix::desktop {

namespace {

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

AgentPictures::AgentPictures() = default;

AgentPictures::~AgentPictures() {
    painter_.reset();
    renderer_.reset();  // its GL objects go while the context is there
    window_.reset();
}

void AgentPictures::draw(Engine& engine, const app::PictureRequest& request, std::vector<std::uint8_t>& bytes) {
    const int w = request.width, h = request.height;
    if (!window_ || window_->width() != w || window_->height() != h) {
        painter_.reset();
        renderer_.reset();
        // The software renderer's threads are chosen when the first context is made: small pictures
        // lose more to handing work between threads than they gain (and games run side by side),
        // so two unless the environment says otherwise or the first picture is large.
        if (!window_ && static_cast<long>(w) * h <= 512L * 512L) ::setenv("LP_NUM_THREADS", "2", 0);
        window_.reset();
        WindowOptions options;
        options.width = w;
        options.height = h;
        options.title = "Trovanix agent";
        window_ = std::make_unique<Window>(options);
        if (window_->width() != w || window_->height() != h) {
            const std::string got = std::to_string(window_->width()) + "x" + std::to_string(window_->height());
            window_.reset();
            throw WindowError("the video driver gives a " + got + " drawable, not " + std::to_string(w) + "x" +
                              std::to_string(h));
        }
        renderer_ = std::make_unique<SceneRenderer>();
    } else if (request.episode != episode_) {
        // The renderer keeps what it found in the last engine (objects, cameras, pictures).
        renderer_ = std::make_unique<SceneRenderer>();
    }
    episode_ = request.episode;
    // The cameras size their views by the interface's screen: for the picture it is the picture's
    // size (as a window of that size would show the level), then the game's own again, so the
    // game never sees it change.
    // The interface is laid out for the picture's shape too (anchors follow the screen's edges) and
    // for the game's own again after, to the same places.
    UISystem& ui = UISystem::of(engine);
    const Vector2 screen = ui.screenSize;
    const Vector2 picture{static_cast<float>(w), static_cast<float>(h)};
    const bool relayout = request.ui && (picture.x != screen.x || picture.y != screen.y);
    ui.screenSize = picture;
    try {
        if (relayout) ui.updateAnchors();
        renderer_->draw(engine, w, h);
        if (request.ui) {
            if (!painter_) painter_ = std::make_unique<WidgetPainter>(engine);
            painter_->draw(engine, w, h, nullptr, renderer_.get());
        }
    } catch (...) {
        ui.screenSize = screen;
        if (relayout) ui.updateAnchors();
        throw;
    }
    ui.screenSize = screen;
    if (relayout) ui.updateAnchors();

    // OpenGL's rows run bottom up; pictures run top down.
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    rows_.resize(row * static_cast<std::size_t>(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows_.data());
    bytes.resize(rows_.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(bytes.data() + static_cast<std::size_t>(y) * row,
                    rows_.data() + static_cast<std::size_t>(h - 1 - y) * row, row);
    if (!request.png) return;
    rows_.swap(bytes);
    bytes.clear();
    if (!stbi_write_png_to_func(appendBytes, &bytes, w, h, 3, rows_.data(), static_cast<int>(row)))
        throw WindowError("the picture could not be encoded as PNG");
}

int RunAgentWithPictures(app::AppContext& context, std::istream& in, std::ostream& out) {
    // Offscreen and in software unless the caller's environment says otherwise.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return app::guarded([&] {
        AgentPictures pictures;
        return app::runAgent(context, in, out, &pictures);
    });
}

}  // namespace trovanix::desktop
