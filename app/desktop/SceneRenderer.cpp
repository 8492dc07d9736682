/*
 * Draws the engine's scene with OpenGL, building everything from instanced copies of simple shapes
 * made once in the constructor. Each frame, draw refreshes the cached component lists if the
 * scene's structure changed, turns them into one instance list per shape, reads the lights and
 * picks the shadow casters, in that order, because the casters depend on both the instances and
 * the sun. Those lists then serve all of the frame's cameras: each becomes a View and is drawn to
 * the screen or into its texture, with the floor shadows blended on last. One instance buffer is
 * shared by all shapes and refilled before each draw call. An OpenGL context has to be current
 * throughout, destruction included.
 */
#include "SceneRenderer.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cctype>
#include <cmath>
#include <cstddef>

#include "level/Collectibles.h"
#include "platform/physics/Collider.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"

namespace trovanix::desktop {

namespace {

constexpr float kPi = 3.14159265358979f;

// Lit with a sun and a sky term; fog towards the clear colour in the distance.
// The sun, the sky and the haze are worked out per vertex (the shapes are flat-faced, so this is
// exact for them and cheap on a software renderer); point and spot lights per pixel, only when
// there are any. Without them the vertex hands on its finished colour alone: one interpolated
// vec4 instead of four values (colour, light, normal, world point) and no arithmetic per pixel.
// On level 1 at 1280x720 (one llvmpipe thread) the scene's pass fell from 2.3 to 1.8 ms.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 iPosition;
layout(location = 3) in vec4 iRotation;
layout(location = 4) in vec3 iScale;
layout(location = 5) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec2 uFog;  // start, length
const vec3 kHaze = vec3(0.62, 0.70, 0.78);
#if POINT_LIGHTS
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vLight;
out float vFog;
#else
out vec4 vShade;
#endif
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = iPosition + turn(iRotation, aPosition * iScale);
    // The normal of a scaled shape: divided by the scale, then turned.
    vec3 s = max(abs(iScale), vec3(1e-4)) * sign(iScale + vec3(1e-9));
    vec3 n = normalize(turn(iRotation, aNormal / s));
    // Lit from whichever side faces the eye (planes are seen from both).
    if (dot(n, uEye - world) < 0.0) n = -n;
    float sky = 0.5 + 0.5 * n.y;
    vec3 light = uAmbient * (0.75 + 0.5 * sky) + uSunColor * max(dot(n, -uSunDirection), 0.0);
    float fog = clamp((length(world - uEye) - uFog.x) / uFog.y, 0.0, 0.6);
#if POINT_LIGHTS
    vLight = light;
    vFog = fog;
    vNormal = n;
    vWorld = world;
    vColor = iColor;
#else
    vShade = vec4(mix(iColor.rgb * light, kHaze, fog), iColor.a);
#endif
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Point and spot lights cost a loop per pixel, which a software renderer pays even when it runs
// no times: the shader without them is the one drawn with while there are none.
const char* kFragment = R"(
out vec4 fragColor;
#if POINT_LIGHTS
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vLight;
in float vFog;
uniform vec4 uPointPosition[4];  // xyz, range (lights not in use: colour 0)
uniform vec4 uPointColor[4];
uniform vec4 uSpot[4];           // direction, cosine of half the cone (-2: a point light)
void main() {
    vec3 light = vLight;
    vec3 n = normalize(vNormal);
    for (int i = 0; i < 4; ++i) {
        vec3 d = uPointPosition[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        float fall = clamp(1.0 - dist / uPointPosition[i].w, 0.0, 1.0);
        float cone = uSpot[i].w < -1.0 ? 1.0 : smoothstep(uSpot[i].w, uSpot[i].w + 0.05, dot(-l, uSpot[i].xyz));
        light += uPointColor[i].rgb * max(dot(n, l), 0.0) * fall * fall * cone;
    }
    fragColor = vec4(mix(vColor.rgb * light, vec3(0.62, 0.70, 0.78), vFog), vColor.a);
}
#else
in vec4 vShade;
void main() { fragColor = vShade; }
#endif
)";

// Shadows on the floor: every caster drawn once more, flattened onto the ground along the sun's
// rays, darkening what is already there. A shadow map's look-up per pixel costs a software
// renderer about as much again as the whole scene; this costs one extra pass over the casters'
// vertices and the shadowed pixels only. A shadowed pixel takes the smaller of its colour and the
// floor's colour in shade, so where shadows overlap nothing darkens twice.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec3 iPosition;
layout(location = 3) in vec4 iRotation;
layout(location = 4) in vec3 iScale;
uniform mat4 uViewProjection;
uniform vec3 uSunDirection;
uniform float uGround;
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = iPosition + turn(iRotation, aPosition * iScale);
    float above = max(world.y - uGround, 0.0);
    world -= uSunDirection * (above / -uSunDirection.y);
    world.y = uGround;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";
// One flat colour for every shadowed pixel. Alpha is 1, so the minimum blend in drawShadows leaves
// the target's own alpha as it was.
const char* kShadowFragment = R"(#version 330 core
uniform vec3 uShade;
out vec4 fragColor;
void main() { fragColor = vec4(uShade, 1.0); }
)";

// GLSL wants #version ahead of everything else and the macro has to exist before the first #if, so
// the two scene sources start without a version line and both are put in front here. Vertex and
// fragment shader must be built with the same flag, or their in and out variables do not match.
std::string withLights(const char* source, bool pointLights) {
    return std::string("#version 330 core\n#define POINT_LIGHTS ") + (pointLights ? "1" : "0") + "\n" + source;
}

// Uploaded as raw bytes: buildMesh points attribute 0 at p and attribute 1 at n by their offsets,
// so a new field is harmless but a changed type or count is not.
struct Vertex {
    float p[3];
    float n[3];
};

// Appends the vertices and triangles of one shape, fitted into a cube of side 1 around the origin
// so that an instance's scale is its size in metres. The numbers are those of the Shape enum,
// which buildMesh passes in; whatever is not 0 to 6 becomes the wedge. Triangles come out wound
// either way, which windOutwards puts right afterwards. Indices have 16 bits, so a shape may have
// at most 65536 vertices.
void meshData(int shape, std::vector<Vertex>& v, std::vector<std::uint16_t>& idx) {
    // Takes the corners in order round the edge and splits them along a-c. With four vertices
    // already present, base is 4 and the indices are 4, 5, 6 and 4, 6, 7. Corners given crosswise
    // would make a folded quad.
    auto quad = [&](Vertex a, Vertex b, Vertex c, Vertex d) {
        const auto base = static_cast<std::uint16_t>(v.size());
        v.insert(v.end(), {a, b, c, d});
        idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                               static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
    };
    if (shape == 0) {  // unit box
        // Each face gets four vertices of its own, 24 in all, because a corner shared by three
        // faces would need three different normals.
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-0.5f, 0.5f}) {
                // The two axes that span the face: for axis 2 (z) they are 0 (x) and 1 (y).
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
        // The points are (10 + 1) * (16 + 1) = 187: the column at 360 degrees repeats the one at
        // 0, so a strip can always use s + 1 without wrapping. The unit direction serves as the
        // normal and half of it as the position.
        const int rings = 10, segments = 16;
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s) {
                const float th = kPi * r / rings, ph = 2 * kPi * s / segments;
                const float x = std::sin(th) * std::cos(ph), y = std::cos(th), z = std::sin(th) * std::sin(ph);
                v.push_back({{x * 0.5f, y * 0.5f, z * 0.5f}, {x, y, z}});
            }
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                // One row holds segments + 1 = 17 points, so for r = 1 and s = 2, a is 19 and b,
                // straight below it in the next ring, is 36. At the poles one of the two triangles
                // shrinks to practically no area and draws nothing.
                const auto a = static_cast<std::uint16_t>(r * (segments + 1) + s);
                const auto b = static_cast<std::uint16_t>(a + segments + 1);
                idx.insert(idx.end(), {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
                                       static_cast<std::uint16_t>(b + 1)});
            }
    } else if (shape == 3) {  // cylinder of diameter 1 and height 1 about y
        // Side vertices carry the normal of their own angle, so neighbouring segments agree along
        // the shared edge and the side shades as round. The caps repeat the rim points because
        // their normals point along y instead.
        const int segments = 16;
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
            const float x0 = std::cos(a0), z0 = std::sin(a0), x1 = std::cos(a1), z1 = std::sin(a1);
            quad({{x0 * 0.5f, -0.5f, z0 * 0.5f}, {x0, 0, z0}}, {{x1 * 0.5f, -0.5f, z1 * 0.5f}, {x1, 0, z1}},
                 {{x1 * 0.5f, 0.5f, z1 * 0.5f}, {x1, 0, z1}}, {{x0 * 0.5f, 0.5f, z0 * 0.5f}, {x0, 0, z0}});
            for (float y : {-0.5f, 0.5f}) {
                const auto base = static_cast<std::uint16_t>(v.size());
                // A cap is a fan about its centre. y * 2 turns the height of -0.5 or 0.5 into a
                // normal of -1 or 1.
                v.push_back({{0, y, 0}, {0, y * 2, 0}});
                v.push_back({{x0 * 0.5f, y, z0 * 0.5f}, {0, y * 2, 0}});
                v.push_back({{x1 * 0.5f, y, z1 * 0.5f}, {0, y * 2, 0}});
                idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
            }
        }
    } else if (shape == 4) {  // cone: base of diameter 1 at y = -0.5, apex at 0.5
        const int segments = 16;
        for (int k = 0; k < segments; ++k) {
            const float a0 = 2 * kPi * k / segments, a1 = 2 * kPi * (k + 1) / segments, am = (a0 + a1) / 2;
            const auto base = static_cast<std::uint16_t>(v.size());
            // The side goes in by 0.5 over a height of 1, so the slant runs along (-0.5 cos, 1,
            // -0.5 sin). Its dot product with (cos, 0.5, sin) is -0.5 + 0.5 = 0, which makes that
            // the outward normal.
            auto side = [](float a) { return glm::normalize(glm::vec3(std::cos(a), 0.5f, std::sin(a))); };
            const glm::vec3 n0 = side(a0), n1 = side(a1), nm = side(am);
            v.push_back({{std::cos(a0) * 0.5f, -0.5f, std::sin(a0) * 0.5f}, {n0.x, n0.y, n0.z}});
            v.push_back({{std::cos(a1) * 0.5f, -0.5f, std::sin(a1) * 0.5f}, {n1.x, n1.y, n1.z}});
            // The tip has no single normal, so each segment has its own apex vertex with the
            // normal of its middle angle.
            v.push_back({{0, 0.5f, 0}, {nm.x, nm.y, nm.z}});
            v.push_back({{0, -0.5f, 0}, {0, -1, 0}});
            v.push_back({{std::cos(a0) * 0.5f, -0.5f, std::sin(a0) * 0.5f}, {0, -1, 0}});
            v.push_back({{std::cos(a1) * 0.5f, -0.5f, std::sin(a1) * 0.5f}, {0, -1, 0}});
            // The six vertices are two separate triangles: the first three the side, the last
            // three the slice of the base.
            for (int i = 0; i < 6; ++i) idx.push_back(static_cast<std::uint16_t>(base + i));
        }
    } else if (shape == 5 || shape == 6) {  // ring (outer diameter 1, inner 0.6) or its half on x >= 0
        // The half runs from -90 to 90 degrees, where the cosine, and so x, is not negative. Its
        // 10 segments and the full ring's 20 both come to 18 degrees each, so the two look equally
        // round.
        const bool half = shape == 6;
        const int segments = half ? 10 : 20;
        const float from = half ? -kPi / 2 : 0, span = half ? kPi : 2 * kPi;
        const float ro = 0.5f, ri = 0.3f;
        for (int k = 0; k < segments; ++k) {
            const float a0 = from + span * k / segments, a1 = from + span * (k + 1) / segments;
            const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            // Each segment is four quads: the outer wall, the inner wall with its normals turned
            // towards the axis, and the flat bottom and top between the two radii.
            quad({{c0 * ro, -0.5f, s0 * ro}, {c0, 0, s0}}, {{c1 * ro, -0.5f, s1 * ro}, {c1, 0, s1}},
                 {{c1 * ro, 0.5f, s1 * ro}, {c1, 0, s1}}, {{c0 * ro, 0.5f, s0 * ro}, {c0, 0, s0}});
            quad({{c0 * ri, -0.5f, s0 * ri}, {-c0, 0, -s0}}, {{c1 * ri, -0.5f, s1 * ri}, {-c1, 0, -s1}},
                 {{c1 * ri, 0.5f, s1 * ri}, {-c1, 0, -s1}}, {{c0 * ri, 0.5f, s0 * ri}, {-c0, 0, -s0}});
            for (float y : {-0.5f, 0.5f}) {
                const float ny = y * 2;
                quad({{c0 * ri, y, s0 * ri}, {0, ny, 0}}, {{c0 * ro, y, s0 * ro}, {0, ny, 0}}, {{c1 * ro, y, s1 * ro}, {0, ny, 0}},
                     {{c1 * ri, y, s1 * ri}, {0, ny, 0}});
            }
        }
        if (half)
            for (float z : {-1.0f, 1.0f})  // the two cut ends
                quad({{0, -0.5f, z * ri}, {0, 0, z}}, {{0, -0.5f, z * ro}, {0, 0, z}}, {{0, 0.5f, z * ro}, {0, 0, z}},
                     {{0, 0.5f, z * ri}, {0, 0, z}});
    } else {  // wedge: a triangle with its base along x at z = -0.5 and its apex at z = 0.5, y +-0.5
        // The slanted sides run from (-0.5, -0.5) or (0.5, -0.5) to (0, 0.5) in x and z. For the
        // left one the direction is (0.5, 1), and (-1, 0.5) is at right angles to it, hence the
        // normals below.
        const float ax = -0.5f, bx = 0.5f, zb = -0.5f, zc = 0.5f;
        for (float y : {-0.5f, 0.5f}) {
            const auto base = static_cast<std::uint16_t>(v.size());
            const float ny = y * 2;
            v.push_back({{ax, y, zb}, {0, ny, 0}});
            v.push_back({{bx, y, zb}, {0, ny, 0}});
            v.push_back({{0, y, zc}, {0, ny, 0}});
            idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
        }
        quad({{ax, -0.5f, zb}, {0, 0, -1}}, {{bx, -0.5f, zb}, {0, 0, -1}}, {{bx, 0.5f, zb}, {0, 0, -1}}, {{ax, 0.5f, zb}, {0, 0, -1}});
        const glm::vec3 left = glm::normalize(glm::vec3(-1, 0, 0.5f)), right = glm::normalize(glm::vec3(1, 0, 0.5f));
        quad({{ax, -0.5f, zb}, {left.x, 0, left.z}}, {{0, -0.5f, zc}, {left.x, 0, left.z}}, {{0, 0.5f, zc}, {left.x, 0, left.z}},
             {{ax, 0.5f, zb}, {left.x, 0, left.z}});
        quad({{bx, -0.5f, zb}, {right.x, 0, right.z}}, {{0, -0.5f, zc}, {right.x, 0, right.z}},
             {{0, 0.5f, zc}, {right.x, 0, right.z}}, {{bx, 0.5f, zb}, {right.x, 0, right.z}});
    }
}

