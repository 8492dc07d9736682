/*
 * Turns a mesh name, and for a primitive its material too, into a list of coloured primitives that
 * serves as its geometry. Small functions write each model part by part through Build and return
 * it by value; table() and numberedModel() build those models once, on first use, and keep them in
 * static storage, so ModelOf can hand out plain pointers that stay valid for the rest of the run.
 * A look-up tries the material's entry for a primitive, or else the fixed names and then the
 * numbered families, and ends in null. DriverLookOf derives a driver's features from the number by
 * arithmetic, so one number gives one person.
 */
#include "MeshLooks.h"

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <charconv>
#include <map>
#include <string>

namespace trovanix::desktop {

namespace {

using P = Primitive;

// A part colour of 0 means the material's own colour, so black here has to stay off zero: 0x141618
// remains black on a painted model, where 0x000000 would come out in the paint.
constexpr std::uint32_t kSteel = 0x3C4146, kDarkSteel = 0x2B2F33, kTyre = 0x1C1C1C, kChrome = 0xB8BEC4,
                        kBlack = 0x141618, kGlass = 0x7FA7BF, kWhite = 0xF2F2EE, kLamp = 0xFFF0B0, kRedLamp = 0xD0302A,
                        kOrange = 0xF27A1A, kGoldTrim = 0xE8C040;

// A model written part by part; angles in degrees.
struct Build {
    Model m;
    explicit Build(bool standing = false) { m.standing = standing; }
    // The size runs along the shape's own axes, before the turn: a cylinder turned 90 about z lies
    // along x but keeps its length in size.y. Each call below turns about one axis at most, so the
    // order in which the three angles combine has no effect yet; a call that mixes axes would
    // depend on it.
    Build& add(P shape, glm::vec3 at, glm::vec3 size, std::uint32_t rgb = 0, float shade = 1, glm::vec3 euler = {}) {
        m.parts.push_back({shape, at, size, glm::quat(glm::radians(euler)), rgb, shade});
        return *this;
    }
    Build& box(glm::vec3 at, glm::vec3 size, std::uint32_t rgb = 0, float shade = 1, glm::vec3 euler = {}) {
        return add(P::Box, at, size, rgb, shade, euler);
    }
    Build& cyl(glm::vec3 at, glm::vec3 size, std::uint32_t rgb = 0, float shade = 1, glm::vec3 euler = {}) {
        return add(P::Cylinder, at, size, rgb, shade, euler);
    }
    Build& ball(glm::vec3 at, glm::vec3 size, std::uint32_t rgb = 0, float shade = 1) {
        return add(P::Sphere, at, size, rgb, shade);
    }
    Build& flat(glm::vec3 at, glm::vec3 size, std::uint32_t rgb = 0, float shade = 1, glm::vec3 euler = {}) {
        return add(P::Plane, at, size, rgb, shade, euler);
    }
    // The last part swings with the walk, forwards (+1) or backwards (-1) first, about `pivot`.
    Build& swing(float way, float pivot) {
        // Acts on the part added last, so it has to follow that part's own call directly; on a
        // model without parts, back() would be undefined.
        m.parts.back().swing = way;
        m.parts.back().pivot = pivot;
        return *this;
    }
};

// ---- People ----------------------------------------------------------------------------------

constexpr std::uint32_t kSkins[] = {0xF1C7A5, 0xE0A882, 0xC68863, 0x9A6442, 0x6E4630, 0xF5D6BE};
constexpr std::uint32_t kTrousers[] = {0x2E3A4E, 0x3A3A3A, 0x4A3A2A, 0x24507A, 0x505A30, 0x1E1E22};
constexpr std::uint32_t kHatColours[] = {0xF2C230, 0xD0453A, 0x2F72C4, 0x2FA55A, 0xF2F2F2, 0x202020, 0xE98A1E};

// A standing figure in a work vest whose legs and arms swing as it walks.
Model worker() {
    Build b(true);
    // A leg and the arm on its side get opposite signs: the leg at -0.2 starts forwards while the
    // arm at -0.52 starts backwards. Pivots sit at the limb's top (0.62 + 0.15 = 0.77 for the
    // arm), and each shoe repeats its leg's sign and pivot, or it would part from the leg in
    // mid-step.
    b.box({-0.2f, 0.26f, 0}, {0.3f, 0.5f, 0.55f}, 0x2E3A4E).swing(1, 0.5f);
    b.box({0.2f, 0.26f, 0}, {0.3f, 0.5f, 0.55f}, 0x2E3A4E).swing(-1, 0.5f);
    b.box({-0.2f, 0.02f, 0.1f}, {0.3f, 0.04f, 0.8f}, kBlack).swing(1, 0.5f);
    b.box({0.2f, 0.02f, 0.1f}, {0.3f, 0.04f, 0.8f}, kBlack).swing(-1, 0.5f);
    b.box({0, 0.66f, 0}, {0.82f, 0.32f, 0.8f});                    // the vest
    b.box({0, 0.66f, 0.41f}, {0.5f, 0.03f, 0.02f}, 0xE8E8E0);       // its reflective band
    b.box({-0.52f, 0.62f, 0}, {0.2f, 0.3f, 0.45f}, 0x3C5A8A).swing(-1, 0.77f);
    b.box({0.52f, 0.62f, 0}, {0.2f, 0.3f, 0.45f}, 0x3C5A8A).swing(1, 0.77f);
    b.ball({0, 0.89f, 0.02f}, {0.45f, 0.14f, 0.65f}, kSkins[1]);
    b.box({-0.09f, 0.9f, 0.33f}, {0.06f, 0.015f, 0.04f}, kBlack);   // eyes
    b.box({0.09f, 0.9f, 0.33f}, {0.06f, 0.015f, 0.04f}, kBlack);
    b.add(P::Sphere, {0, 0.95f, 0.02f}, {0.52f, 0.09f, 0.75f}, 0xF2C230);  // hard hat
    return b.m;
}

}  // namespace

// Each feature is arithmetic on n, so no look is stored. The divisors differ, so neighbouring
// numbers share some features and not others. For n = 10: skin 4, trousers 10 / 2 = 5, hat colour
// 10 / 3 = 3, hat 10 / 4 = 2 (Beanie), a beard as 10 % 3 is 1, glasses as 10 % 7 is 3, and build
// 10 % 4 = 2, broad.
DriverLook DriverLookOf(unsigned n) {
    DriverLook d{};
    d.skin = kSkins[n % std::size(kSkins)];
    d.trousers = kTrousers[(n / 2) % std::size(kTrousers)];
    d.hatColour = kHatColours[(n / 3) % std::size(kHatColours)];
    d.hairColour = n % 2 ? 0x3A2616 : 0xC89A50;
    d.beardColour = n % 2 ? 0x5A3A22 : 0xB0A090;
    // The 5 must equal the number of Hat values, or the cast yields a value without a name or
    // leaves a hat out. Raising it deals other hats to drivers from number 20 up.
    d.hat = static_cast<DriverLook::Hat>((n / 4) % 5);
    d.beard = n % 3 == 1;
    d.glasses = n % 7 == 3;
    d.build = n % 4;
    return d;
}

namespace {

// The seated driver on the forklift, in metres about the hips: body shape, skin, trousers, hat,
// beard and glasses by number, the work clothes by the material.
Model driver(unsigned n) {
    Build b;
    const DriverLook look = DriverLookOf(n);
    // Both tables are indexed by build, which n % 4 keeps within 0 to 3. The broad build widens
    // the torso to 0.44 * 1.18 = 0.52 m; the short one lowers the head's centre to 0.6 * 0.88 +
    // 0.16 = 0.69 m. Leg heights ignore h, so the feet rest at one level for each build.
    const float widths[] = {0.9f, 1.0f, 1.18f, 1.05f};
    const float heights[] = {1.05f, 1.0f, 0.98f, 0.88f};
    const float w = widths[look.build], h = heights[look.build];
    const std::uint32_t skin = look.skin, legs = look.trousers;
    b.box({-0.11f * w, 0.04f, 0.18f}, {0.16f * w, 0.16f, 0.44f}, legs);
    b.box({0.11f * w, 0.04f, 0.18f}, {0.16f * w, 0.16f, 0.44f}, legs);
    b.box({-0.11f * w, -0.24f, 0.4f}, {0.14f, 0.5f, 0.14f}, legs);
    b.box({0.11f * w, -0.24f, 0.4f}, {0.14f, 0.5f, 0.14f}, legs);
    b.box({-0.11f * w, -0.5f, 0.46f}, {0.14f, 0.08f, 0.26f}, kBlack);
    b.box({0.11f * w, -0.5f, 0.46f}, {0.14f, 0.08f, 0.26f}, kBlack);
    b.box({0, 0.32f * h, 0}, {0.44f * w, 0.5f * h, 0.26f * w});   // torso in the work clothes
    b.box({-0.22f * w, 0.46f * h, 0.22f}, {0.1f, 0.1f, 0.46f}, 0, 0.85f);
    b.box({0.22f * w, 0.46f * h, 0.22f}, {0.1f, 0.1f, 0.46f}, 0, 0.85f);
    b.ball({-0.16f, 0.42f, 0.45f}, {0.09f, 0.09f, 0.09f}, skin);
    b.ball({0.16f, 0.42f, 0.45f}, {0.09f, 0.09f, 0.09f}, skin);
    const float head = 0.6f * h + 0.16f;
    b.cyl({0, 0.6f * h, 0.02f}, {0.1f, 0.08f, 0.1f}, skin);
    b.ball({0, head, 0.04f}, {0.26f, 0.28f, 0.26f}, skin);
    b.box({-0.05f, head + 0.03f, 0.165f}, {0.04f, 0.04f, 0.02f}, kBlack);
    b.box({0.05f, head + 0.03f, 0.165f}, {0.04f, 0.04f, 0.02f}, kBlack);
    b.box({0, head - 0.06f, 0.16f}, {0.07f, 0.015f, 0.02f}, 0x8A3A30);  // mouth
    if (look.beard) b.box({0, head - 0.08f, 0.13f}, {0.2f, 0.09f, 0.08f}, look.beardColour);
    if (look.glasses) b.box({0, head + 0.03f, 0.17f}, {0.2f, 0.05f, 0.02f}, 0x202020);
    const std::uint32_t hat = look.hatColour;
    // The hard hat is a fixed yellow, the top hat shows the picked colour just on its band, and
    // hair has a colour of its own, so hatColour fills the cap and the beanie.
    switch (look.hat) {
        case DriverLook::HardHat: b.add(P::Sphere, {0, head + 0.07f, 0.04f}, {0.3f, 0.2f, 0.3f}, 0xF2C230); break;
        case DriverLook::Cap:  // peak to the back
            b.cyl({0, head + 0.1f, 0.04f}, {0.27f, 0.08f, 0.27f}, hat);
            b.box({0, head + 0.07f, -0.14f}, {0.2f, 0.02f, 0.14f}, hat, 0.8f);
            break;
        case DriverLook::Beanie: b.add(P::Sphere, {0, head + 0.08f, 0.03f}, {0.28f, 0.2f, 0.28f}, hat); break;
        case DriverLook::TopHat:
            b.cyl({0, head + 0.11f, 0.04f}, {0.34f, 0.02f, 0.34f}, 0x202020);
            b.cyl({0, head + 0.22f, 0.04f}, {0.22f, 0.22f, 0.22f}, 0x202020);
            b.cyl({0, head + 0.14f, 0.04f}, {0.225f, 0.04f, 0.225f}, hat);
            break;
        case DriverLook::Hair: b.add(P::Sphere, {0, head + 0.05f, 0.0f}, {0.27f, 0.2f, 0.27f}, look.hairColour); break;
    }
    return b.m;
}

// ---- The forklift, in metres about its objects -------------------------------------------------

// The body about the forklift's origin: frame, counterweight, hood, seat, dashboard and the
// overhead guard (slatted, so the driver shows from above). Painted parts take the paint.
Model forkliftBody() {
    Build b;
    // Parts given no colour take the paint, and shade sets them apart: the counterweight at 0.78
    // is darker than the frame, the hood at 1.08 lighter. z grows towards the forks, so the rear
    // lamps sit at -1.41.
    b.box({0, 0.62f, -0.3f}, {1.14f, 0.62f, 1.9f});                       // frame
    b.box({0, 0.34f, -0.3f}, {0.7f, 0.12f, 1.6f}, kDarkSteel);            // underside
    b.box({0, 0.82f, -1.17f}, {1.2f, 0.98f, 0.46f}, 0, 0.78f);            // counterweight
    b.cyl({0, 0.82f, -1.36f}, {0.5f, 1.18f, 0.3f}, 0, 0.7f, {0, 0, 90});  // its rounded back
    b.box({0, 1.0f, -0.72f}, {1.02f, 0.2f, 0.74f}, 0, 1.08f);             // hood over the engine
    for (float x : {-0.5f, 0.5f}) b.box({x, 0.66f, 0.55f}, {0.24f, 0.06f, 0.72f}, 0, 0.9f);  // fenders
    b.box({0, 0.95f, 0.22f}, {0.98f, 0.04f, 0.7f}, kBlack);               // floor plate
    b.box({0, 1.04f, -0.4f}, {0.5f, 0.12f, 0.46f}, kBlack);               // seat
    b.box({0, 1.32f, -0.63f}, {0.5f, 0.5f, 0.1f}, kBlack, 1, {-8, 0, 0});
    b.box({0, 1.12f, 0.42f}, {0.6f, 0.34f, 0.2f}, kDarkSteel);            // dashboard
    b.cyl({0, 1.33f, 0.3f}, {0.06f, 0.3f, 0.06f}, kBlack, 1, {-30, 0, 0});
    b.add(P::Ring, {0, 1.45f, 0.15f}, {0.38f, 0.04f, 0.38f}, kBlack, 1, {-55, 0, 0});  // steering wheel
    b.cyl({0.38f, 1.3f, 0.38f}, {0.03f, 0.35f, 0.03f}, kBlack);           // the fork lever
    b.ball({0.38f, 1.48f, 0.38f}, {0.07f, 0.07f, 0.07f}, kRedLamp);
    // Overhead guard: four posts, two rails and slats.
    for (float x : {-0.52f, 0.52f}) {
        b.box({x, 1.62f, 0.3f}, {0.07f, 1.3f, 0.07f}, kDarkSteel, 1, {-6, 0, 0});
        b.box({x, 1.66f, -0.98f}, {0.07f, 1.2f, 0.07f}, kDarkSteel);
        b.box({x, 2.27f, -0.34f}, {0.07f, 0.07f, 1.34f}, kDarkSteel);
        b.box({x, 2.12f, 0.36f}, {0.1f, 0.09f, 0.06f}, kLamp);             // work lights
    }
    for (float z : {-0.95f, -0.6f, -0.25f, 0.1f, 0.3f}) b.box({0, 2.28f, z}, {1.1f, 0.04f, 0.07f}, kDarkSteel);
    for (float x : {-0.42f, 0.42f}) b.box({x, 1.02f, -1.41f}, {0.14f, 0.08f, 0.02f}, kRedLamp);  // rear lamps
    b.box({0, 0.7f, -1.41f}, {0.7f, 0.06f, 0.02f}, kBlack);                // the maker's stripe
    return b.m;
}

// The outer mast, about its middle, tilting with the forks: two rails, cross members, the lift
// cylinder and the chain.
Model forkliftMast() {
    Build b;
    for (float x : {-0.4f, 0.4f}) b.box({x, 0, 0}, {0.1f, 2.3f, 0.13f}, kSteel);
    for (float y : {-1.05f, 0.2f, 1.1f}) b.box({0, y, -0.02f}, {0.9f, 0.08f, 0.08f}, kSteel, 0.9f);
    b.cyl({0, -0.1f, -0.08f}, {0.11f, 1.9f, 0.11f}, kChrome);
    for (float x : {-0.14f, 0.14f}) b.box({x, 0.1f, 0.0f}, {0.03f, 2.1f, 0.03f}, 0x60666C);
    return b.m;
}

// The carriage about the forks' origin: the inner mast that rises with it, the carriage plates,
// the load backrest and the two forks.
Model forkliftCarriage() {
    Build b;
    for (float x : {-0.31f, 0.31f}) b.box({x, 1.1f, 0.99f}, {0.08f, 2.1f, 0.09f}, kSteel, 1.1f);
    b.box({0, 2.12f, 0.99f}, {0.7f, 0.07f, 0.08f}, kSteel, 1.1f);
    b.box({0, 0.16f, 1.06f}, {1.0f, 0.12f, 0.07f}, kDarkSteel);
    b.box({0, 0.52f, 1.06f}, {1.0f, 0.12f, 0.07f}, kDarkSteel);
    for (float x : {-0.45f, -0.27f, -0.09f, 0.09f, 0.27f, 0.45f}) b.box({x, 0.9f, 1.08f}, {0.04f, 0.7f, 0.04f}, kDarkSteel);
    b.box({0, 1.25f, 1.08f}, {1.0f, 0.05f, 0.05f}, kDarkSteel);
    for (float x : {-0.3f, 0.3f}) {
        b.box({x, 0.035f, 1.64f}, {0.12f, 0.05f, 1.1f}, 0x2A2D30);
        b.box({x, 0.3f, 1.11f}, {0.12f, 0.56f, 0.05f}, 0x2A2D30);
        b.box({x, 0.02f, 2.18f}, {0.12f, 0.02f, 0.04f}, 0x2A2D30);  // the thin tip
    }
    return b.m;
}

// Exhausts by number, about the pipe's foot behind the cab.
Model exhaust(unsigned n) {
    Build b;
    switch (n % 4) {
        case 0:  // a tall chrome stack with a cap
            b.cyl({0, 0.35f, 0}, {0.09f, 0.7f, 0.09f}, kChrome);
            b.cyl({0, 0.72f, 0}, {0.12f, 0.06f, 0.12f}, kBlack);
            break;
        case 1:  // a black pipe bending backwards
            b.cyl({0, 0.25f, 0}, {0.1f, 0.5f, 0.1f}, kBlack);
            b.cyl({0, 0.5f, -0.08f}, {0.1f, 0.2f, 0.1f}, kBlack, 1, {90, 0, 0});
            break;
        case 2:  // twin stacks
            for (float x : {-0.08f, 0.08f}) b.cyl({x, 0.3f, 0}, {0.07f, 0.6f, 0.07f}, kChrome);
            b.box({0, 0.1f, 0}, {0.26f, 0.06f, 0.08f}, kSteel);
            break;
        default:  // a short stub with a rain flap
            b.cyl({0, 0.12f, 0}, {0.1f, 0.24f, 0.1f}, kSteel);
            b.box({0, 0.25f, 0.02f}, {0.13f, 0.02f, 0.13f}, kBlack, 1, {-25, 0, 0});
            break;
    }
    return b.m;
}

// The sixteen extras, four per slot: roof (0..3), side (4..7), back (8..11), mast top (12..15).
// Painted parts take the forklift's paint, the rest keep their own colours.
Model extra(unsigned n) {
    Build b;
    // Parts in 2, 3, 5, 8 and 15 have colour 0 and so take the paint; the other extras ignore it.
    // The default case draws number 15 and would draw the same for a higher number.
    switch (n) {
        case 0: b.cyl({0, 0.04f, 0}, {0.16f, 0.08f, 0.16f}, kBlack).ball({0, 0.12f, 0}, {0.14f, 0.16f, 0.14f}, kOrange); break;
        case 1: b.box({0, 0.05f, 0}, {0.9f, 0.1f, 0.16f}, kBlack);
            b.box({-0.3f, 0.07f, 0.05f}, {0.25f, 0.08f, 0.08f}, kRedLamp).box({0.3f, 0.07f, 0.05f}, {0.25f, 0.08f, 0.08f}, 0x2F72C4);
            break;
        case 2: b.box({0, 0.15f, 0}, {0.7f, 0.28f, 0.06f}).box({0, 0.15f, 0.035f}, {0.6f, 0.18f, 0.01f}, kWhite); break;
        case 3: b.cyl({0.4f, 0.45f, -0.5f}, {0.02f, 0.9f, 0.02f}, kBlack).box({0.5f, 0.8f, -0.5f}, {0.2f, 0.14f, 0.01f}, 0, 1, {0, 90, 0}); break;
        case 4: b.cyl({0, 0, 0}, {0.12f, 0.34f, 0.12f}, kRedLamp).box({0, 0.2f, 0}, {0.05f, 0.06f, 0.05f}, kBlack); break;
        case 5: b.box({0, 0, 0}, {0.14f, 0.2f, 0.4f}).box({0, 0.12f, 0}, {0.04f, 0.03f, 0.2f}, kBlack); break;
        case 6: b.cyl({0.05f, 0.3f, 0.5f}, {0.02f, 0.3f, 0.02f}, kBlack).box({0.08f, 0.5f, 0.5f}, {0.03f, 0.14f, 0.2f}, kGlass); break;
        case 7: b.add(P::Ring, {0.05f, 0, 0}, {0.5f, 0.14f, 0.5f}, kTyre, 1, {0, 0, 90}); break;
        case 8: b.box({0, 0.35f, 0}, {1.2f, 0.04f, 0.22f}).box({-0.45f, 0.18f, 0}, {0.04f, 0.32f, 0.08f}, kBlack)
                    .box({0.45f, 0.18f, 0}, {0.04f, 0.32f, 0.08f}, kBlack);
            break;
        case 9: b.box({0, -0.4f, -0.02f}, {0.4f, 0.12f, 0.02f}, kWhite).box({0, -0.4f, -0.03f}, {0.3f, 0.03f, 0.01f}, kBlack); break;
        case 10: b.box({0, -0.75f, -0.08f}, {0.1f, 0.08f, 0.16f}, kSteel).add(P::Ring, {0, -0.75f, -0.2f}, {0.14f, 0.04f, 0.14f}, kSteel); break;
        case 11: for (float x : {-0.3f, -0.1f, 0.1f, 0.3f}) b.box({x, 0.9f, 0}, {0.12f, 0.08f, 0.06f}, kOrange); break;
        case 12: for (float x : {-0.3f, 0.3f}) b.box({x, 0.05f, 0.05f}, {0.16f, 0.12f, 0.08f}, kLamp); break;
        case 13: for (float x : {-0.12f, 0.12f}) b.add(P::Cone, {x, 0.05f, 0.08f}, {0.08f, 0.2f, 0.08f}, kGoldTrim, 1, {90, 0, 0}); break;
        case 14: b.ball({0, 0.1f, 0}, {0.16f, 0.14f, 0.2f}, 0xF2D21A).ball({0, 0.2f, 0.06f}, {0.1f, 0.1f, 0.1f}, 0xF2D21A)
                     .box({0, 0.19f, 0.12f}, {0.05f, 0.02f, 0.06f}, kOrange);
            break;
        default: for (float x : {-0.4f, 0.4f}) {
                b.cyl({x, 0.25f, 0}, {0.02f, 0.5f, 0.02f}, kBlack);
                b.box({x + (x < 0 ? 0.1f : -0.1f), 0.42f, 0}, {0.2f, 0.14f, 0.01f});
            }
            break;
    }
    return b.m;
}

// A flat arrow pointing along +z, floating over the forklift towards the next point.
Model directionArrow() {
    Build b;
    b.box({0, 0, -0.2f}, {0.28f, 0.1f, 0.7f});
    b.add(P::Wedge, {0, 0, 0.35f}, {0.75f, 0.1f, 0.5f});
    b.box({0, -0.06f, -0.2f}, {0.2f, 0.02f, 0.6f}, 0, 0.6f);
    return b.m;
}

// ---- Letters: in the x-y plane, facing -z and +z ----------------------------------------------

Model letter(char c) {
    Build b;
    const float t = 1.0f;  // the letter's full depth
    switch (c) {
        case 'f':
            b.box({-0.3f, 0, 0}, {0.22f, 1, t}).box({0.06f, 0.39f, 0}, {0.6f, 0.22f, t}).box({0, 0.0f, 0}, {0.45f, 0.2f, t});
            break;
        // The ring lies flat about y, so 90 degrees about x stands it up; its z size of 1.0
        // becomes the letter's height and t its depth.
        case 'o': b.add(P::Ring, {0, 0, 0}, {0.85f, t, 1.0f}, 0, 1, {90, 0, 0}); break;
        case 'r':
            b.box({-0.3f, 0, 0}, {0.22f, 1, t});
            b.box({-0.1f, 0.4f, 0}, {0.3f, 0.2f, t}).box({-0.1f, 0.0f, 0}, {0.3f, 0.2f, t});
            // The bowl closes against the two bars: a half ring of radius 0.3 about y 0.2 spans
            // -0.1 to 0.5, the lower edge of one bar and the upper edge of the other, and starts
            // at x 0.05, where both bars end.
            b.add(P::HalfRing, {0.05f, 0.2f, 0}, {0.6f, t, 0.6f}, 0, 1, {90, 0, 0});
            b.box({0.15f, -0.27f, 0}, {0.22f, 0.58f, t}, 0, 1, {0, 0, 32});
            break;
        default:  // k
            b.box({-0.3f, 0, 0}, {0.22f, 1, t});
            b.box({0.08f, 0.24f, 0}, {0.22f, 0.62f, t}, 0, 1, {0, 0, -42});
            b.box({0.08f, -0.24f, 0}, {0.22f, 0.62f, t}, 0, 1, {0, 0, 42});
            break;
    }
    return b.m;
}

// ---- Props, hazards and vehicles ---------------------------------------------------------------

Model truck() {
    Build b(true);
    b.box({0, 0.17f, 0}, {0.9f, 0.07f, 0.98f}, kDarkSteel);          // chassis
    b.box({0, 0.6f, -0.12f}, {1.0f, 0.8f, 0.74f});                    // cargo box
    b.box({0.501f, 0.42f, -0.12f}, {0.005f, 0.06f, 0.7f}, kRedLamp);  // side stripes
    b.box({-0.501f, 0.42f, -0.12f}, {0.005f, 0.06f, 0.7f}, kRedLamp);
    b.box({0, 0.46f, 0.38f}, {0.96f, 0.52f, 0.2f}, 0x2F5FA8);         // cab
    b.box({0, 0.58f, 0.481f}, {0.8f, 0.18f, 0.01f}, kGlass);          // windscreen
    for (float x : {-0.4f, 0.4f}) b.box({x, 0.3f, 0.485f}, {0.12f, 0.04f, 0.01f}, kLamp);
    b.box({0, 0.18f, 0.49f}, {0.98f, 0.06f, 0.03f}, kBlack);          // bumper
    b.box({0, 0.22f, -0.495f}, {0.98f, 0.04f, 0.02f}, kBlack);
    return b.m;
}

Model wheelOnAxle() {  // a truck's wheel: the axle along x
    Build b;
    // Turning about z lays the axle along x. The hub is 1.05 long and the spoke 1.08 against the
    // tyre's 1, so each stands proud of the one before and shows on both sides.
    b.cyl({0, 0, 0}, {1, 1, 1}, kTyre, 1, {0, 0, 90});
    b.cyl({0, 0, 0}, {0.55f, 1.05f, 0.55f}, kChrome, 1, {0, 0, 90});
    b.box({0, 0, 0}, {1.08f, 0.1f, 0.5f}, kSteel);  // a spoke, so the turning shows
    return b.m;
}

Model trafficCone() {
    Build b(true);
    b.box({0, 0.03f, 0}, {1.2f, 0.06f, 1.2f}, kBlack);
    b.add(P::Cone, {0, 0.52f, 0}, {0.9f, 0.95f, 0.9f});
    // At the band's lower edge, y 0.49, the cone is 0.9 * (1 - 0.445 / 0.95) = 0.48 across, so a
    // band of 0.52 stays outside it over its full height.
    b.cyl({0, 0.55f, 0}, {0.52f, 0.12f, 0.52f}, kWhite);
    return b.m;
}

Model nutcracker() {
    Build b(true);
    for (float x : {-0.18f, 0.18f}) {
        b.box({x, 0.08f, 0.05f}, {0.3f, 0.16f, 0.5f}, kBlack);
        b.box({x, 0.28f, 0}, {0.28f, 0.26f, 0.36f}, kWhite);
    }
    b.box({0, 0.55f, 0}, {0.78f, 0.3f, 0.6f});                          // red jacket
    b.box({0, 0.42f, 0}, {0.8f, 0.04f, 0.62f}, kBlack);                 // belt
    for (float y : {0.5f, 0.58f, 0.66f}) b.ball({0, y, 0.31f}, {0.08f, 0.03f, 0.08f}, kGoldTrim);
    for (float x : {-0.5f, 0.5f}) b.box({x, 0.56f, 0}, {0.2f, 0.28f, 0.3f}, 0, 0.85f);
    b.ball({0, 0.78f, 0}, {0.56f, 0.16f, 0.56f}, kSkins[0]);
    b.box({0, 0.73f, 0.26f}, {0.44f, 0.06f, 0.1f}, kWhite);              // beard
    for (float x : {-0.1f, 0.1f}) b.box({x, 0.8f, 0.28f}, {0.07f, 0.02f, 0.02f}, kBlack);
    b.cyl({0, 0.92f, 0}, {0.58f, 0.18f, 0.58f}, kBlack);                // tall hat
    b.cyl({0, 0.86f, 0}, {0.6f, 0.03f, 0.6f}, kGoldTrim);
    return b.m;
}

Model bowlingPin() {
    Build b(true);
    b.ball({0, 0.3f, 0}, {0.95f, 0.42f, 0.95f});
    b.cyl({0, 0.1f, 0}, {0.7f, 0.2f, 0.7f});
    b.cyl({0, 0.62f, 0}, {0.42f, 0.2f, 0.42f});
    b.cyl({0, 0.66f, 0}, {0.44f, 0.04f, 0.44f}, kRedLamp);
    b.cyl({0, 0.72f, 0}, {0.44f, 0.04f, 0.44f}, kRedLamp);
    b.ball({0, 0.86f, 0}, {0.55f, 0.26f, 0.55f});
    return b.m;
}

Model rollers() {
    Build b(true);
    for (float x : {-0.47f, 0.47f}) b.box({x, 0.5f, 0}, {0.06f, 1.0f, 1.0f}, kSteel);
    for (float z : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f}) b.cyl({0, 0.8f, z}, {0.16f, 0.9f, 0.32f}, 0, 1, {0, 0, 90});
    return b.m;
}

Model doorWing() {
    Build b;
    b.box({0, 0, 0}, {1, 1, 0.98f});
    // x runs through the door's thickness. Grooves, window and strip are wider than the panel in
    // x, so each shows on both faces.
    for (float y : {-0.35f, -0.15f, 0.05f}) b.box({0, y, 0}, {1.2f, 0.02f, 0.96f}, 0, 0.8f);
    b.box({0, 0.3f, 0}, {1.1f, 0.12f, 0.6f}, kGlass);
    b.box({0, -0.48f, 0}, {1.1f, 0.04f, 0.98f}, 0xE0B020);  // the yellow kick strip
    return b.m;
}

Model arrowDown() {
    Build b;
    b.m.ringOnFloor = true;
    // Turned by 180, the cone has its apex down at y -0.5, and its base at 0.1 overlaps the shaft,
    // which starts at 0.05.
    b.add(P::Cone, {0, -0.2f, 0}, {1.0f, 0.6f, 1.0f}, 0, 1, {180, 0, 0});
    b.cyl({0, 0.3f, 0}, {0.42f, 0.5f, 0.42f});
    return b.m;
}

// ---- Markings and goals (planes and discs) -----------------------------------------------------

// A delivery bay: a painted outline, a pale fill and a chevron pointing in.
Model deliveryBay() {
    Build b;
    b.flat({0, 0, 0}, {1, 1, 1}, 0, 0.55f);
    for (float s : {-0.47f, 0.47f}) {
        // The layers lie at 0, 0.002 and 0.003 because planes at one height would flicker through
        // each other. The outline's strips do share a height where they cross at the corners, but
        // there both have the same colour.
        b.flat({s, 0.002f, 0}, {0.06f, 1, 1}, 0, 1.25f);
        b.flat({0, 0.002f, s}, {1, 1, 0.06f}, 0, 1.25f);
    }
    // Turned by 45, the left strip runs towards +x and +z, its mirror image towards -x and +z.
    // Half a length of 0.225 gives 0.16 along each axis, so the strips meet near the middle at z
    // 0.16 and the chevron points along +z.
    b.flat({-0.12f, 0.003f, 0}, {0.1f, 1, 0.45f}, kWhite, 1, {0, 45, 0});
    b.flat({0.12f, 0.003f, 0}, {0.1f, 1, 0.45f}, kWhite, 1, {0, -45, 0});
    return b.m;
}

// The finish: a chequered floor and a gate with a banner that shows from across the level.
Model finishZone() {
    Build b;
    // Four tiles of 0.25 by six of 0.1667 fill the unit square, the centres starting half a tile
    // in from the edge. Where i + j is even the tile takes the material at 0.8; the odd ones are
    // white, so tiles sharing an edge differ.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 6; ++j)
            b.flat({-0.375f + 0.25f * static_cast<float>(i), 0, -0.4167f + 0.1667f * static_cast<float>(j)}, {0.25f, 1, 0.1667f},
                   (i + j) % 2 ? kWhite : 0, (i + j) % 2 ? 1.0f : 0.8f);
    for (float x : {-0.5f, 0.5f}) b.cyl({x, 1.6f, 0.5f}, {0.04f, 3.2f, 0.025f}, kWhite);
    b.box({0, 3.0f, 0.5f}, {1.0f, 0.45f, 0.01f});
    for (int i = 0; i < 8; ++i)
        b.box({-0.4375f + 0.125f * static_cast<float>(i), 3.0f + (i % 2 ? 0.1f : -0.1f), 0.5f}, {0.125f, 0.2f, 0.014f}, kWhite);
    return b.m;
}

// A course checkpoint: the disc, a raised rim and a tall post with a flag to steer for.
Model checkpoint(bool active) {
    Build b;
    // Heights count in thicknesses of the disc, which is why the post is 60 tall: on a disc 0.05
    // thick it rises 3. The rim, 1.5 high about y 1, reaches 1.75, above the disc's top at 0.5.
    b.cyl({0, 0, 0}, {1, 1, 1});
    b.add(P::Ring, {0, 1.0f, 0}, {1.0f, 1.5f, 1.0f}, kWhite);
    if (active) {
        b.cyl({0.5f, 30.0f, 0}, {0.03f, 60.0f, 0.03f}, kWhite);
        b.box({0.58f, 54.0f, 0}, {0.16f, 10.0f, 0.01f});
    }
    return b.m;
}

// The safety poster: a black frame round a white sheet with a warning sign on it (upright: the
// plane's size is width and height).
Model poster() {
    Build b;
    // The layers grow deeper in z, 0.04 for the frame, 0.05 for the sheet and 0.07 for the mark,
    // so each shows in front of the last on both sides. The frame's black has to come from the
    // material, as its colour is 0.
    b.box({0, 0, 0}, {1.1f, 1.1f, 0.04f});
    b.box({0, 0, 0}, {0.95f, 0.95f, 0.05f}, kWhite);
    b.add(P::Wedge, {0, 0.0f, 0}, {0.7f, 0.06f, 0.62f}, 0xF2C230, 1, {-90, 0, 0});
    b.box({0, 0.02f, 0}, {0.07f, 0.28f, 0.07f}, kBlack);
    b.box({0, -0.2f, 0}, {0.07f, 0.07f, 0.07f}, kBlack);
    return b.m;
}

// A "name N" family member's number, if the rest is all digits.
bool numbered(std::string_view name, std::string_view prefix, unsigned& n) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = name.substr(prefix.size());
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // from_chars stops at the first non-digit, so "driver_12x" ends early and fails; a sign, an
    // overflow or a number above 999 fails too. n may already be written by then, so it counts
    // only after a true result.
    return ec == std::errc() && end == digits.data() + digits.size() && n < 1000;
}

