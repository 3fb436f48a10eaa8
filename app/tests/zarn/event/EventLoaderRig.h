#pragma once
// The event loader on the generated content, as the loading screen runs it:
// the stages on a worker while this thread serves the task's render jobs on
// a headless GL context, as the game thread does. Events are described in
// code; a career's tier can be given to them.
//     EventLoaderRig rig;                       // in SetUp: rig.SetUp()
//     auto race = MakeRace(kOvalTrack, kDuskVariant);
//     rig.AttachCareer(*race, true);
//     std::unique_ptr<EventLoaderTask> task = rig.Load(*race, services);

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "../SampleContentTool.h"
#include "qx/VFS.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/serialization/Database.h"
#include "support/GLRendererTarget.h"
#include "support/TempDir.h"
#include "zarn/Application.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace eventtest {

const wchar_t* const kOvalTrack = L"/published/tracks/oval.scene.sb";
const wchar_t* const kDuskVariant = L"/published/environments/dusk.prefabs.sb";

class NoLookup : public qx::componentsold::ISceneLookup {
public:
    qx::componentsold::AssetCollection& GetAssetCollection() override
    {
        throw std::logic_error("the description asked for the asset collection");
    }
    qx::componentsold::component_ptr<qx::componentsold::Component>
    FindComponent(const qx::String&, const qx::componentsold::ComponentType*) override
    {
        return qx::componentsold::component_ptr<qx::componentsold::Component>();
    }
};

// Owned here: a race pointer only names its component.
inline std::unique_ptr<zarn::event::description::RaceDescriptionComponent>
MakeRace(const wchar_t* track, const wchar_t* variant, const wchar_t* raceType = L"", bool quickRace = false)
{
    qx::serialization::Database database;
    qx::serialization::Object record = database.GetRoot();
    record.Set(qx::String(L"TrackFilename"), qx::String(track));
    record.Set(qx::String(L"EnvironmentVariantFilename"), qx::String(variant));
    record.Set(qx::String(L"RaceTypeFilename"), qx::String(raceType));
    record.Set(qx::String(L"TrafficPopulation"), static_cast<int32_t>(0));
    std::unique_ptr<zarn::event::description::RaceDescriptionComponent> race(
        new zarn::event::description::RaceDescriptionComponent());
    NoLookup lookup;
    race->LoadData(lookup, record);
    race->SetCanChangeEnvironmentVariant(quickRace);
    return race;
}

// The loader's services for an event of the box car alone, as the rig's
// events are unless they name a race type: none required.
inline zarn::event::EventLoaderTask::Services BoxCarServices()
{
    zarn::event::EventLoaderTask::Services services;
    services.m_RequireRaceType = false;
    return services;
}

// A career with one tier, of either side.
struct CareerTier {
    explicit CareerTier(bool cop)
    {
        career.m_IsCopCareer = cop;
        tier.m_IsCopTier = cop;
        tier.m_Career = qx::componentsold::component_ptr<zarn::gamedata::CareerDescriptionComponent>(&career);
    }
    zarn::gamedata::CareerDescriptionComponent career;
    zarn::gamedata::TierDescriptionComponent tier;
};

class EventLoaderRig {
public:
    // False (with a test failure) without the content or a GL context.
    bool SetUp()
    {
        zarn::RegisterComponentTypes();
        qx::VFS::GetVFS()->Clear();
        if (!zarntest::MountSampleContent(m_Dir)) {
            ADD_FAILURE() << "the sample content does not mount";
            return false;
        }
        m_Target = support::GLRendererTarget::Create(64, 64);
        if (!m_Target) {
            ADD_FAILURE() << "no headless GL context";
            return false;
        }
        return true;
    }
    ~EventLoaderRig() { qx::VFS::GetVFS()->Clear(); }

    // Owned by the rig; the race keeps a pointer to its tier.
    void AttachCareer(zarn::event::description::RaceDescriptionComponent& race, bool cop)
    {
        m_Careers.emplace_back(new CareerTier(cop));
        race.SetTierDescription(
            qx::componentsold::component_ptr<zarn::gamedata::TierDescriptionComponent>(&m_Careers.back()->tier));
    }

    // The stages one by one on a worker, each progress after a stage
    // recorded, as Run would run them.
    std::unique_ptr<zarn::event::EventLoaderTask>
    Load(zarn::event::description::RaceDescriptionComponent& race,
         const zarn::event::EventLoaderTask::Services& services = BoxCarServices())
    {
        std::unique_ptr<zarn::event::EventLoaderTask> task(
            new zarn::event::EventLoaderTask(m_App, zarn::event::EventLoaderTask::RacePointer(&race), services));
        progress.assign(1, task->GetProgress());
        zarn::event::EventLoaderTask* loading = task.get();
        std::thread worker([this, loading] {
            qx::m3g::ObjectCache& cache = m_App.GetObjectCache();
            cache.SetLoaderTask(loading);
            // Bounded: more stages than the loader has is a fault.
            for (int stage = 0; stage < 16 && loading->GetProgress() < 1.0f; ++stage) {
                loading->LoadNext();
                progress.push_back(loading->GetProgress());
            }
            cache.SetLoaderTask(nullptr);
            m_Done = true;
        });
        while (!m_Done) {
            task->UpdateRender(m_Target->GetRenderer());
            std::this_thread::yield();
        }
        worker.join();
        m_Done = false;
        return task;
    }

    qx::app::Application& GetApplication() { return m_App; }

    std::vector<float> progress;

private:
    qx::testsupport::TempDir m_Dir;
    std::unique_ptr<support::GLRendererTarget> m_Target;
    qx::app::Application m_App;
    std::vector<std::unique_ptr<CareerTier>> m_Careers;
    std::atomic<bool> m_Done{false};
};

}  // namespace eventtest
