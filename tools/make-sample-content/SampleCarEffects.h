#pragma once
// The car effects' sample content: the effect models with their clip
// tables, the wheel-smoke prefabs, and the effect parts of the box car
// prefab.
//
// Effect models (below "published/models/cars/", each a ".m3g" with its
// ".bin" clip table beside it): a group of the file's name holding one
// quad mesh ("<name>_mesh") across the car's length axis, added onto what
// lies behind it, without culling or depth writes; the clips time the
// effect and its triggers steer it:
//   fx_nitro_flame              the exhaust flame, 0.12 x 0.12 m, blue
//   fx_nitro_bonnet_bumper      the player's camera-space nitro, blue
//   fx_gearchange_flare         the up-shift flare, orange
//   fx_overdrive                the overdrive around the car, violet
//   fx_overdrive_lights         the brake-light flare, red
//   fx_overdrive_bonnet_bumper  the player's camera-space overdrive, violet
//   fx_radarjam                 the jammer's radar ring round the car, green
// Every clip table ("fps" 25, not blended) holds the three effect clips:
//   "ACTIVATE"    frames 0 to 10    trigger "EndActivate" at 10
//   "ACTIVE"      frames 10 to 30   looping, trigger "EndLoop" at 30
//   "DEACTIVATE"  frames 30 to 40   trigger "EndDeactivate" at 40
// The flare plays only "ACTIVATE" (frames 0 to 8, "EndActivate" at 8): its
// trigger hides it.
//
// Wheel smoke: "published/cars/effects/local_wheel_smoke.prefabs.sb" and
// "enemy_wheel_smoke.prefabs.sb", a prefab "root" whose child "smoke"
// places the sample fountain effect in world space (the player's at full
// size, the others' at three quarters).

#include <string>
#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

struct PrefabActor;

// Every file above, in a fixed order; empty when one cannot be made.
std::vector<SampleContentFile> MakeSampleCarEffects();

// Adds to the box car's root actor: the nitro (NitroComponent naming the
// flames "Nitro_flame_l" and "_r" at the rear, x = -+0.45, y = 0.05,
// z = 2.25, each an AnimatedMeshComponent of fx_nitro_flame), a node on the
// "Bonnet" group the car's meshes made and a CarBonnetComponent on each
// mesh actor below it, and a "wheelsmoke" actor 0.3 m below every wheel
// ("Locator_suspension_..."). Call after the meshes are in the tree.
void AddSampleBoxCarEffects(PrefabActor& root);

}  // namespace samplecontent