using Table = std::map<std::string, Model, std::less<>>;

const Table& table() {
    // Filled once, on the first call, and then left alone, since ModelOf hands out pointers into
    // the map. Keys with a colon pair a primitive with a material and must match the form ModelOf
    // composes. std::less<> lets find() take a string_view without building a string.
    static const Table t = [] {
        Table m;
        m["worker"] = worker();
        m["truck"] = truck();
        m["truck_wheel"] = wheelOnAxle();
        m["traffic_cone"] = trafficCone();
        m["nutcracker"] = nutcracker();
        m["bowling_pin"] = bowlingPin();
        m["rollers"] = rollers();
        m["door_wing"] = doorWing();
        m["arrow_down"] = arrowDown();
        m["direction_arrow"] = directionArrow();
        m["forklift_body"] = forkliftBody();
        m["forklift_mast"] = forkliftMast();
        m["forklift_carriage"] = forkliftCarriage();
        for (char c : {'f', 'o', 'r', 'k'}) m[std::string("letter_") + c] = letter(c);
        m["plane:delivery_marking"] = deliveryBay();
        m["plane:finish_zone"] = finishZone();
        m["plane:poster_frame"] = poster();
        m["cylinder:checkpoint_active"] = checkpoint(true);
        m["cylinder:checkpoint_collected"] = checkpoint(false);
        return m;
    }();
    return t;
}

