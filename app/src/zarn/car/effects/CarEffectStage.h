#pragma once
// Where a car's effect models go when they first show: the 3D world of the
// race, which the race scene draws, and the race scene's camera manager,
// which places camera-space effects in front of the camera. The car's own
// scene answers: the race-world source it carries as its context
// (effectmodel::JoinRaceWorld) and the cameras of its simulation host
// (effectmodel::AddCameraSpaceEffect). A host may set a stage of its own
// (track::ISimulationHost::GetCarEffectStage), which then answers for both,
// and which alone gives the gadgets' models a world (GetStageRaceWorld); the
// game's host sets none. A test sets one through the host it gives the car's
// scene.
//
// Game thread only.

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"

class Model;

namespace m3g {
class World;
}

namespace qx {
namespace componentsold {
class Actor;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace cameras {
class CameraSpaceEffect;
}
namespace track {
class ISimulationHost;
}

namespace car {

class ICarEffectStage {
public:
    // Null while no race layer exists (menus, the showroom).
    virtual m3g::World* GetRaceWorld() = 0;
    // Hands the effect to the race scene's camera manager; nothing outside
    // a race.
    virtual void AddCameraSpaceEffect(const boost::shared_ptr<cameras::CameraSpaceEffect>& effect) = 0;

protected:
    virtual ~ICarEffectStage() = default;
};

// The stage the host sets, or null (no host, or a host that sets none).
ICarEffectStage* GetCarEffectStage(const track::ISimulationHost* host);
// The stage of the simulation host of the actor's scene, or null.
ICarEffectStage* GetCarEffectStage(const qx::componentsold::Actor* actor);
// The race world of the stage the host sets; null without a stage (or
// without a world on it).
m3g::World* GetStageRaceWorld(const track::ISimulationHost* host);

// What the effect components do to their models, the same way each time.
namespace effectmodel {

// Rendering flag of the model's root group; false for an empty model.
bool IsShown(const Model* model);
void SetShown(Model* model, bool shown);
// To the stage of the simulation host of the actor's scene, else to the
// camera manager of that host's race scene; nothing outside a race.
void AddCameraSpaceEffect(const qx::componentsold::Actor* actor,
                          const boost::shared_ptr<cameras::CameraSpaceEffect>& effect);
// Adds the root group to the race world (that of the stage of the actor's
// scene's host, else that of the actor's scene) unless it has a parent
// already; true when it is in a world (or any parent) afterwards.
bool JoinRaceWorld(const qx::componentsold::Actor* actor, Model* model);
// Starts the clip on the model's player, if it has one. The name as a
// string: a caller that keeps it allocates nothing per play.
void Play(Model* model, const wchar_t* clip, int playFlags);
void Play(Model* model, const qx::String& clip, int playFlags);
// Advances the model's player by the step, if it has one.
void Advance(Model* model, float milliseconds);

}  // namespace effectmodel

// The clip and trigger names every car effect model shares, and the play
// flags they are started with (restart from the start, no cross-fade; the
// overdrive adds forced looping for its held clip).
namespace effectclips {

constexpr const wchar_t* kActivate = L"ACTIVATE";
constexpr const wchar_t* kActive = L"ACTIVE";
constexpr const wchar_t* kDeactivate = L"DEACTIVATE";
constexpr const wchar_t* kEndActivate = L"EndActivate";
constexpr const wchar_t* kEndLoop = L"EndLoop";
constexpr const wchar_t* kEndDeactivate = L"EndDeactivate";
constexpr int kRestartFlags = 0x30;
constexpr int kRestartLoopingFlags = 0x38;

}  // namespace effectclips

}  // namespace car
}  // namespace zarn
