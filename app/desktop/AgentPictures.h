#pragma once
// Pictures of the camera's view for the agent session (`trovanix-desktop agent`): the window
// program's scene renderer draws into a window nobody sees, on SDL's offscreen video driver with
// software OpenGL unless the environment chooses others (SDL_VIDEODRIVER, LIBGL_ALWAYS_SOFTWARE),
// so the same state gives the same pixels on every machine. The window opens at the first picture
// (a session without pictures costs what the headless one does) and again when the size changes.
// Drawing reads the engine and changes nothing in it: the answers stay those of `trovanix agent`.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "agent/AgentSession.h"

namespace trovanix::desktop {

class SceneRenderer;
class WidgetPainter;
class Window;

class AgentPictures : public app::PictureSource {
public:
    AgentPictures();
    ~AgentPictures() override;
    AgentPictures(const AgentPictures&) = delete;
    AgentPictures& operator=(const AgentPictures&) = delete;

    void draw(Engine& engine, const app::PictureRequest& request, std::vector<std::uint8_t>& bytes) override;

private:
    std::unique_ptr<Window> window_;
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<WidgetPainter> painter_;  // the interface, for pictures that ask for it
    std::vector<std::uint8_t> rows_;
    std::uint64_t episode_ = 0;
};

// `trovanix-desktop agent`: the agent session, with pictures. Returns the exit status (a failure
// to start is one line on standard error).
int RunAgentWithPictures(app::AppContext& context, std::istream& in, std::ostream& out);

}  // namespace trovanix::desktop
