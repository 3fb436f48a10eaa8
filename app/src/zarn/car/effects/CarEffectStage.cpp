/*
 * Finds where a car's effects belong and wraps the common operations on their models. Both routes
 * start from the actor: a stage set on its simulation host takes precedence, and without one the
 * race world or the race scene's camera manager is used. The model helpers accept a null model or
 * one lacking its root group or player, and then do nothing or return false, so callers need no
 * checks of their own.
 */
#include "zarn/car/effects/CarEffectStage.h"

#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/World.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/rendering/IRaceWorldSource.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/ISimulationHost.h"

namespace zarn {
namespace car {

ICarEffectStage* GetCarEffectStage(const track::ISimulationHost* host)
{
    return host ? host->GetCarEffectStage() : nullptr;
}

ICarEffectStage* GetCarEffectStage(const qx::componentsold::Actor* actor)
{
    return GetCarEffectStage(track::GetSimulationHost(actor));
}

m3g::World* GetStageRaceWorld(const track::ISimulationHost* host)
{
    ICarEffectStage* stage = GetCarEffectStage(host);
    return stage ? stage->GetRaceWorld() : nullptr;
}

namespace effectmodel {

bool IsShown(const Model* model)
{
    return model && model->rootGroup && model->rootGroup->IsRenderingEnabled();
}

void SetShown(Model* model, bool shown)
{
    if (model && model->rootGroup)
        model->rootGroup->SetRenderingEnable(shown);
}

void AddCameraSpaceEffect(const qx::componentsold::Actor* actor,
                          const boost::shared_ptr<cameras::CameraSpaceEffect>& effect)
{
    const track::ISimulationHost* host = track::GetSimulationHost(actor);
    if (!host)
        return;
    // The stage replaces the race scene's cameras and does not add to them: the effect goes to one
    // of the two.
    if (ICarEffectStage* stage = host->GetCarEffectStage()) {
        stage->AddCameraSpaceEffect(effect);
        return;
    }
    const boost::shared_ptr<track::IRaceScene> scene = host->GetRaceScene();
    if (!scene)
        return;
    if (const boost::shared_ptr<cameras::CameraControllerManager>& cameras = scene->GetCameraControllerManager())
        cameras->AddCameraSpaceEffect(effect);
}

bool JoinRaceWorld(const qx::componentsold::Actor* actor, Model* model)
{
    if (!model || !model->rootGroup)
        return false;
    // Any parent counts, so repeated calls are harmless and a model attached elsewhere is not
    // moved into the race world.
    if (model->rootGroup->GetParent())
        return true;
    ICarEffectStage* stage = GetCarEffectStage(actor);
    // A stage that has no world gives null here, and the actor's own race world is not tried in
    // its place.
    m3g::World* world = stage ? stage->GetRaceWorld() : rendering::GetRaceWorld(actor);
    if (!world)
        return false;
    world->AddChild(model->rootGroup.get());
    return true;
}

void Play(Model* model, const wchar_t* clip, int playFlags)
{
    // Builds a string on each call; the overload below takes one the caller already holds.
    if (model && model->animPlayer)
        model->animPlayer->SetAnim(qx::String(clip), playFlags);
}

void Play(Model* model, const qx::String& clip, int playFlags)
{
    if (model && model->animPlayer)
        model->animPlayer->SetAnim(clip, playFlags);
}

void Advance(Model* model, float milliseconds)
{
    if (model && model->animPlayer)
        model->animPlayer->UpdateAnim(milliseconds);
}

}  // namespace effectmodel

}  // namespace car
}  // namespace zarn
