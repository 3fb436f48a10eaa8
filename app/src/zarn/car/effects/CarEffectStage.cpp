#include "zarn/car/effects/CarEffectStage.h"

#include <atomic>

#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/World.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/rendering/IRaceWorldSource.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/ISimulationHost.h"

namespace zarn {
namespace car {

namespace {

// This stage knows no car: the race world and the race scene's cameras are
// those of the car's own scene (effectmodel::JoinRaceWorld,
// effectmodel::AddCameraSpaceEffect).
class ApplicationStage : public ICarEffectStage {
public:
    m3g::World* GetRaceWorld() override { return nullptr; }

    void AddCameraSpaceEffect(const boost::shared_ptr<cameras::CameraSpaceEffect>&) override {}
};

ApplicationStage g_ApplicationStage;
std::atomic<ICarEffectStage*> g_Stage{nullptr};

}  // namespace

ICarEffectStage& ICarEffectStage::Get()
{
    ICarEffectStage* stage = g_Stage.load();
    return stage ? *stage : g_ApplicationStage;
}

void ICarEffectStage::Set(ICarEffectStage* stage)
{
    g_Stage.store(stage);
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
    if (ICarEffectStage* stage = g_Stage.load()) {
        stage->AddCameraSpaceEffect(effect);
        return;
    }
    const track::ISimulationHost* host = track::GetSimulationHost(actor);
    if (!host)
        return;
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
    if (model->rootGroup->GetParent())
        return true;
    ICarEffectStage* stage = g_Stage.load();
    m3g::World* world = stage ? stage->GetRaceWorld() : rendering::GetRaceWorld(actor);
    if (!world)
        return false;
    world->AddChild(model->rootGroup.get());
    return true;
}

void Play(Model* model, const wchar_t* clip, int playFlags)
{
    if (model && model->animPlayer)
        model->animPlayer->SetAnim(qx::String(clip), playFlags);
}

void Advance(Model* model, float milliseconds)
{
    if (model && model->animPlayer)
        model->animPlayer->UpdateAnim(milliseconds);
}

}  // namespace effectmodel

}  // namespace car
}  // namespace zarn
