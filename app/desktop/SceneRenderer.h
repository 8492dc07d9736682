#pragma once
// Draws the 3D scene from the engine's state: the main camera's view (or, while a scene has no
// camera, a view behind the forklift), a sun and the lit shapes: every visible Renderer (boxes,
// planes, spheres, cylinders; a mesh name the program has no model for is drawn as a box of its
// size), and the parts of objects that have no Renderer of their own but have solid box colliders
// and wheels (the forklift: its body, mast, forks and wheels, each where the physics put it).
// One instanced draw per shape.

#include <epoxy/gl.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "GlProgram.h"
#include "platform/math/Math.h"

namespace trovanix {
class BoxCollider;
class Camera;
class Engine;
class GameObject;
class Renderer;
class WheelCollider;
}  // namespace trovanix

namespace trovanix::desktop {

// The view a frame is drawn from.
struct View {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
    int width = 1, height = 1;
    bool fromCamera = false;  // the scene's main camera, not the stand-in view
    // A world point to window pixels (origin bottom left); z is the depth, below 0 or above 1 when
    // the point is behind the eye or beyond the far plane.
    Vector3 worldToScreen(Vector3 world) const;
};

// The colour of a material name (a small table; unknown names are light grey), tinted by the
// renderer's colour.
Color MaterialColor(const std::string& material);

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Works out the view for a window of this size.
    const View& updateView(Engine& engine, int width, int height);
    const View& view() const { return view_; }
    // Clears and draws the scene with the view last worked out.
    void draw(Engine& engine);
    // Instances drawn last frame (for tests and the benchmark).
    std::size_t drawnInstances() const { return drawn_; }

private:
    struct Instance {
        float position[3];
        float rotation[4];  // quaternion x, y, z, w
        float scale[3];
        float color[4];
    };
    enum Shape { kBox, kPlane, kSphere, kCylinder, kShapeCount };
    struct Mesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    struct Part {  // a solid box collider drawn for an object without a renderer
        const BoxCollider* collider;
        Color color;
    };

    void collect(Engine& engine);
    void buildMesh(Shape shape);
    void add(Shape shape, Vector3 position, Quaternion rotation, Vector3 scale, Color color);

    GlProgram program_;
    GLint viewProjection_ = -1, lightDirection_ = -1, eyeUniform_ = -1;
    Mesh meshes_[kShapeCount];
    GLuint instanceBuffer_ = 0;
    std::vector<Instance> instances_[kShapeCount];
    View view_;
    // What is drawn, looked up again when the engine's structure changes.
    std::uint64_t structureVersion_ = 0;
    std::vector<const Renderer*> renderers_;
    std::vector<Part> parts_;
    std::vector<const WheelCollider*> wheels_;
    std::size_t drawn_ = 0;
};

}  // namespace trovanix::desktop
