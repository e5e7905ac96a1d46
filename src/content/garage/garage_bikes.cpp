/*
 * Models the garage's display bikes from simple shapes. One row of kLooks holds a bike's colours,
 * sizes and choice of parts; buildMesh reads the row and places the parts from a few derived
 * points, such as the axles and the steering head, so a single routine draws the different
 * silhouettes. The registered templates call buildGarageBike, which puts that mesh on a tagged
 * object, and garageBikeColor reads the same table for the menu's tiles. A bike index goes
 * straight into the table, so it must lie within 0 .. kGarageBikeCount - 1.
 */
#include "content/garage/garage_bikes.h"

#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"

namespace ot::content {
namespace {

// Bodywork around the steering head; each value selects its own group of parts in buildMesh, and
// None adds nothing.
enum class Fairing { None, Half, Full, Tourer };
// Low and High run one pipe on the +x side, Twin mirrors a pipe onto both sides, and Under passes
// below the engine block and ends in a box.
enum class Exhaust { Low, High, Twin, Under };

// What makes one display bike differ from another.
struct Look {
    uint32_t paint;     // main colour, sRGB
    uint32_t accent;    // stripes and trim
    uint32_t frame;     // frame and swingarm
    uint32_t rim;       // wheel rims
    float wheelRadius;  // metres
    float frontTyre;    // tyre widths
    float rearTyre;
    float wheelbase;   // axle to axle
    float seatHeight;  // top of the seat
    float barHeight;   // handlebar above the seat
    float barWidth;    // half width
    Fairing fairing;
    Exhaust exhaust;
    bool roundLight;  // round headlight (else a slim one in the fairing)
    bool panniers;
};

// The row number is the bike index, and the fields are filled by position, so a field added to
// Look in the middle shifts the values after it in each row. The size comes from kGarageBikeCount:
// a surplus row does not compile, but a missing one would leave a zeroed bike with wheels of
// radius 0.
const Look kLooks[kGarageBikeCount] = {
    // Tinker 150: a light commuter.
    {0xD64541, 0xE8E8E8, 0x2B2B2B, 0x9AA0A6, 0.31f, 0.09f, 0.10f, 1.30f, 0.80f, 0.30f, 0.34f,
     Fairing::None, Exhaust::Low, true, false},
    // Roadwren 250: a small sport bike with a half fairing.
    {0x2E86DE, 0xF2F2F2, 0x333333, 0x2B2B2B, 0.31f, 0.10f, 0.13f, 1.34f, 0.82f, 0.20f, 0.30f,
     Fairing::Half, Exhaust::Low, false, false},
    // Gale Streak: a tall supermoto.
    {0xF5B041, 0x1E1E1E, 0x1E1E1E, 0x1E1E1E, 0.33f, 0.09f, 0.12f, 1.42f, 0.92f, 0.26f, 0.38f,
     Fairing::None, Exhaust::High, true, false},
    // Copperline 400: a café racer with clip-ons.
    {0x16A085, 0xC9A227, 0x222222, 0xC9A227, 0.33f, 0.10f, 0.13f, 1.38f, 0.80f, 0.10f, 0.27f,
     Fairing::None, Exhaust::Twin, true, false},
    // Slatehawk 600: a street four.
    {0x4A5A6A, 0xE74C3C, 0x151515, 0x2B2B2B, 0.32f, 0.12f, 0.17f, 1.40f, 0.83f, 0.22f, 0.34f,
     Fairing::Half, Exhaust::Under, false, false},
    // Ember Twin 750: a low cruiser with a fat rear tyre.
    {0xE67E22, 0xD0D0D0, 0x1A1A1A, 0xB8BDC2, 0.34f, 0.12f, 0.20f, 1.55f, 0.70f, 0.34f, 0.42f,
     Fairing::None, Exhaust::Twin, true, false},
    // Glasswing 900: a tourer with a screen and panniers.
    {0xC9D3DC, 0x2C6FA8, 0x2A2A2A, 0x6F7780, 0.33f, 0.12f, 0.17f, 1.50f, 0.86f, 0.24f, 0.36f,
     Fairing::Tourer, Exhaust::Low, false, true},
    // Stormcrown 1000: a superbike.
    {0x7D3C98, 0xF4D03F, 0x111111, 0xF4D03F, 0.32f, 0.12f, 0.19f, 1.42f, 0.85f, 0.08f, 0.28f,
     Fairing::Full, Exhaust::Under, false, false},
};

// Colours shared by the bikes, written 0xRRGGBB like those of the table.
constexpr uint32_t kTyre = 0x1B1B1B;
constexpr uint32_t kShowroomChrome = 0xC9CDD2;
constexpr uint32_t kSeat = 0x202020;
constexpr uint32_t kEngine = 0x3B3E44;
constexpr uint32_t kLamp = 0xFFF3C4;
constexpr uint32_t kGlass = 0x36454F;

// Three cylinders on one axle: tyre, rim and hub. Each smaller one is wider than the tyre, the rim
// by 0.012 and the hub by 0.05, so it stands out at the sides instead of vanishing inside. The
// centre lies one radius up, which rests the tyre on y = 0.
void wheel(MeshBuilder& b, float z, float radius, float width, Vec4 rim) {
    const Vec3 c{0, radius, z};
    b.cylinder(c, vec3::right, radius, width, 20, colorFromHex(kTyre), colorFromHex(0x2A2A2A));
    b.cylinder(c, vec3::right, radius * 0.64f, width + 0.012f, 20, rim, rim);
    b.cylinder(c, vec3::right, radius * 0.18f, width + 0.05f, 10, colorFromHex(kShowroomChrome));
}

MeshPtr buildMesh(int index) {
    const Look& k = kLooks[index];
    const Vec4 paint = colorFromHex(k.paint);
    const Vec4 accent = colorFromHex(k.accent);
    const Vec4 frame = colorFromHex(k.frame);
    const Vec4 chrome = colorFromHex(kShowroomChrome);
    MeshBuilder b;

    // The origin is midway between the axles: a wheelbase of 1.30 puts them at z = 0.65 and -0.65.
    const float front = k.wheelbase * 0.5f, rear = -k.wheelbase * 0.5f;
    const float r = k.wheelRadius;
    wheel(b, front, r, k.frontTyre, colorFromHex(k.rim));
    wheel(b, rear, r, k.rearTyre, colorFromHex(k.rim));

    // Steering head and the fork down to the front axle.
    const Vec3 head{0, k.seatHeight + 0.12f, front - 0.24f};
    for (float side : {-1.0f, 1.0f}) {
        // The leg's foot stands 0.03 outside the tyre's side, a little more than the leg's own
        // radius of 0.028, so a wider tyre spreads the fork. For a tyre of 0.12 the feet are at x
        // = 0.09 on either side, and both close in to 0.07 at the head.
        b.capsule({side * (k.frontTyre * 0.5f + 0.03f), r, front}, {side * 0.07f, head.y, head.z},
                  0.028f, 8, chrome);
        // Swingarm to the rear axle.
        b.capsule({side * (k.rearTyre * 0.5f + 0.03f), r, rear}, {side * 0.09f, 0.42f, -0.12f},
                  0.03f, 8, frame);
    }
    // Frame: head to the swingarm pivot, and a rail under the seat.
    b.capsule(head, {0, 0.42f, -0.1f}, 0.035f, 8, frame);
    b.capsule(head, {0, k.seatHeight - 0.08f, rear + 0.28f}, 0.03f, 8, frame);

    // Engine block with cooling fins.
    const float engineY = 0.42f;
    b.box({0, engineY, 0.02f}, {0.30f, 0.30f, 0.44f}, colorFromHex(kEngine));
    // The fins sit at y 0.48, 0.53, 0.58 and 0.63, and are wider than the block (0.36 against
    // 0.30) so that their edges show.
    for (int i = 0; i < 4; ++i)
        b.box({0, engineY + 0.06f + 0.05f * static_cast<float>(i), 0.18f}, {0.36f, 0.02f, 0.16f},
              colorFromHex(0x4D5158));

    // Tank, seat and tail.
    const float tankTop = k.seatHeight + 0.10f;
    b.taperedBox({0, tankTop - 0.12f, 0.14f}, {0.30f, 0.46f}, {0.24f, 0.34f}, 0.24f, -0.04f, paint);
    b.box({0, tankTop - 0.03f, 0.14f}, {0.06f, 0.011f, 0.36f}, accent);  // stripe
    b.box({0, k.seatHeight - 0.03f, rear + 0.42f}, {0.27f, 0.07f, 0.50f}, colorFromHex(kSeat));
    b.taperedBox({0, k.seatHeight - 0.08f, rear + 0.12f}, {0.24f, 0.30f}, {0.14f, 0.22f}, 0.12f,
                 -0.05f, paint);
    // Rear fender over the wheel, front fender hugging the tyre.
    b.box({0, r * 2 + 0.04f, rear + 0.06f}, {k.rearTyre + 0.04f, 0.02f, 0.34f}, frame);
    // Twice the radius is the top of the tyre: with a radius of 0.31 this plate is centred at
    // 0.65, or 0.03 above the tyre.
    b.box({0, r * 2 + 0.03f, front}, {k.frontTyre + 0.04f, 0.02f, 0.34f}, paint);

    // Handlebar and mirrors.
    const float barY = k.seatHeight + k.barHeight;
    // The bar's height counts from the seat, so the two add up: 0.80 + 0.30 = 1.10 for the
    // commuter, 0.85 + 0.08 = 0.93 for the superbike.
    b.capsule({-k.barWidth, barY, head.z - 0.06f}, {k.barWidth, barY, head.z - 0.06f}, 0.017f, 8,
              colorFromHex(0x1A1A1A));
    b.capsule({0, head.y, head.z}, {0, barY, head.z - 0.06f}, 0.025f, 8, chrome);

    // The upper bodywork and the screens are placed from the steering head, so they follow a
    // change of seat height or wheelbase.
    switch (k.fairing) {
        case Fairing::None:
            break;
        case Fairing::Half:
            b.taperedBox({0, head.y - 0.02f, head.z + 0.08f}, {0.40f, 0.26f}, {0.26f, 0.14f}, 0.30f,
                         -0.06f, paint);
            b.wedge({0, head.y + 0.22f, head.z + 0.02f}, {0.26f, 0.16f, 0.12f},
                    colorFromHex(kGlass));
            break;
        case Fairing::Full:
            b.taperedBox({0, head.y - 0.12f, head.z + 0.06f}, {0.42f, 0.40f}, {0.28f, 0.18f}, 0.46f,
                         -0.08f, paint);
            // The lower body has a fixed height because the engine block it wraps has one too; at
            // 0.40 it is wider than the block's 0.30.
            b.taperedBox({0, 0.36f, 0.05f}, {0.40f, 0.70f}, {0.38f, 0.60f}, 0.26f, 0.0f, paint);
            // Slightly wider than the body it crosses (0.41 against 0.40), otherwise the stripe
            // would be buried in it.
            b.box({0, 0.30f, 0.05f}, {0.41f, 0.03f, 0.66f}, accent);  // side stripe
            b.wedge({0, head.y + 0.18f, head.z - 0.02f}, {0.26f, 0.14f, 0.16f},
                    colorFromHex(kGlass));
            break;
        case Fairing::Tourer:
            b.taperedBox({0, head.y - 0.06f, head.z + 0.06f}, {0.56f, 0.34f}, {0.40f, 0.20f}, 0.40f,
                         -0.06f, paint);
            b.wedge({0, head.y + 0.34f, head.z - 0.02f}, {0.40f, 0.36f, 0.14f},
                    colorFromHex(kGlass));
            break;
    }
    if (k.panniers)
        for (float side : {-1.0f, 1.0f})
            b.box({side * 0.27f, k.seatHeight - 0.25f, rear + 0.18f}, {0.16f, 0.30f, 0.46f},
                  BoxColors(paint, accent, colorFromHex(0x1E1E1E)));

    // Headlight and tail light.
    if (k.roundLight) {
        b.cylinder({0, head.y + 0.02f, head.z + 0.14f}, vec3::forward, 0.085f, 0.09f, 14, chrome,
                   colorFromHex(kLamp));
    } else {
        // The slim lamp moves with the bodywork: 0.23 ahead of the steering head on a full
        // fairing, 0.19 otherwise.
        b.box({0, head.y + 0.02f, head.z + 0.23f + (k.fairing == Fairing::Full ? 0.0f : -0.04f)},
              {0.20f, 0.05f, 0.02f}, colorFromHex(kLamp));
    }
    b.box({0, k.seatHeight - 0.04f, rear + 0.02f}, {0.10f, 0.04f, 0.03f}, colorFromHex(0xE02020));

    // Exhausts.
    auto pipe = [&](float side, Vec3 from, Vec3 to, float radius) {
        // A side of -1 or 1 mirrors the x of both ends, so one set of coordinates serves either
        // side.
        b.capsule({side * from.x, from.y, from.z}, {side * to.x, to.y, to.z}, radius, 10, chrome);
    };
    // The first three kinds end at a point measured from the rear axle and so lengthen with the
    // wheelbase; Under uses fixed positions throughout.
    switch (k.exhaust) {
        case Exhaust::Low:
            pipe(1, {0.12f, 0.30f, 0.08f}, {0.20f, 0.36f, rear + 0.04f}, 0.045f);
            break;
        case Exhaust::High:
            pipe(1, {0.12f, 0.40f, 0.10f}, {0.17f, k.seatHeight - 0.10f, rear + 0.12f}, 0.045f);
            break;
        case Exhaust::Twin:
            for (float side : {-1.0f, 1.0f})
                pipe(side, {0.12f, 0.30f, 0.08f}, {0.21f, 0.34f, rear + 0.02f}, 0.04f);
            break;
        case Exhaust::Under:
            pipe(1, {0.0f, 0.20f, 0.10f}, {0.10f, 0.26f, -0.30f}, 0.05f);
            b.box({0.12f, 0.28f, -0.38f}, {0.12f, 0.12f, 0.24f}, chrome);
            break;
    }
    return b.build(garageBikeTemplateName(index));
}

}  // namespace

// The template, its root object and its mesh all take their name from here, so code that looks a
// bike up should call this too; index 3 gives "GarageBike3".
std::string garageBikeTemplateName(int bikeIndex) {
    return "GarageBike" + std::to_string(bikeIndex);
}

// Splits 0xRRGGBB by shift and mask and scales each channel by 255 without any gamma conversion:
// 0xD64541 gives about 0.84, 0.27, 0.25, with alpha 1.
Vec4 garageBikeColor(int bikeIndex) {
    const uint32_t c = kLooks[bikeIndex].paint;
    return Vec4(((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, 1);
}

// Builds a fresh mesh on each call; nothing is kept between two bikes of the same index.
SceneObject& buildGarageBike(Engine& engine, int bikeIndex) {
    SceneObject& root = engine.createObject(garageBikeTemplateName(bikeIndex));
    root.setTag("Player");
    auto& renderer = root.addComponent<MeshRenderer>();
    renderer.mesh = buildMesh(bikeIndex);
    renderer.castShadow = true;
    return root;
}

void registerGarageBikeTemplates(Engine& engine) {
    // The index is captured by value because the engine keeps the builder after this loop has
    // ended.
    for (int i = 0; i < kGarageBikeCount; ++i)
        engine.registerTemplate(garageBikeTemplateName(i),
                                [i](Engine& e) -> SceneObject& { return buildGarageBike(e, i); });
}

}  // namespace ot::content
