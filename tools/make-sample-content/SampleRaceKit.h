#pragma once
// The race kit: the tracks, cars, race types and saves every race mode's
// sample events are built on.
//
//   published/tracks/kit_oval.scene.sb      looped oval, about 1,200 m of
//       main path; line actors "start_finish" (100 m), "cp1" (400 m),
//       "cp2" (700 m), "cp3" (1,000 m); check-line lists "course3" (cp1,
//       cp2, start_finish) and "course4" (cp1, cp2, cp3, start_finish)
//   published/tracks/kit_sprint.scene.sb    not looped, 1,000 m; "start"
//       at 100 m, "finish" at 900 m
//   published/tracks/kit_sprint_back.scene.sb   the sprint with the finish
//       behind the start ("start" at 900 m, "finish" at 100 m)
//   published/tracks/kit_loop.scene.sb      looped, 958.4 m, a figure of
//       eight with a bridge over its own road, height maps in
//       kit_loop_heights.sb (SampleKitLoopTrack.h); the oval's line and list
//       names, the lines at kKitLoopStartFinish and on
//   Each track's pieces draw a 16 m road of the asphalt texture and a wall
//   of concrete either side, 11 m from the centre line, 1.5 m high (an
//   open road has one across each end, 3 m past it); the walls' colliders
//   are the track's wall collider and wall shape. The ground collider holds
//   the road (asphalt) and the ground either side of it out to 14 m, past
//   the walls (off-road grass), and a field of grass under the whole
//   track, 40 m past its pieces' bounds, 5 cm below the lowest road. A
//   straight piece draws that ground beside its road as grass, a bend
//   draws kerbs out to the track's edge (10 m) and grass past them; beyond
//   the ground beside the road stands the scenery of SampleScenery.h,
//   seeded alike for every track, clear of the check lines, on the field,
//   with a gantry over the start and finish line (the sprints' over their
//   line at 100 m). Walls, ground, kerbs and scenery are each piece's
//   scenery, culled with it; the field is drawn whole. Every texture runs
//   along the main path on across the pieces' joins.
//   published/cars/racer_box.prefabs.sb, published/cars/cop_box.prefabs.sb
//       box cars (car id, "SoundBaseName", "DefaultCarColor", the cop flag,
//       nitro); an opponent's "PrefabName" names them by file name
//   published/racetypes/kit_<Mode>.prefabs.sb   a race type whose root
//       carries only the mode's race component (states are placeholders),
//       one per mode type name of kKitModeTypeNames
//   kit_save_fresh.sav, kit_save_tutorial_done.sav   (below the resource
//       folder's "saves/") a fresh save and one with the tutorial done
//
// Each mode's events live below published/event/kit/ (one prefab file an
// event, a RaceDescriptionComponent naming the track and race type, the
// mode's description component and, where it races opponents, an
// OpponentsComponent); the headless race runner runs every file there.
//
// Every run writes the same bytes.

#include <string>
#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

constexpr const char* kKitOvalScenePath = "published/tracks/kit_oval.scene.sb";
constexpr const char* kKitSprintScenePath = "published/tracks/kit_sprint.scene.sb";
constexpr const char* kKitSprintBackScenePath = "published/tracks/kit_sprint_back.scene.sb";
constexpr const char* kKitLoopScenePath = "published/tracks/kit_loop.scene.sb";
// As an event's "TrackFilename" names them.
constexpr const wchar_t* kKitOvalTrackName = L"/published/tracks/kit_oval.scene.sb";
constexpr const wchar_t* kKitSprintTrackName = L"/published/tracks/kit_sprint.scene.sb";
constexpr const wchar_t* kKitSprintBackTrackName = L"/published/tracks/kit_sprint_back.scene.sb";
constexpr const wchar_t* kKitLoopTrackName = L"/published/tracks/kit_loop.scene.sb";
constexpr float kKitOvalLength = 1200.0f;
constexpr float kKitSprintLength = 1000.0f;
// The loop's lines (the oval's names and courses): none between the
// crossing's two passes (SampleKitLoopTrack.h), and each less than half a
// lap after the one before, so that the next line of a course is always
// ahead of a car that has crossed the last, never the shorter way back.
constexpr float kKitLoopStartFinish = 150.0f;
constexpr float kKitLoopCheckLine1 = 560.0f;
constexpr float kKitLoopCheckLine2 = 700.0f;
constexpr float kKitLoopCheckLine3 = 850.0f;
// Line actor and check-line list names.
constexpr const wchar_t* kKitStartFinishLine = L"start_finish";
constexpr const wchar_t* kKitCheckLine1 = L"cp1";
constexpr const wchar_t* kKitCheckLine2 = L"cp2";
constexpr const wchar_t* kKitCheckLine3 = L"cp3";
constexpr const wchar_t* kKitCourse3 = L"course3";
constexpr const wchar_t* kKitCourse4 = L"course4";
// The sprint's one-line course: its finish alone.
constexpr const wchar_t* kKitSprintOneLineCourse = L"course1";
constexpr const wchar_t* kKitStartLine = L"start";
constexpr const wchar_t* kKitFinishLine = L"finish";

constexpr const char* kKitRacerCarPath = "published/cars/racer_box.prefabs.sb";
constexpr const char* kKitCopCarPath = "published/cars/cop_box.prefabs.sb";
// As an opponent's "PrefabName" names them.
constexpr const wchar_t* kKitRacerCarName = L"racer_box.prefabs.sb";
constexpr const wchar_t* kKitCopCarName = L"cop_box.prefabs.sb";
// The tutorial's car names: each a car id and the stem of its prefab file
// ("/published/cars/" + name + ".prefabs.sb").
constexpr const wchar_t* kKitTutorialRacerCarName = L"racer_box";
constexpr const wchar_t* kKitTutorialCopCarName = L"cop_box";

// The race type of a mode: "/published/racetypes/kit_" + type name +
// ".prefabs.sb" (e.g. kit_RoadRaceComponent.prefabs.sb).
constexpr const char* kKitRaceTypeFolder = "published/racetypes";
constexpr const wchar_t* kKitModeTypeNames[] = {
    L"RoadRaceComponent",  L"EliminatorComponent", L"CheckpointRaceComponent",
    L"TimeAttackComponent", L"SpeedTrapComponent",  L"InterceptorComponent",
    L"SirenrunComponent",  L"CrackdownComponent",  L"FreeDriveComponent",
};

// The folder of the modes' sample events.
constexpr const char* kKitEventFolder = "published/event/kit";

constexpr const char* kKitFreshSavePath = "saves/kit_save_fresh.sav";
constexpr const char* kKitTutorialDoneSavePath = "saves/kit_save_tutorial_done.sav";

// The race type's path below the resource folder for a mode type name.
std::string KitRaceTypePath(const wchar_t* typeName);

// Appends every race-kit file; false when one cannot be made.
bool AppendSampleRaceKit(std::vector<SampleContentFile>& files);

// Ovals of the kit oval's road and bends with longer straights, for a field
// that grows at the same number of cars per metre: 2, 4 and 8 times the
// oval's length, "published/tracks/kit_oval_<metres>.scene.sb" (its lines
// and courses as on the oval). Written only when the tool is asked for them
// (make-sample-content DIR --long-ovals); false when one cannot be made.
constexpr float kKitLongOvalLengths[] = {2400.0f, 4800.0f, 9600.0f};
bool AppendKitLongOvals(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
