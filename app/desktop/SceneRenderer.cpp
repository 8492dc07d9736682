#include "SceneRenderer.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstddef>
#include <map>

#include "platform/physics/Collider.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"

namespace trovanix::desktop {

namespace {

constexpr float kPi = 3.14159265358979f;

// Lit with a sun and a sky term; fog towards the clear colour in the distance.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 iPosition;
layout(location = 3) in vec4 iRotation;
layout(location = 4) in vec3 iScale;
layout(location = 5) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = iPosition + turn(iRotation, aPosition * iScale);
    // The normal of a scaled shape: divided by the scale, then turned.
    vec3 s = max(abs(iScale), vec3(1e-4)) * sign(iScale + vec3(1e-9));
    vNormal = turn(iRotation, aNormal / s);
    vWorld = world;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLightDirection;
uniform vec3 uEye;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float sun = max(dot(n, -uLightDirection), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = vColor.rgb * (0.42 + 0.18 * sky + 0.50 * sun);
    float d = length(vWorld - uEye);
    float fog = clamp((d - 40.0) / 120.0, 0.0, 0.6);
    fragColor = vec4(mix(lit, vec3(0.62, 0.70, 0.78), fog), vColor.a);
}
)";

struct Vertex {
    float p[3];
    float n[3];
};

void meshData(int shape, std::vector<Vertex>& v, std::vector<std::uint16_t>& idx) {
    auto quad = [&](Vertex a, Vertex b, Vertex c, Vertex d) {
        const auto base = static_cast<std::uint16_t>(v.size());
        v.insert(v.end(), {a, b, c, d});
        idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                               static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
    };
    if (shape == 0) {  // unit box
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-0.5f, 0.5f}) {
                const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                Vertex c[4];
                const float us[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, ws[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
                for (int k = 0; k < 4; ++k) {
                    c[k] = {};
                    c[k].p[axis] = side;
                    c[k].p[u] = us[k];
                    c[k].p[w] = ws[k];
                    c[k].n[axis] = side > 0 ? 1.0f : -1.0f;
                }
                quad(c[0], c[1], c[2], c[3]);
            }
    } else if (shape == 1) {  // unit plane on y = 0, facing up
        quad({{-0.5f, 0, -0.5f}, {0, 1, 0}}, {{0.5f, 0, -0.5f}, {0, 1, 0}}, {{0.5f, 0, 0.5f}, {0, 1, 0}},
             {{-0.5f, 0, 0.5f}, {0, 1, 0}});
    } else if (shape == 2) {  // sphere of diameter 1
        const int rings = 10, segments = 16;
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s) {
                const float th = kPi * r / rings, ph = 2 * kPi * s / segments;
                const float x = std::sin(th) * std::cos(ph), y = std::cos(th), z = std::sin(th) * std::sin(ph);
                v.push_back({{x * 0.5f, y * 0.5f, z * 0.5f}, {x, y, z}});
            }
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                const auto a = static_cast<std::uint16_t>(r * (segments + 1) + s);
                const auto b = static_cast<std::uint16_t>(a + segments + 1);
                idx.insert(idx.end(), {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
                                       static_cast<std::uint16_t>(b + 1)});
            }
    } else {  // cylinder of diameter 1 and height 1 about y
        const int segments = 16;
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
            const float x0 = std::cos(a0), z0 = std::sin(a0), x1 = std::cos(a1), z1 = std::sin(a1);
            quad({{x0 * 0.5f, -0.5f, z0 * 0.5f}, {x0, 0, z0}}, {{x1 * 0.5f, -0.5f, z1 * 0.5f}, {x1, 0, z1}},
                 {{x1 * 0.5f, 0.5f, z1 * 0.5f}, {x1, 0, z1}}, {{x0 * 0.5f, 0.5f, z0 * 0.5f}, {x0, 0, z0}});
            for (float y : {-0.5f, 0.5f}) {
                const auto base = static_cast<std::uint16_t>(v.size());
                v.push_back({{0, y, 0}, {0, y * 2, 0}});
                v.push_back({{x0 * 0.5f, y, z0 * 0.5f}, {0, y * 2, 0}});
                v.push_back({{x1 * 0.5f, y, z1 * 0.5f}, {0, y * 2, 0}});
                idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
            }
        }
    }
}