const Model* numberedModel(std::string_view mesh) {
    // The first call builds 50 + 4 + 16 = 70 models, whichever name it was made for; later calls
    // return pointers into these arrays.
    static const std::array<Model, 50> drivers = [] {
        std::array<Model, 50> a;
        for (unsigned i = 0; i < a.size(); ++i) a[i] = driver(i);
        return a;
    }();
    static const std::array<Model, 4> exhausts = {exhaust(0), exhaust(1), exhaust(2), exhaust(3)};
    static const std::array<Model, 16> extras = [] {
        std::array<Model, 16> a;
        for (unsigned i = 0; i < a.size(); ++i) a[i] = extra(i);
        return a;
    }();
    unsigned n = 0;
    // Driver numbers wrap, so driver_62 shows driver 12; exhausts and extras past their range give
    // null instead, so exhaust_4 has no model.
    if (numbered(mesh, "driver_", n)) return &drivers[n % drivers.size()];
    if (numbered(mesh, "exhaust_", n) && n < exhausts.size()) return &exhausts[n];
    if (numbered(mesh, "extra_", n) && n < extras.size()) return &extras[n];
    return nullptr;
}

bool isPrimitive(std::string_view mesh) {
    // These are the shapes a scene can name directly. Cone, Ring, HalfRing and Wedge serve as
    // parts of models and are not accepted as mesh names.
    return mesh == "box" || mesh == "plane" || mesh == "sphere" || mesh == "cylinder";
}

}  // namespace

const Model* ModelOf(std::string_view mesh, std::string_view material) {
    const Table& t = table();
    // A material matters to primitives alone: "plane" with "finish_zone" looks up
    // "plane:finish_zone", and a material that has no entry returns null, leaving the plain shape.
    // "worker" skips this block, so its material picks no other model. A primitive without a
    // material falls through and ends in null as well, since no entry bears its bare name.
    if (!material.empty() && isPrimitive(mesh)) {
        std::string key;
        key.reserve(mesh.size() + 1 + material.size());
        key.append(mesh).append(":").append(material);
        if (const auto it = t.find(key); it != t.end()) return &it->second;
        return nullptr;
    }
    if (const auto it = t.find(mesh); it != t.end()) return &it->second;
    return numberedModel(mesh);
}

// ModelOf gives null for a bare primitive, which is still drawable, so primitives need a test of
// their own.
bool HasMeshLook(std::string_view mesh) { return isPrimitive(mesh) || ModelOf(mesh) != nullptr; }

}  // namespace trovanix::desktop
