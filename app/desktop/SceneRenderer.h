#pragma once
// Draws the 3D scene from the engine's state. Every enabled camera draws in the engine's order
// (Camera::allInDrawOrder) into its pixel rectangle of the screen or of its RenderTexture, with its
// projection, clip planes, clear flags and culling mask; a disabled camera draws into its target
// once whenever its Render() was asked for. While no camera draws to the screen, a stand-in view
// from behind and above the forklift does. Lit by the scene's lights (one directional light as
// the sun, whose shadows fall on the floor; up to four point and spot lights; the render
// settings' ambient colour; a default sun when there is none).
//
// What is drawn: every visible Renderer, as its primitive or as the model MeshLooks builds for its
// mesh name (a name without one is drawn as a box of its size); floors get their joints and edge
// lines; letters take the shape of the letter their collectible stands for. Objects without a
// Renderer of their own but with solid box colliders are drawn as those boxes, except in a model
// that carries its own look (the forklift); wheel colliders as wheels that turn and steer. One
// instanced draw per primitive and camera, and one more per primitive for the shadows.
//
// The plain look (setPlainLooks) draws as the first renderer did: every mesh name a box, no
// shadows, the forklift from its colliders; the frame benchmark measures both side by side.

#include <epoxy/gl.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "GlProgram.h"
#include "MaterialLooks.h"
#include "MeshLooks.h"
#include "platform/math/Math.h"

namespace trovanix {
class BoxCollider;
class Camera;
class Engine;
class GameObject;
class Light;
class RenderTexture;
class Renderer;
class WheelCollider;
}  // namespace trovanix

namespace trovanix::desktop {

// The view a camera draws from.
struct View {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
    // The pixel rectangle drawn into (origin bottom left) and the size of the whole target.
    float x = 0, y = 0, width = 1, height = 1;
    float targetWidth = 1, targetHeight = 1;
    bool orthographic = false;
    bool fromCamera = false;  // a scene camera, not the stand-in view
    // A world point to pixels of the target (origin bottom left); z is the depth, outside 0..1
    // when the point is behind the eye or beyond the far plane.
    Vector3 worldToScreen(Vector3 world) const;
};

// The view of a scene camera drawing into a target of this size.
View ViewOf(const Camera& camera, float targetWidth, float targetHeight);

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws every camera for a window of this size.
    void draw(Engine& engine, int width, int height);
    // The view of the main camera (or the stand-in) on the screen, as last drawn.
    const View& view() const { return view_; }
    // The picture a camera drew into a RenderTexture (an OpenGL texture), 0 while there is none.
    GLuint textureOf(const RenderTexture* texture) const;
    // Instances and cameras drawn last frame (for tests and the benchmark).
    std::size_t drawnInstances() const { return drawn_; }
    std::size_t drawnCameras() const { return camerasDrawn_; }
    // Draws every mesh name as a box, without shadows or models (the first renderer's look).
    void setPlainLooks(bool plain) {
        plain_ = plain;
        structureVersion_ = ~std::uint64_t{0};
    }
    bool plainLooks() const { return plain_; }

private:
    struct Instance {
        float position[3];
        float rotation[4];  // quaternion x, y, z, w
        float scale[3];
        float color[4];
    };
    enum Shape { kBox, kPlane, kSphere, kCylinder, kCone, kRing, kHalfRing, kWedge, kShapeCount };
    struct Mesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    struct Part {  // a solid box collider drawn for an object without a renderer
        const BoxCollider* collider;
        Color color;
    };
    struct Target {  // a RenderTexture's picture
        const RenderTexture* texture = nullptr;
        GLuint framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    struct Drawn {  // a renderer and what it is drawn as, looked up when its names change
        const Renderer* renderer;
        const Model* model;
        std::string mesh, material;
        bool ground;  // a floor that gets joint and edge lines
    };
    struct SeenRender {
        const Camera* camera;
        std::uint64_t count;
    };

    void collect(Engine& engine);
    void buildMesh(Shape shape);
    void add(Shape shape, int layer, Vector3 position, Quaternion rotation, Vector3 scale, Color color);
    void addModel(const Model& model, const Renderer& r, Color tint, bool locked);
    void addFloorLines(const Renderer& r);
    void resolve(Drawn& d) const;
    void gatherCasters();
    void drawShadows(const glm::mat4& viewProjection, int cullingMask);
    void fillInstances();
    void setLights(Engine& engine);
    Target* targetFor(const RenderTexture& texture);
    // Draws the instances through one view into the bound framebuffer.
    void drawView(const View& v, int cullingMask, int clearFlags, Color background);
    View standIn(Engine& engine, float width, float height) const;

    struct Shader {
        GlProgram program;
        GLint viewProjection = -1, sunDirection = -1, sunColor = -1, ambient = -1, eye = -1, fog = -1,
              pointPosition = -1, pointColor = -1, spot = -1;
        explicit Shader(bool pointLights);
    };
    // Without and with point and spot lights.
    Shader flat_{false}, lit_{true};
    GlProgram shadow_;
    GLint shadowViewProjection_ = -1, shadowSun_ = -1, shadowGround_ = -1, shadowShade_ = -1;
    glm::vec3 floorColor_{0.55f};  // the level's floor, for the colour of shadows on it
    bool plain_ = false;
    // The frame's lights, handed to whichever shader draws.
    glm::vec3 sunDirection_{0, -1, 0}, sunColor_{0.6f}, ambient_{0.45f};
    int points_ = 0;
    glm::vec4 pointPosition_[4]{}, pointColor_[4]{}, spot_[4]{};
    Mesh meshes_[kShapeCount];
    GLuint instanceBuffer_ = 0;
    std::vector<Instance> instances_[kShapeCount];
    std::vector<int> layers_[kShapeCount];
    std::vector<Instance> culled_;
    std::vector<Instance> casters_[kShapeCount];  // what throws a shadow onto the floor
    std::vector<int> casterLayers_[kShapeCount];
    View view_;
    // What is drawn, looked up again when the engine's structure changes.
    std::uint64_t structureVersion_ = 0;
    std::vector<Drawn> renderers_;
    std::vector<const GameObject*> ownLooks_;  // roots whose models replace their colliders' boxes
    double time_ = 0;
    std::vector<Part> parts_;
    std::vector<const WheelCollider*> wheels_;
    std::vector<Camera*> cameras_;
    std::vector<const Light*> lights_;
    std::vector<Camera*> order_;
    std::vector<Target> targets_;
    std::vector<SeenRender> seenRenders_;
    std::size_t drawn_ = 0;
    std::size_t camerasDrawn_ = 0;
};

}  // namespace trovanix::desktop