Color rgb(unsigned hex) {
    return Color(((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, 1);
}

const Color kForkliftYellow = rgb(0xE8B21E);
const Color kSteel = rgb(0x3C4146);
const Color kCanopy = rgb(0x2B2F33);
const Color kTyre = rgb(0x1C1C1C);

bool taggedAbove(const GameObject* o, std::string_view tag) {
    for (; o; o = o->parent())
        if (o->CompareTag(tag)) return true;
    return false;
}

// The look of one forklift part from its place and shape: the forks and the mast are steel, the
// canopy over the cab dark, the rest of the body the maker's yellow.
Color partColor(const BoxCollider& c) {
    const GameObject* o = &c.gameObject();
    if (taggedAbove(o, "Forks")) return kSteel;
    if (!taggedAbove(o, "Widlak")) return rgb(0x9A9A9A);
    const Vector3 s = c.size;
    if (std::min({s.x, s.y, s.z}) < 0.2f && s.y > 1.5f) return kSteel;
    if (c.center.y > 1.5f) return kCanopy;
    return kForkliftYellow;
}

glm::vec3 toGlm(Vector3 v) { return {v.x, v.y, v.z}; }

}  // namespace

Color MaterialColor(const std::string& material) {
    static const std::map<std::string, unsigned, std::less<>> table = {
        {"warehouse_floor", 0x8C8F91}, {"warehouse_wall", 0xC9C3B6}, {"rack_steel", 0x2F6FB3},
        {"concrete", 0xA7A39B},        {"crate", 0xA86F3A},          {"barrier_striped", 0xE0B020},
        {"pallet_wood", 0xC9A46B},     {"cardboard_boxes", 0xB9874F}, {"delivery_marking", 0x3FB45A},
        {"finish_zone", 0x2F8FD8},     {"marker_yellow", 0xF5D10F},  {"forklift", 0xE8B21E},
        {"steel", 0x3C4146},           {"rubber", 0x1C1C1C},         {"glass", 0x8FB8D0},
    };
    const auto it = table.find(material);
    return it != table.end() ? rgb(it->second) : rgb(0xD8D8D8);
}

Vector3 View::worldToScreen(Vector3 world) const {
    const glm::vec4 clip = projection * view * glm::vec4(toGlm(world), 1.0f);
    if (clip.w <= 1e-6f) return {0, 0, -1};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, ndc.z * 0.5f + 0.5f};
}

SceneRenderer::SceneRenderer() : program_(kVertex, kFragment, "scene") {
    viewProjection_ = program_.uniform("uViewProjection");
    lightDirection_ = program_.uniform("uLightDirection");
    eyeUniform_ = program_.uniform("uEye");
    glGenBuffers(1, &instanceBuffer_);
    for (int s = 0; s < kShapeCount; ++s) buildMesh(static_cast<Shape>(s));
    for (auto& list : instances_) list.reserve(256);
}

SceneRenderer::~SceneRenderer() {
    for (Mesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    glDeleteBuffers(1, &instanceBuffer_);
}

void SceneRenderer::buildMesh(Shape shape) {
    std::vector<Vertex> v;
    std::vector<std::uint16_t> idx;
    meshData(shape, v, idx);
    Mesh& m = meshes_[shape];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint16_t)), idx.data(),
                 GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(idx.size());
    // Instance attributes come from the shared instance buffer, bound per draw.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const struct { GLuint at; GLint n; std::size_t offset; } attrs[] = {
        {2, 3, offsetof(Instance, position)}, {3, 4, offsetof(Instance, rotation)},
        {4, 3, offsetof(Instance, scale)},    {5, 4, offsetof(Instance, color)}};
    for (const auto& a : attrs) {
        glEnableVertexAttribArray(a.at);
        glVertexAttribPointer(a.at, a.n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(a.offset));
        glVertexAttribDivisor(a.at, 1);
    }
    glBindVertexArray(0);
}

