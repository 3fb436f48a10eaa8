#pragma once
// The race's event camera: the cutscene model and clip table that the
// animated cinematics play by default, "/published/models/cameras/
// camera_events.m3g" and its ".bin" beside it.
//
// The model's root is the group "camera_events" holding four animated
// groups: "Look_from" (the eye) sweeping from behind the start to beside it,
// 2 m up; "Look_at" (where it looks) sliding along the road at 0.5 m;
// and the car locators "racer" and "cop", the racer driving 30 m down -z and
// the cop 8 m behind it. Translations are linear over 4000 ms. The table
// (25 frames a second, not blended) holds one clip,
// "CAMERA_EVENTINTRO_INTERCEPTOR_COP", frames 0 to 100, played once, with a
// field-of-view window "fov:50:60" over its second half.

#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"

namespace samplecontent {

// The model, then the clip table; empty when the model cannot be made.
std::vector<SampleContentFile> MakeSampleCinematics();

// The outro states a race type's prefab places below its race component:
// "BustedOutroState", a cinematic state aimed at the racer (target 2) with
// an outro explosion, and "EscapedOutroState", one aimed at the racer with
// a 3-second escape. Each is an actor with the state, and a child actor
// with its one step.
PrefabActor SampleExplosionOutroState();
PrefabActor SampleEscapeOutroState();

}  // namespace samplecontent
