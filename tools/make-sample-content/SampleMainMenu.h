#pragma once
// The main menu's 3D backdrop: its scene, "/published/scenes/main_menu
// .scene.sb", with the model of its road, and the menu camera, "/published/
// models/cameras/camera_intro.m3g" with its clip table "camera_intro.bin".
//
// The scene holds three road pieces, "road_1" to "road_3", each a strip
// 12 units wide and 256 long centred on its actor, at z = 0, 256 and 512,
// one behind the other, each with its grass and blocks as the child
// "verge", and the scaled dusk sky dome "sky" round them all
// (SampleMenuBackdrop.h). The camera model's root "camera_intro" holds the
// animated eye "Look_from", the point it looks at "Look_at", and the two
// car marks "J_car_cop_root" (x = -3) and "J_car_racer_root" (x = +3) on
// the road. The clip table (25 frames a second, not blended) holds the 14
// menu camera paths of kSampleMenuCameraPaths, each 50 frames (2 s) of its
// own stretch of the timeline; the two "..._LOOP" paths loop and come back
// to where they start.

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

// The camera paths in timeline order.
extern const char* const kSampleMenuCameraPaths[14];

// The road model, the scene, the camera model and its clip table; empty
// when one cannot be made.
std::vector<SampleContentFile> MakeSampleMainMenu();

}  // namespace samplecontent