const View& SceneRenderer::updateView(Engine& engine, int width, int height) {
    View v;
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
    Vector3 eye, forward, up;
    float fov = 60, nearPlane = 0.1f, farPlane = 500;
    bool ortho = false;
    float orthoSize = 5;
    if (const Camera* cam = Camera::main(engine); cam && cam->isActiveAndEnabled()) {
        const Transform& t = cam->transform();
        eye = t.position();
        forward = t.forward();
        up = t.up();
        fov = cam->fieldOfView;
        ortho = cam->orthographic;
        orthoSize = cam->orthographicSize;
        v.fromCamera = true;
    } else {
        // No camera in the scene: a view from behind and above the forklift, else over the origin.
        Vector3 target{0, 0, 0}, heading{0, 0, 1};
        if (const GameObject* body = engine.FindWithTag("Widlak")) {
            target = body->transform().position();
            heading = body->transform().forward();
        }
        heading.y = 0;
        heading = heading.sqrMagnitude() > 1e-6f ? heading.normalized() : Vector3{0, 0, 1};
        eye = target - heading * 4.8f + Vector3{0, 3.4f, 0};
        forward = (target + Vector3{0, 0.8f, 0} - eye).normalized();
        up = Vector3::up();
    }
    v.eye = toGlm(eye);
    v.view = glm::lookAtLH(toGlm(eye), toGlm(eye + forward), toGlm(up));
    if (ortho)
        v.projection = glm::orthoLH_NO(-orthoSize * aspect, orthoSize * aspect, -orthoSize, orthoSize, nearPlane, farPlane);
    else
        v.projection = glm::perspectiveLH_NO(glm::radians(fov), aspect, nearPlane, farPlane);
    view_ = v;
    return view_;
}

void SceneRenderer::collect(Engine& engine) {
    if (structureVersion_ == engine.structureVersion()) return;
    structureVersion_ = engine.structureVersion();
    renderers_.clear();
    parts_.clear();
    wheels_.clear();
    engine.forEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        bool hasRenderer = false;
        for (const auto& c : o.components())
            if (const auto* r = dynamic_cast<const Renderer*>(c.get())) {
                renderers_.push_back(r);
                hasRenderer = true;
            }
        for (const auto& c : o.components()) {
            if (const auto* w = dynamic_cast<const WheelCollider*>(c.get())) wheels_.push_back(w);
            const auto* b = dynamic_cast<const BoxCollider*>(c.get());
            if (b && !hasRenderer && !b->isTrigger) parts_.push_back({b, partColor(*b)});
        }
    });
}

void SceneRenderer::add(Shape shape, Vector3 p, Quaternion q, Vector3 s, Color c) {
    instances_[shape].push_back({{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}, {s.x, s.y, s.z}, {c.r, c.g, c.b, c.a}});
}

void SceneRenderer::draw(Engine& engine) {
    collect(engine);
    for (auto& list : instances_) list.clear();
    for (const Renderer* r : renderers_) {
        if (!r->isVisible()) continue;
        const Transform& t = r->transform();
        const Color m = MaterialColor(r->material);
        const Color c{m.r * r->color.r, m.g * r->color.g, m.b * r->color.b, r->color.a};
        Shape shape = kBox;
        if (r->mesh == "plane") shape = kPlane;
        else if (r->mesh == "sphere") shape = kSphere;
        else if (r->mesh == "cylinder") shape = kCylinder;
        Vector3 position = t.position();
        // A plane sits a hair above what it lies on, so markings are not lost in the floor.
        if (shape == kPlane) position += t.up() * 0.004f;
        add(shape, position, t.rotation(), Vector3::scale(r->size, t.lossyScale()), c);
    }
    for (const Part& p : parts_) {
        if (!p.collider->isActiveAndEnabled()) continue;
        const Transform& t = p.collider->transform();
        add(kBox, t.TransformPoint(p.collider->center), t.rotation(), Vector3::scale(p.collider->size, t.lossyScale()),
            p.color);
    }
    for (const WheelCollider* w : wheels_) {
        if (!w->isActiveAndEnabled()) continue;
        Vector3 at;
        Quaternion q;
        w->GetWorldPose(at, q);
        // The cylinder's axis (y) along the axle (x).
        const Quaternion axle = q * Quaternion::angleAxis(90, Vector3::forward());
        const float d = w->radius * 2;
        add(kCylinder, at, axle, {d, 0.22f, d}, kTyre);
        add(kCylinder, at, axle, {d * 0.55f, 0.24f, d * 0.55f}, rgb(0xB0B0B0));
    }

    glViewport(0, 0, view_.width, view_.height);
    glClearColor(0.62f, 0.70f, 0.78f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(program_.id());
    const glm::mat4 vp = view_.projection * view_.view;
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(vp));
    const glm::vec3 sun = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.25f));
    glUniform3fv(lightDirection_, 1, glm::value_ptr(sun));
    glUniform3fv(eyeUniform_, 1, glm::value_ptr(view_.eye));
    drawn_ = 0;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (int s = 0; s < kShapeCount; ++s) {
        const auto& list = instances_[s];
        if (list.empty()) continue;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(Instance)), list.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(meshes_[s].vao);
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[s].indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(list.size()));
        drawn_ += list.size();
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace trovanix::desktop