// Every triangle wound the same way round its outward normal, so that back faces can be culled.
void windOutwards(const std::vector<Vertex>& v, std::vector<std::uint16_t>& idx) {
    // The cross product of two edges is compared with the sum of the corners' stored normals, and
    // two indices are swapped if they disagree. The plane's first triangle has edges (1, 0, 0) and
    // (1, 0, 1), whose cross product is (0, -1, 0) against a normal sum of (0, 3, 0): the result
    // is -3, so it is turned round. drawView's choice of front face and its culling rely on this,
    // so a new shape needs outward normals.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        const float e1[3] = {b.p[0] - a.p[0], b.p[1] - a.p[1], b.p[2] - a.p[2]};
        const float e2[3] = {c.p[0] - a.p[0], c.p[1] - a.p[1], c.p[2] - a.p[2]};
        const float g[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float n[3] = {a.n[0] + b.n[0] + c.n[0], a.n[1] + b.n[1] + c.n[1], a.n[2] + b.n[2] + c.n[2]};
        if (g[0] * n[0] + g[1] * n[1] + g[2] * n[2] < 0) std::swap(idx[i + 1], idx[i + 2]);
    }
}

// Splits 0xRRGGBB into parts from 0 to 1 with full alpha: 0xE8B21E gives 232, 178 and 30 over 255,
// about 0.91, 0.70 and 0.12.
Color rgb(unsigned hex) {
    return Color(((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, 1);
}

const Color kForkliftYellow = rgb(0xE8B21E);
const Color kSteel = rgb(0x3C4146);
const Color kCanopy = rgb(0x2B2F33);
const Color kTyre = rgb(0x1C1C1C);

// The object itself counts as well as its parents; a null object gives false.
bool taggedAbove(const GameObject* o, std::string_view tag) {
    for (; o; o = o->parent())
        if (o->CompareTag(tag)) return true;
    return false;
}

// The look of one forklift part from its place and shape: the forks and the mast are steel, the
// canopy over the cab dark, the rest of the body the maker's yellow.
Color partColor(const BoxCollider& c) {
    // The order of the tests decides. Something under both tags is steel because the forks are
    // asked about first, and a box 0.1 wide and 2 high counts as mast even if its centre lies
    // above 1.5, because that test comes before the canopy's. Sizes and centres are the collider's
    // own, before the transform's scale.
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

// Gives pixels of the render target counted from its lower left corner, with depth from 0 at the
// near plane to 1 at the far one. A point in the middle of a 1280 by 720 view at (0, 0) comes out
// as (640, 360). Points level with the eye or behind it have no place on the screen and return a z
// of -1, so callers should test z before using x and y.
Vector3 View::worldToScreen(Vector3 world) const {
    const glm::vec4 clip = projection * view * glm::vec4(toGlm(world), 1.0f);
    if (clip.w <= 1e-6f) return {0, 0, -1};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {x + (ndc.x * 0.5f + 0.5f) * width, y + (ndc.y * 0.5f + 0.5f) * height, ndc.z * 0.5f + 0.5f};
}

namespace {

// A view from a pose: the map into the eye's frame (x right, y up, z ahead, as the engine's axes).
glm::mat4 viewFrom(Vector3 eye, Quaternion q) {
    // glm indexes the column first, so each of these lines fills one row with one of the eye's
    // axes. The last column moves the eye itself to the origin. Things ahead get a positive z, as
    // the left-handed projections in ViewOf expect. The rotation has to be of unit length, or the
    // view would be scaled.
    const Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
    glm::mat4 m(1.0f);
    m[0][0] = r.x, m[1][0] = r.y, m[2][0] = r.z;
    m[0][1] = u.x, m[1][1] = u.y, m[2][1] = u.z;
    m[0][2] = f.x, m[1][2] = f.y, m[2][2] = f.z;
    m[3][0] = -Vector3::dot(r, eye);
    m[3][1] = -Vector3::dot(u, eye);
    m[3][2] = -Vector3::dot(f, eye);
    return m;
}

}  // namespace

// Turns a camera into the matrices and pixel rectangle that drawView needs. Width, height and the
// clip planes are held to usable values: near and far both set to 0 become 0.0001 and 0.0011,
// because equal planes or a near plane of 0 would break the projection's depth.
View ViewOf(const Camera& camera, float targetWidth, float targetHeight) {
    View v;
    camera.pixelRect(v.x, v.y, v.width, v.height);
    v.width = std::max(v.width, 1.0f);
    v.height = std::max(v.height, 1.0f);
    v.targetWidth = targetWidth;
    v.targetHeight = targetHeight;
    const Transform& t = camera.transform();
    v.eye = toGlm(t.position());
    v.view = viewFrom(t.position(), t.rotation().normalized());
    const float aspect = camera.aspectRatio();
    const float nearPlane = std::max(camera.nearClipPlane, 1e-4f);
    const float farPlane = std::max(camera.farClipPlane, nearPlane + 1e-3f);
    v.orthographic = camera.orthographic;
    if (camera.orthographic) {
        // The orthographic size is half the height: a size of 5 at an aspect of 2 shows 20 units
        // across and 10 up.
        const float hh = camera.orthographicSize, hw = hh * aspect;
        v.projection = glm::orthoLH_NO(-hw, hw, -hh, hh, nearPlane, farPlane);
    } else {
        v.projection = glm::perspectiveLH_NO(glm::radians(camera.fieldOfView), aspect, nearPlane, farPlane);
    }
    // Set here and not by standIn, so a reader of the view can tell a real camera from the
    // fallback.
    v.fromCamera = true;
    return v;
}

// Compiles one variant of the scene shader and keeps its uniform locations, so they are not looked
// up by name each frame. The variant without point lights does not declare the last three
// uniforms; drawView sets those only when there are point lights.
SceneRenderer::Shader::Shader(bool pointLights)
    : program(withLights(kVertex, pointLights).c_str(), withLights(kFragment, pointLights).c_str(), pointLights ? "scene with point lights" : "scene") {
    viewProjection = program.uniform("uViewProjection");
    sunDirection = program.uniform("uSunDirection");
    sunColor = program.uniform("uSunColor");
    ambient = program.uniform("uAmbient");
    eye = program.uniform("uEye");
    fog = program.uniform("uFog");
    pointPosition = program.uniform("uPointPosition");
    pointColor = program.uniform("uPointColor");
    spot = program.uniform("uSpot");
}

// The shared instance buffer has to be created before the meshes, because buildMesh records it in
// every vertex array. The lists are reserved once and later only cleared, so ordinary frames
// seldom allocate.
SceneRenderer::SceneRenderer() : shadow_(kShadowVertex, kShadowFragment, "shadows") {
    glGenBuffers(1, &instanceBuffer_);
    for (int s = 0; s < kShapeCount; ++s) buildMesh(static_cast<Shape>(s));
    for (auto& list : instances_) list.reserve(256);
    for (auto& list : layers_) list.reserve(256);
    culled_.reserve(256);
    shadowViewProjection_ = shadow_.uniform("uViewProjection");
    shadowSun_ = shadow_.uniform("uSunDirection");
    shadowGround_ = shadow_.uniform("uGround");
    shadowShade_ = shadow_.uniform("uShade");
}

// Only OpenGL names are released here; the context that made them must still be current.
SceneRenderer::~SceneRenderer() {
    for (Mesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    for (Target& t : targets_) {
        glDeleteFramebuffers(1, &t.framebuffer);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    glDeleteBuffers(1, &instanceBuffer_);
}

// Uploads one shape and records in its vertex array where all six attributes come from, so drawing
// needs no more than binding that array.
void SceneRenderer::buildMesh(Shape shape) {
    std::vector<Vertex> v;
    std::vector<std::uint16_t> idx;
    meshData(shape, v, idx);
    windOutwards(v, idx);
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
    // The index buffer's binding belongs to the bound vertex array, so it must stay bound until
    // that array is let go. The GL_ARRAY_BUFFER binding does not: each attribute remembers the
    // buffer that was bound when its pointer was set, which is why it can be switched below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint16_t)), idx.data(),
                 GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(idx.size());
    // Instance attributes come from the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    // Location, number of floats and offset, matching layout locations 2 to 5 in the shaders. A
    // change to Instance or to the shaders has to be made here too.
    const struct { GLuint at; GLint n; std::size_t offset; } attrs[] = {
        {2, 3, offsetof(Instance, position)}, {3, 4, offsetof(Instance, rotation)},
        {4, 3, offsetof(Instance, scale)},    {5, 4, offsetof(Instance, color)}};
    for (const auto& a : attrs) {
        glEnableVertexAttribArray(a.at);
        glVertexAttribPointer(a.at, a.n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(a.offset));
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
        glVertexAttribDivisor(a.at, 1);
    }
    glBindVertexArray(0);
}

View SceneRenderer::standIn(Engine& engine, float width, float height) const {
    // No camera draws to the screen: a view from behind and above the forklift, else over the origin.
    View v;
    v.width = v.targetWidth = std::max(width, 1.0f);
    v.height = v.targetHeight = std::max(height, 1.0f);
    // Used as they are when nothing carries the tag. The eye is then at (0, 3.4, -4.8), looking at
    // (0, 0.8, 0).
    Vector3 target{0, 0, 0}, heading{0, 0, 1};
    if (const GameObject* body = engine.FindWithTag("Widlak")) {
        target = body->transform().position();
        heading = body->transform().forward();
    }
    // The heading is flattened so the eye keeps its height when the body tilts. If it points
    // straight up or down nothing is left to normalise, and +z is taken instead.
    heading.y = 0;
    heading = heading.sqrMagnitude() > 1e-6f ? heading.normalized() : Vector3{0, 0, 1};
    const Vector3 eye = target - heading * 4.8f + Vector3{0, 3.4f, 0};
    const Vector3 forward = (target + Vector3{0, 0.8f, 0} - eye).normalized();
    v.eye = toGlm(eye);
    v.view = glm::lookAtLH(toGlm(eye), toGlm(eye + forward), glm::vec3(0, 1, 0));
    v.projection = glm::perspectiveLH_NO(glm::radians(60.0f), v.width / v.height, 0.1f, 500.0f);
    return v;
}

namespace {

// Needs a non-null object; one without a parent is its own root.
const GameObject* rootOf(const GameObject* o) {
    while (o->parent()) o = o->parent();
    return o;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The forklift's own looks, which the first renderer did not have (it drew the forklift from its
// colliders): left out of the plain look.
bool forkliftLook(std::string_view mesh) {
    return startsWith(mesh, "forklift_") || startsWith(mesh, "driver_") || startsWith(mesh, "exhaust_") ||
           startsWith(mesh, "extra_") || mesh == "direction_arrow";
}

// Brightens or darkens, held to 1 so that a factor above 1 cannot overflow a channel. Alpha is
// kept.
Color times(Color c, float k) {
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}

}  // namespace

// Gathers what can be drawn, and only when the engine's structure version differs from the last
// one seen. Raw component pointers are kept between frames, so whatever adds or destroys
// components must change that version. Disabled components are gathered too, since they are asked
// again every frame whether they show.
void SceneRenderer::collect(Engine& engine) {
    if (structureVersion_ == engine.structureVersion()) return;
    structureVersion_ = engine.structureVersion();
    renderers_.clear();
    parts_.clear();
    wheels_.clear();
    cameras_.clear();
    lights_.clear();
    ownLooks_.clear();
    std::vector<const GameObject*> ownWheels;
    engine.forEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        bool hasRenderer = false;
        for (const auto& c : o.components())
            if (const auto* r = dynamic_cast<const Renderer*>(c.get())) {
                // Skipped before hasRenderer is set, so in the plain look such an object still
                // counts as having no renderer and its box collider is drawn in its place.
                if (plain_ && forkliftLook(r->mesh)) continue;
                renderers_.push_back({r, nullptr, {}, {}, false});
                resolve(renderers_.back());
                hasRenderer = true;
                if (plain_) continue;
                // The root is noted rather than the object, because colliders and looks may sit on
                // different branches of one vehicle. Duplicates do no harm: the list is only
                // searched.
                if (startsWith(r->mesh, "forklift_")) ownLooks_.push_back(rootOf(&o));
                if (r->mesh == "truck_wheel") ownWheels.push_back(rootOf(&o));
            }
        // A second pass, because whether a box collider is drawn depends on all the object's
        // components having been checked for a renderer first. Triggers are never drawn.
        for (const auto& c : o.components()) {
            Component* p = c.get();
            if (const auto* w = dynamic_cast<const WheelCollider*>(p)) wheels_.push_back(w);
            else if (auto* cam = dynamic_cast<Camera*>(p)) cameras_.push_back(cam);
            else if (const auto* l = dynamic_cast<const Light*>(p)) lights_.push_back(l);
            const auto* b = dynamic_cast<const BoxCollider*>(p);
            if (b && !hasRenderer && !b->isTrigger) parts_.push_back({b, partColor(*b)});
        }
    });
    // A model that brings its own look is not drawn again from its colliders; a vehicle with
    // wheels of its own is not given the wheel colliders' wheels too.
    auto in = [](const std::vector<const GameObject*>& roots, const Component& c) {
        return std::find(roots.begin(), roots.end(), rootOf(&c.gameObject())) != roots.end();
    };
    // Done after the whole walk, since a collider may be met before the look that replaces it.
    if (!ownLooks_.empty()) std::erase_if(parts_, [&](const Part& p) { return in(ownLooks_, *p.collider); });
    // Nor is the collider of an object whose child draws it as a model (a pedestrian's body).
    if (!plain_)
        std::erase_if(parts_, [&](const Part& p) {
            // Only direct children are asked, and by mesh name alone; a model further down does
            // not hide the collider.
            for (const GameObject* child : p.collider->gameObject().children())
                for (const Renderer* r : child->GetComponents<Renderer>())
                    if (ModelOf(r->mesh)) return true;
            return false;
        });
    if (!ownWheels.empty()) std::erase_if(wheels_, [&](const WheelCollider* w) { return in(ownWheels, *w); });
    // Pictures of textures no camera draws into any more are let go.
    for (std::size_t i = 0; i < targets_.size();) {
        // Runs after cameras_ was refilled, so it sees the present cameras. After an erase the
        // next entry moves to i, which is why i goes on only when an entry is kept.
        bool used = false;
        for (const Camera* c : cameras_) used = used || c->targetTexture == targets_[i].texture;
        if (used) {
            ++i;
            continue;
        }
        glDeleteFramebuffers(1, &targets_[i].framebuffer);
        glDeleteTextures(1, &targets_[i].color);
        glDeleteRenderbuffers(1, &targets_[i].depth);
        targets_.erase(targets_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Entries are matched by address. One left behind by a destroyed camera could be taken for a
    // new camera at the same address, whose first picture might then be skipped.
    std::erase_if(seenRenders_, [&](const SeenRender& s) {
        return std::find(cameras_.begin(), cameras_.end(), s.camera) == cameras_.end();
    });
}

// Works out once what a renderer's mesh and material names stand for. The names are copied so that
// fillInstances can notice a change and call this again. In the plain look it stops there, which
// leaves the simple shapes and no floor markings.
void SceneRenderer::resolve(Drawn& d) const {
    const Renderer& r = *d.renderer;
    d.mesh = r.mesh;
    d.material = r.material;
    d.model = nullptr;
    d.ground = false;
    if (plain_) return;
    // A letter is drawn as the letter its collectible stands for, whatever its mesh says.
    if (startsWith(r.mesh, "letter_"))
        for (const GameObject* o = &r.gameObject(); o && !d.model; o = o->parent())
            if (const auto* c = o->GetComponent<CollectibleObject>(); c && !c->_collectibleName.empty()) {
                // The cast matters: tolower is undefined for negative values, which a plain char
                // can hold for a non-ASCII byte. A name beginning with K asks for "letter_k"; if
                // there is no such model the search goes on to the next parent, and at last to the
                // mesh's own name.
                const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(c->_collectibleName[0])));
                d.model = ModelOf(std::string("letter_") + letter);
            }
    if (!d.model) d.model = ModelOf(r.mesh, r.material);
    d.ground = r.mesh == "box" && (startsWith(r.material, "floor_") || r.material == "warehouse_floor");
}

// Instances and layers are parallel lists: entry k of one belongs to entry k of the other. Adding
// to both only here keeps them in step, and the culling by layer depends on it.
void SceneRenderer::add(Shape shape, int layer, Vector3 p, Quaternion q, Vector3 s, Color c) {
    instances_[shape].push_back({{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}, {s.x, s.y, s.z}, {c.r, c.g, c.b, c.a}});
    layers_[shape].push_back(layer);
}

// Adds one instance for each part of a model. Parts are given in the model's unit space, so they
// are scaled by the renderer's size, then turned and moved by its transform. With locked set,
// parts lose their own colours and take shades of the tint.
void SceneRenderer::addModel(const Model& model, const Renderer& r, Color tint, bool locked) {
    const Transform& t = r.transform();
    Vector3 sz = Vector3::scale(r.size, t.lossyScale());
    // A flat size (a sign, a letter) is given a little depth.
    for (float* k : {&sz.x, &sz.y, &sz.z})
        if (std::abs(*k) < 1e-6f) *k = 0.12f;
    const glm::vec3 size(sz.x, sz.y, sz.z);
    const Quaternion tq = t.rotation();
    // glm's constructor takes w first, while the engine's quaternion is written x, y, z, w.
    const glm::quat turn(tq.w, tq.x, tq.y, tq.z);
    glm::vec3 origin = toGlm(t.position());
    if (r.mesh == "plane") origin += toGlm(t.up()) * 0.004f;
    float stride = 0;
    bool strideKnown = false;
    for (const ModelPart& part : model.parts) {
        glm::vec3 at = part.at * size;
        glm::quat own = part.turn;
        if (part.swing != 0) {
            // Worked out at most once per figure, and only if some part swings, so that all its
            // limbs share one phase.
            if (!strideKnown) {
                // The walk's phase follows the ground covered along the figure's heading.
                const glm::vec3 f = turn * glm::vec3(0, 0, 1);
                // A full swing takes 2 pi / 2.6, about 2.4 metres of ground. It depends on
                // position and not on time, so a figure that stands still keeps its pose.
                stride = std::sin((origin.x * f.x + origin.z * f.z) * 2.6f);
                strideKnown = true;
            }
            // A swing of 1 turns the part by up to 0.5 radians, about 29 degrees, each way; parts
            // of opposite sign move against each other.
            const glm::quat s = glm::angleAxis(part.swing * 0.5f * stride, glm::vec3(1, 0, 0));
            // The part turns about a point straight above or below its centre at the pivot's
            // height, like a leg about the hip. Both its centre and its own rotation have to be
            // turned, or it would slide without tilting.
            const glm::vec3 pivot(at.x, part.pivot * size.y, at.z);
            at = pivot + s * (at - pivot);
            own = s * own;
        }
        const glm::vec3 world = origin + turn * at;
        const glm::quat q = turn * own;
        // A turned part is stretched by the model's size along the part's own axes, not the
        // model's. With a size of (2, 1, 1) and a part turned 90 degrees about y, its z axis lies
        // along the model's x, so its z is doubled and its x is left alone.
        const glm::vec3 scale = part.size * glm::vec3(glm::length(size * (own * glm::vec3(1, 0, 0))),
                                                      glm::length(size * (own * glm::vec3(0, 1, 0))),
                                                      glm::length(size * (own * glm::vec3(0, 0, 1))));
        // An rgb of 0 means the part has no colour of its own, so pure black cannot be asked for
        // this way. Alpha comes from the tint in either case.
        const Color c = part.rgb == 0 || locked ? times(tint, part.shade) : Color(rgb(part.rgb).r, rgb(part.rgb).g, rgb(part.rgb).b, tint.a);
        add(static_cast<Shape>(part.shape), r.layer, {world.x, world.y, world.z}, {q.x, q.y, q.z, q.w},
            {scale.x, scale.y, scale.z}, c);
    }
    if (model.ringOnFloor) {
        // Seen from across the floor: a wide painted ring and a pale disc under the pointer.
        add(kRing, r.layer, {origin.x, 0.012f, origin.z}, Quaternion::identity(), {2.0f, 0.02f, 2.0f}, tint);
        add(kPlane, r.layer, {origin.x, 0.008f, origin.z}, Quaternion::identity(), {1.3f, 1, 1.3f}, times(tint, 0.75f));
    }
}

// Expansion joints every four metres and a yellow line a metre in from the edges, on the floor's top.
void SceneRenderer::addFloorLines(const Renderer& r) {
    const Transform& t = r.transform();
    const Vector3 s = Vector3::scale(r.size, t.lossyScale());
    // Small slabs stay plain: 12 by 8 metres is 96 square metres and gets no lines, 10 by 10 does.
    if (s.x * s.z < 100 || s.x < 8 || s.z < 8) return;
    const Quaternion q = t.rotation();
    const Color base = MaterialColor(r.material);
    const Color joint = times(base, 0.8f), edge = rgb(0xE8C22A);
    // x and z are metres from the floor's centre. TransformPoint applies the scale, so they are
    // divided by it first: at a scale of 2, x = 4 goes in as 2 and comes out as 4. The height is
    // the unscaled half size for the same reason, while w and d go straight to add, which takes
    // final sizes.
    auto line = [&](float x, float z, float w, float d, Color c, float lift) {
        add(kPlane, r.layer, t.TransformPoint({x / std::max(t.lossyScale().x, 1e-6f), r.size.y * 0.5f, z / std::max(t.lossyScale().z, 1e-6f)}) + t.up() * lift, q,
            {w, 1, d}, c);
    };
    const float hx = s.x / 2, hz = s.z / 2;
    // No joint is laid within half a metre of the far edge. A side of 20 metres gets them at -6,
    // -2, 2 and 6; the next, at 10, is past the limit of 9.5.
    for (float x = -hx + 4; x < hx - 0.5f; x += 4) line(x, 0, 0.05f, s.z, joint, 0.003f);
    for (float z = -hz + 4; z < hz - 0.5f; z += 4) line(0, z, s.x, 0.05f, joint, 0.003f);
    // The edge lines lie 2 mm above the joints, so the yellow wins where they cross. Being 2
    // metres shorter than the floor, they end where they meet at the corners.
    line(-hx + 1, 0, 0.12f, s.z - 2, edge, 0.005f);
    line(hx - 1, 0, 0.12f, s.z - 2, edge, 0.005f);
    line(0, -hz + 1, s.x - 2, 0.12f, edge, 0.005f);
    line(0, hz - 1, s.x - 2, 0.12f, edge, 0.005f);
}

// Rebuilds the instance lists from the gathered components every frame, since positions, colours
// and visibility can change without a new structure version. Clearing keeps the lists' memory.
void SceneRenderer::fillInstances() {
    for (auto& list : instances_) list.clear();
    for (auto& list : layers_) list.clear();
    for (Drawn& d : renderers_) {
        const Renderer* r = d.renderer;
        if (!r->isVisible()) continue;
        // Code may give a renderer another mesh or material while the scene's structure stays the
        // same, so the stored names are compared each frame and looked up again only when they
        // differ.
        if (d.mesh != r->mesh || d.material != r->material) resolve(d);
        const Transform& t = r->transform();
        const Color m = MaterialColor(r->material);
        // The material tints the renderer's colour, but transparency comes from the renderer
        // alone.
        const Color c{m.r * r->color.r, m.g * r->color.g, m.b * r->color.b, r->color.a};
        if (d.model) {
            addModel(*d.model, *r, c, r->material == "locked");
            continue;
        }
        // A name with neither a model nor a simple shape is drawn as a box.
        Shape shape = kBox;
        if (r->mesh == "plane") shape = kPlane;
        else if (r->mesh == "sphere") shape = kSphere;
        else if (r->mesh == "cylinder") shape = kCylinder;
        Vector3 position = t.position();
        Vector3 size = Vector3::scale(r->size, t.lossyScale());
        // A plane sits a hair above what it lies on, so markings are not lost in the floor.
        if (shape == kPlane) position += t.up() * 0.004f;
        // A plane sized in x and y is an upright sign (displays, digits, monitors): a thin board.
        if (!plain_ && shape == kPlane && r->size.z == 0 && r->size.y > 0) {
            // The plane shape lies in x and z, so a z of 0 would squash it to a line. The box also
            // uses y. Its depth is set after scaling and is 2 cm whatever the transform's scale.
            shape = kBox;
            size.z = 0.02f;
        }
        add(shape, r->layer, position, t.rotation(), size, c);
        if (d.ground) {
            addFloorLines(*r);
            // Kept for drawShadows, which shades it. With several floors the last one drawn
            // counts, and without one the earlier colour remains.
            floorColor_ = glm::vec3(c.r, c.g, c.b);
        }
    }
    for (const Part& p : parts_) {
        if (!p.collider->isActiveAndEnabled()) continue;
        const Transform& t = p.collider->transform();
        // Colliders and wheels go on layer 0, whatever their objects say, so a camera whose mask
        // leaves out layer 0 does not show them.
        add(kBox, 0, t.TransformPoint(p.collider->center), t.rotation(), Vector3::scale(p.collider->size, t.lossyScale()),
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
        add(kCylinder, 0, at, axle, {d, 0.22f, d}, kTyre);
        // The hub is narrower across but 2 cm thicker than the tyre, so it stands out 1 cm on each
        // side instead of being hidden inside it. For a radius of 0.3 the tyre is 0.6 across and
        // the hub 0.33.
        add(kCylinder, 0, at, axle, {d * 0.55f, 0.24f, d * 0.55f}, rgb(0xB0B0B0));
        if (plain_) continue;
        // Tread blocks and a spoke turn with the wheel, so rolling shows.
        add(kBox, 0, at, axle, {d * 0.62f, 0.25f, d * 0.1f}, rgb(0x50565C));
        // Each block runs right through the wheel and sticks out at both ends, so six of them 30
        // degrees apart make twelve treads.
        for (int k = 0; k < 6; ++k) {
            const Quaternion spin = axle * Quaternion::angleAxis(30.0f * static_cast<float>(k), Vector3::up());
            add(kBox, 0, at, spin, {d * 1.02f, 0.2f, d * 0.07f}, rgb(0x2A2A2A));
        }
    }
}

// Picks the instances that throw a shadow, for all of the frame's cameras at once. The lists are
// cleared before the early return, so no shadows linger from the frame before. At the limit of
// -0.2 a shadow is already about 4.9 times as long as its caster is high. The limit also keeps the
// shadow shader from dividing by zero or by a sun that points upwards.
void SceneRenderer::gatherCasters() {
    for (auto& list : casters_) list.clear();
    for (auto& list : casterLayers_) list.clear();
    // No shadows in the plain look, nor under a sun too low to throw them onto the floor nearby.
    if (plain_ || sunDirection_.y > -0.2f) return;
    for (int s = 0; s < kShapeCount; ++s) {
        if (s == kPlane) continue;  // markings and flat floors cast nothing
        for (std::size_t k = 0; k < instances_[s].size(); ++k) {
            const Instance& i = instances_[s][k];
            // What lies on the floor or spans it (the floor itself) casts nothing worth drawing.
            if (i.position[1] + 0.5f * std::abs(i.scale[1]) < 0.06f) continue;
            // Measured by area in x and z: a slab of 25 by 20 metres is 500 and is left out, while
            // one of 20 by 20 still casts.
            if (std::abs(i.scale[0] * i.scale[2]) > 400.0f) continue;
            casters_[s].push_back(i);
            casterLayers_[s].push_back(layers_[s][k]);
        }
    }
}

// Has to follow the scene's pass in drawView: it darkens pixels already drawn, tests against their
// depth, and uploads into the instance buffer which that pass left bound.
void SceneRenderer::drawShadows(const glm::mat4& viewProjection, int cullingMask) {
    glUseProgram(shadow_.id());
    glUniformMatrix4fv(shadowViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(shadowSun_, 1, glm::value_ptr(sunDirection_));
    // High enough to clear the floor lines and flat markings of a floor at y = 0, which lie 3 to 5
    // mm up, and still under the painted ring at 12 mm.
    glUniform1f(shadowGround_, 0.008f);
    // The floor as the ambient light alone shows it: darker under a strong sun.
    const glm::vec3 shade = floorColor_ * glm::min(ambient_ * 1.05f, glm::vec3(1.0f));
    glUniform3fv(shadowShade_, 1, glm::value_ptr(shade));
    glEnable(GL_BLEND);
    // Keeps the smaller value of each channel: a floor at 0.6 under a shade of 0.3 becomes 0.3,
    // and a second shadow on top leaves it at 0.3. Depth is not written, so shadows do not hide
    // one another.
    glBlendEquation(GL_MIN);
    glDepthMask(GL_FALSE);
    // Flattening can turn a triangle's winding round, so culling would leave holes.
    glDisable(GL_CULL_FACE);
    for (int s = 0; s < kShapeCount; ++s) {
        const std::vector<Instance>* list = &casters_[s];
        if (cullingMask != -1) {
            culled_.clear();
            // casterLayers_ runs parallel to casters_, so the shadow of a thing this camera does
            // not draw is left out too.
            for (std::size_t i = 0; i < list->size(); ++i) {
                const int layer = casterLayers_[s][i];
                if (layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1)) culled_.push_back((*list)[i]);
            }
            list = &culled_;
        }
        if (list->empty()) continue;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->size() * sizeof(Instance)), list->data(), GL_STREAM_DRAW);
        glBindVertexArray(meshes_[s].vao);
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[s].indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(list->size()));
    }
    // The state is put back because later drawing counts on it. The depth mask matters most:
    // glClear obeys it, so the next camera could not clear its depth while it is off.
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Reduces the gathered lights to what the shader can take: one sun and up to four point or spot
// lights, first come first served, with the rest ignored. The direction and colour set here are
// the sun used when the scene has no lit directional light.
void SceneRenderer::setLights(Engine& engine) {
    glm::vec3 sunDir = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.25f));
    glm::vec3 sunColor(0.5f);
    bool haveSun = false;
    int points = 0;
    glm::vec4 pos[4], col[4], spot[4];
    for (const Light* l : lights_) {
        if (!l->isLit()) continue;
        const Color c = l->color;
        const glm::vec3 rgbLight = glm::vec3(c.r, c.g, c.b) * l->intensity;
        const Vector3 f = l->transform().forward();
        if (l->type == LightType::Directional) {
            if (haveSun) continue;
            haveSun = true;
            sunDir = glm::normalize(toGlm(f));
            sunColor = rgbLight * 0.6f;
        } else if (points < 4) {
            const Vector3 p = l->transform().position();
            // The shader divides by the range, so it must not be 0.
            pos[points] = glm::vec4(p.x, p.y, p.z, std::max(l->range, 1e-3f));
            col[points] = glm::vec4(rgbLight, 1);
            // A spot angle of 60 degrees gives cos 30 = 0.866, and the shader fades the cone in
            // from there to 0.916. No cosine goes below -1, so -2 can mark a light without a cone.
            spot[points] = l->type == LightType::Spot
                               ? glm::vec4(toGlm(f.normalized()), std::cos(glm::radians(l->spotAngle * 0.5f)))
                               : glm::vec4(0, 0, 0, -2);
            ++points;
        }
    }
    const Color a = RenderSettings::of(engine).ambientColor;
    // The engine's default ambient is dim; a scene lit only by it would be dark without a sun.
    ambient_ = glm::max(glm::vec3(a.r, a.g, a.b) * 1.6f, glm::vec3(0.45f));
    sunDirection_ = sunDir;
    sunColor_ = sunColor;
    points_ = points;
    // The shader loops over all four slots whatever their use, so empty ones get a black colour
    // and a range of 1, which adds nothing and does not divide by 0.
    for (int i = 0; i < 4; ++i) {
        pointPosition_[i] = i < points ? pos[i] : glm::vec4(0, 0, 0, 1);
        pointColor_[i] = i < points ? col[i] : glm::vec4(0);
        spot_[i] = i < points ? spot[i] : glm::vec4(0, 0, 0, -2);
    }
}

// Finds or makes the framebuffer for a texture, and makes its storage anew when the size changes.
// The names stay the same on a resize, so an id from textureOf still holds. The returned pointer
// lasts only until targets_ next grows or shrinks, so use it before the next call.
SceneRenderer::Target* SceneRenderer::targetFor(const RenderTexture& texture) {
    const int w = std::clamp(texture.width, 1, 4096), h = std::clamp(texture.height, 1, 4096);
    Target* t = nullptr;
    for (Target& x : targets_)
        if (x.texture == &texture) t = &x;
    if (!t) {
        targets_.push_back({&texture});
        t = &targets_.back();
        glGenFramebuffers(1, &t->framebuffer);
        glGenTextures(1, &t->color);
        glGenRenderbuffers(1, &t->depth);
    }
    if (t->width != w || t->height != h) {
        t->width = w;
        t->height = h;
        glBindTexture(GL_TEXTURE_2D, t->color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, t->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
        // A new picture starts out clear.
        glDisable(GL_SCISSOR_TEST);
        // The scissor test is off because it would limit the clear to some earlier view's
        // rectangle. Cameras that clear nothing or only depth then start from transparent black
        // instead of undefined pixels.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    return t;
}

// Gives 0 for a texture no camera has drawn into. The id is valid until collect drops the target.
GLuint SceneRenderer::textureOf(const RenderTexture* texture) const {
    for (const Target& t : targets_)
        if (t.texture == texture) return t.color;
    return 0;
}

// Draws the prepared instances and their shadows from one view into whichever framebuffer is
// bound. It ends with depth testing, culling and blending off.
void SceneRenderer::drawView(const View& v, int cullingMask, int clearFlags, Color background) {
    const GLint x = static_cast<GLint>(v.x), y = static_cast<GLint>(v.y);
    const auto w = static_cast<GLsizei>(v.width), h = static_cast<GLsizei>(v.height);
    glViewport(x, y, w, h);
    // glClear takes no notice of the viewport but obeys the scissor, so without it a camera with a
    // small rectangle would wipe the whole target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    switch (static_cast<CameraClearFlags>(clearFlags)) {
        case CameraClearFlags::Skybox:
            // The same colour as the haze in both scene shaders, so distant things fade into the
            // background. Change all three together.
            glClearColor(0.62f, 0.70f, 0.78f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(background.r, background.g, background.b, background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Outward faces wind clockwise on screen: the engine's axes are left-handed.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    const Shader& sh = points_ > 0 ? lit_ : flat_;
    glUseProgram(sh.program.id());
    const glm::mat4 vp = v.projection * v.view;
    glUniformMatrix4fv(sh.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(sh.eye, 1, glm::value_ptr(v.eye));
    // Orthographic views stand far off: no haze.
    glUniform2f(sh.fog, v.orthographic ? 1e9f : 40.0f, 120.0f);
    glUniform3fv(sh.sunDirection, 1, glm::value_ptr(sunDirection_));
    glUniform3fv(sh.sunColor, 1, glm::value_ptr(sunColor_));
    glUniform3fv(sh.ambient, 1, glm::value_ptr(ambient_));
    if (points_ > 0) {
        glUniform4fv(sh.pointPosition, 4, glm::value_ptr(pointPosition_[0]));
        glUniform4fv(sh.pointColor, 4, glm::value_ptr(pointColor_[0]));
        glUniform4fv(sh.spot, 4, glm::value_ptr(spot_[0]));
    }
    // The uploads below and in drawShadows go to whatever is bound here; binding a vertex array
    // does not change it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (int s = 0; s < kShapeCount; ++s) {
        const std::vector<Instance>* list = &instances_[s];
        // A mask of -1 takes everything and saves the copy. Otherwise bit n of the mask admits
        // layer n, and layers outside 0 to 31 are dropped, as shifting by them would be undefined.
        // A mask of 5 lets through layers 0 and 2.
        if (cullingMask != -1) {
            culled_.clear();
            for (std::size_t i = 0; i < list->size(); ++i) {
                const int layer = layers_[s][i];
                if (layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1)) culled_.push_back((*list)[i]);
            }
            list = &culled_;
        }
        if (list->empty()) continue;
        // Each upload replaces the buffer's whole storage, so one buffer can serve every shape in
        // turn: draws already issued keep the data they were given.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->size() * sizeof(Instance)), list->data(),
                     GL_STREAM_DRAW);
        // Closed shapes show their outsides only; a plane is seen from both sides.
        if (s != kPlane) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        glBindVertexArray(meshes_[s].vao);
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[s].indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(list->size()));
        // Summed over all views, so an instance seen by two cameras counts twice. Shadows are not
        // counted.
        drawn_ += list->size();
    }
    drawShadows(vp, cullingMask);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

// Draws one whole frame. The four calls at the top depend on each other: collect supplies the
// components and lights, fillInstances the instances, setLights the sun, and gatherCasters needs
// the last two.
void SceneRenderer::draw(Engine& engine, int width, int height) {
    collect(engine);
    fillInstances();
    setLights(engine);
    gatherCasters();
    drawn_ = 0;
    camerasDrawn_ = 0;
    const float sw = static_cast<float>(std::max(width, 1)), sh = static_cast<float>(std::max(height, 1));

    order_.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) order_.push_back(c);
    // Lower depth is drawn first, so higher ones lie on top. The stable sort keeps cameras of
    // equal depth in the order they were gathered, and the picture does not flip between frames.
    std::stable_sort(order_.begin(), order_.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    // The screen starts black where no camera clears it (a clear costs a software renderer a
    // pass over every pixel: skipped when the first camera on the screen clears all of it).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearDepth(1.0);
    const Camera* first = nullptr;
    for (const Camera* c : order_)
        if (!c->targetTexture) {
            first = c;
            break;
        }
    // The first camera saves the extra clear only if it clears colour and its rectangle covers the
    // screen: one with a rectangle of (0, 0, 0.5, 1) would leave the right half untouched.
    const bool firstClearsAll = first &&
                                (first->clearFlags == CameraClearFlags::Skybox || first->clearFlags == CameraClearFlags::SolidColor) &&
                                first->rect.x <= 0 && first->rect.y <= 0 && first->rect.x + first->rect.width >= 1 &&
                                first->rect.y + first->rect.height >= 1;
    // With no screen camera at all nothing is cleared here, because the fallback view at the end
    // clears for itself.
    if (!firstClearsAll && first) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Disabled cameras draw into their pictures once per Render() asked for.
    for (Camera* c : cameras_) {
        if (c->enabled() || !c->targetTexture) continue;
        auto seen = std::find_if(seenRenders_.begin(), seenRenders_.end(), [&](const SeenRender& s) { return s.camera == c; });
        // A camera met for the first time starts at 0, so one that has never been asked to render
        // is not drawn, and one asked before this frame is.
        if (seen == seenRenders_.end()) {
            seenRenders_.push_back({c, 0});
            seen = seenRenders_.end() - 1;
        }
        // Only a difference counts: if the number went from 3 to 5 since the last frame, the
        // picture is drawn once. These cameras are added after the sort, so their depth plays no
        // part.
        if (seen->count == c->renderCount()) continue;
        seen->count = c->renderCount();
        order_.push_back(c);
    }

    // Camera::main as the engine finds it (the first enabled camera on an object tagged
    // "MainCamera"), from the cameras already gathered: the engine's search allocates a list.
    const Camera* mainCamera = nullptr;
    for (const Camera* c : cameras_)
        if (c->enabled() && c->gameObject().CompareTag("MainCamera")) {
            mainCamera = c;
            break;
        }
    bool screenDrawn = false;
    // Kept as the frame's view only if no camera draws to the screen.
    view_ = standIn(engine, sw, sh);
    for (Camera* c : order_) {
        if (const RenderTexture* tex = c->targetTexture) {
            Target* t = targetFor(*tex);
            glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
            // The view is given the target's clamped size, not the one the texture asks for.
            const View v = ViewOf(*c, static_cast<float>(t->width), static_cast<float>(t->height));
            drawView(v, c->cullingMask, static_cast<int>(c->clearFlags), c->backgroundColor);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        } else {
            const View v = ViewOf(*c, sw, sh);
            drawView(v, c->cullingMask, static_cast<int>(c->clearFlags), c->backgroundColor);
            // The first screen camera sets the view and the main camera replaces it whenever its
            // turn comes; others leave it alone. A main camera that draws into a texture is never
            // taken.
            if (c == mainCamera || !screenDrawn) view_ = v;
            screenDrawn = true;
        }
        ++camerasDrawn_;
    }
    if (!screenDrawn) drawView(view_, -1, static_cast<int>(CameraClearFlags::Skybox), Color::black());
    // Puts the full window back as the viewport, since the last camera may have used only part of
    // it.
    glViewport(0, 0, width, height);
}

}  // namespace trovanix::desktop
