#pragma once
// The box car's look: its procedural model, the mesh actors that put the
// model on the box car's prefab (SampleCar.h), the wheel and locked-car
// textures and three car descriptions driven by the box car.
//
//   published/models/cars/box_car.m3g    group "box_car" of meshes, each with
//                                        "vertices", "indices" and appearance
//                                        "look": MESH_metal, MESH_metal_lod,
//                                        MESH_windows, MESH_plastic, MESH_lights,
//                                        MESH_badging, MESH_lightfx, brakelight,
//                                        headlight, wheel, bonnet, MESH_cop (a
//                                        submesh a half, "indices_red" and
//                                        "look_red", "_blue"), the traffic
//                                        bodies {hatch,van,pickup}_{metal,
//                                        windows} and the traffic paints
//                                        "paint_<name>" (their "look")
//   published/textures/cars/texture_wheels_blurry.m3g   an image, first object
//   published/textures/cars/texture_car_locked.m3g      an image, first object
//   published/cars/cop_a.prefabs.sb, racer_a, racer_b    CarDescriptionComponent
//
// Every mesh stores 16-bit positions under a scale and bias, byte normals,
// 16-bit unit-0 coordinates and submeshes of explicit triangles whose
// appearances carry a compositing mode. The body, bonnet, glass, plastic,
// lamps and badges (and the traffic bodies) keep their colour in vertex
// colours under a white appearance, lit from above: the colour in full on
// the faces that look up, times 215/255 on the sides, 190/255 on the ends
// and 110/255 underneath; the paint multiplies the body's white (tier 0,
// which paints vertex colours, draws the body flat), and the glass's
// white appearance draws the plastic and lamps that the loader joins
// into it in their own colours. The body stops 0.16 m under the chassis origin
// and is cut away over the axles, so the tyres (radius 0.33, hanging
// up to 0.3 m below their locators) show under it and stand 0.07 m out
// of its sides. The wheel mesh carries the wheel texture of the model:
// a 128 x 64 image, the tread in its left square, the rim in its right;
// the blurred wheel texture has the same layout. The light bar's halves
// flash: their appearances' colour tracks (a step each 120 ms, a cycle of
// 1000 ms, red from 0 ms, blue from 500 ms) run from its
// AnimationComponent. Actors the prefab gains:
//   Chassis/MESH_metal/mesh ... Chassis/MESH_lightfx/mesh
//   Chassis/MESH_cop/mesh with an AnimationComponent on Chassis/MESH_cop,
//     on the police car only
//   Chassis/Locator_brakelight_left/Locator_brakelight_left/mesh (and _right,
//     and the headlight pair), the left and right lamps from one mesh
//   each wheel pivot's "mesh" (the left pivots mirrored in x, so that one
//     wheel mesh shows its hub outward on both sides)
//   Bonnet/mesh
// Every run writes the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"

namespace samplecontent {

extern const char kSampleBoxCarModelPath[];
extern const char kSampleWheelTexturePath[];
extern const char kSampleLockedTexturePath[];
// The model as the prefab names it.
extern const wchar_t kSampleBoxCarModelAsset[];

// The whole model file; empty when it cannot be made.
std::string MakeSampleBoxCarModel();
// An image file of size x size RGBA pixels.
std::string MakeSampleWheelTexture();
std::string MakeSampleLockedTexture();

// A paint of the traffic cars: its name and colour (0xAARRGGBB).
struct SamplePaint {
    const char* name;
    uint32_t argb;
};
const std::vector<SamplePaint>& SampleTrafficPaints();
// The model's mesh whose "look" is the paint.
std::wstring SamplePaintLook(const SamplePaint& paint);

// What sets one box car apart from another: the police light bar, and the
// mesh whose appearance the body and bonnet take (empty: their own white,
// which the loader paints).
struct BoxCarLook {
    bool lightBar = false;
    std::wstring paint;
    // The model's other body and glass, "<body>_metal" and "<body>_windows"
    // ("hatch", "van" or "pickup"; empty: the box car's own), on the same
    // actors.
    std::wstring body;
};

// Gives the box car's tree (root, "Chassis" with its axles and wheel
// pivots) the mesh actors above.
void AddSampleBoxCarMeshes(PrefabActor& root, const BoxCarLook& look);

// Appends the model, both textures and the three descriptions; false when
// one cannot be made.
bool AddSampleCarModels(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
