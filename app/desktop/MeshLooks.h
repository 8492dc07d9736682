#pragma once
// The scenes name meshes ("worker", "truck", "letter_f", "forklift_body", "driver_12", ...) but carry
// no geometry: each name is built here from a handful of primitives the renderer draws instanced,
// so a model costs a few instances and no mesh data of its own. A part is coloured either by the
// renderer's material (tinted, optionally shaded darker) or with a fixed colour of its own (tyres,
// steel, skin), so a painted forklift keeps black tyres and a driver keeps a face.
//
// A model lives in a unit box: x and z from -0.5 to 0.5, y from -0.5 to 0.5 (centred) or 0 to 1
// (standing on its origin, as people, props and vehicles do), scaled by the renderer's size. The
// forklift's own parts are authored in metres about their object and drawn at size 1.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trovanix::desktop {

enum class Primitive : std::uint8_t {
    Box, Plane, Sphere, Cylinder,  // cylinder: about y, diameter 1, height 1
    Cone,                           // about y, base diameter 1 at y = -0.5, apex at 0.5
    Ring,                           // a flat ring about y: outer diameter 1, inner 0.6, height 1
    HalfRing,                       // the half of Ring on x >= 0
    Wedge,                          // a triangular prism: full height at z = -0.5, none at 0.5
    Count
};

struct ModelPart {
    Primitive shape = Primitive::Box;
    glm::vec3 at{0.0f};
    glm::vec3 size{1.0f};
    glm::quat turn{1, 0, 0, 0};
    // 0: the material's colour times `shade`; else 0xRRGGBB of its own.
    std::uint32_t rgb = 0;
    float shade = 1.0f;
    // Walking: swings about x at height `pivot`, forwards first (+1) or backwards (-1); 0 stays.
    float swing = 0.0f;
    float pivot = 0.0f;
};

struct Model {
    std::vector<ModelPart> parts;
    bool standing = false;  // y from 0 to 1 instead of -0.5 to 0.5
    // A ring on the floor straight below, in the model's colour: where a pointer points.
    bool ringOnFloor = false;
};

// How driver N looks, shared by the driver's model and the garage's face of it.
struct DriverLook {
    enum Hat : std::uint8_t { HardHat, Cap, Beanie, TopHat, Hair };
    std::uint32_t skin, trousers, hatColour, hairColour, beardColour;  // 0xRRGGBB
    Hat hat;
    bool beard, glasses;
    unsigned build;  // 0 slim, 1 average, 2 broad, 3 short
};
DriverLook DriverLookOf(unsigned n);

// The model of a mesh name; null for the primitives themselves and for names without a look. A
// primitive can have a model for one material ("plane" with "delivery_marking" is a painted bay).
const Model* ModelOf(std::string_view mesh, std::string_view material = {});
// Whether a mesh name is drawn as what it is: a primitive or a model of its own.
bool HasMeshLook(std::string_view mesh);

}  // namespace trovanix::desktop
