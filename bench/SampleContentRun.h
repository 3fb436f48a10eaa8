#pragma once
// What the benchmarks on the generated content share: the built
// make-sample-content run into a folder and mounted, a scene lookup for
// race descriptions, which look nothing up, and the oval's event of a
// racer career's tier.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/make_shared.hpp>

#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/serialization/Database.h"
#include "support/BesideExecutable.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace benchcontent {

class NoLookup : public qx::componentsold::ISceneLookup {
public:
    qx::componentsold::AssetCollection& GetAssetCollection() override
    {
        throw std::logic_error("the race description asked for the asset collection");
    }
    qx::componentsold::component_ptr<qx::componentsold::Component>
    FindComponent(const qx::String&, const qx::componentsold::ComponentType*) override
    {
        return qx::componentsold::component_ptr<qx::componentsold::Component>();
    }
};

// The tool's exit status, or -1 when it could not be run; an option, if
// given, follows the folder. The build gives the tool's path relative to
// the benchmarks' folder (QX_SAMPLE_CONTENT_TOOL).
inline int RunSampleContentTool(const std::string& folder, const char* option = nullptr)
{
    const std::string tool = qx::testsupport::BesideExecutable(QX_SAMPLE_CONTENT_TOOL);
    const pid_t child = fork();
    if (child == 0) {
        execl(tool.c_str(), tool.c_str(), folder.c_str(), option, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The content written into the folder's "content" and its "published"
// mounted as "/published", the game's component types registered; false
// when the tool fails. The option, if given, is the tool's.
inline bool WriteAndMountSampleContent(const qx::testsupport::TempDir& dir, const char* option = nullptr)
{
    if (!dir.IsValid() || RunSampleContentTool(dir.Path("content"), option) != 0)
        return false;
    zarn::RegisterComponentTypes();
    qx::VFS::GetVFS()->Clear();
    qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), dir.WidePath("content/published"),
                             L"/published", qx::VFS::ReadOnly);
    return true;
}

// The loader's stages on a worker while this thread serves the task's
// render jobs (textures, the HUD), as the loading screen runs them; the
// jobs left at the end are served too.
template <class Task, class Renderer>
void LoadOnWorker(Task& task, const Renderer& renderer)
{
    std::thread worker([&task] { task.Run(); });
    while (task.GetProgress() < 1.0f) {
        task.UpdateRender(renderer);
        std::this_thread::yield();
    }
    worker.join();
    task.UpdateRender(renderer);
}

// The loader's services for the benchmarks' own events, which name no race
// type: they race their cars and traffic with no mode (nothing ends the
// race), which the loader refuses for the game's events.
inline zarn::event::EventLoaderTask::Services WithoutRaceType(zarn::event::EventLoaderTask::Services services)
{
    services.m_RequireRaceType = false;
    return services;
}

// The oval's event with its traffic, of a racer career's tier; or the same
// event on another track.
struct OvalCareerEvent {
    explicit OvalCareerEvent(int32_t traffic, const wchar_t* track = L"/published/tracks/oval.scene.sb")
    {
        qx::serialization::Database database;
        qx::serialization::Object record = database.GetRoot();
        record.Set(qx::String(L"TrackFilename"), qx::String(track));
        record.Set(qx::String(L"EnvironmentVariantFilename"), qx::String(L"/published/environments/dusk.prefabs.sb"));
        record.Set(qx::String(L"TrafficPopulation"), traffic);
        NoLookup lookup;
        description.LoadData(lookup, record);
        tier.m_Career = qx::componentsold::component_ptr<zarn::gamedata::CareerDescriptionComponent>(&career);
        description.SetTierDescription(
            qx::componentsold::component_ptr<zarn::gamedata::TierDescriptionComponent>(&tier));
    }
    OvalCareerEvent(const OvalCareerEvent&) = delete;
    OvalCareerEvent& operator=(const OvalCareerEvent&) = delete;

    zarn::gamedata::CareerDescriptionComponent career;
    zarn::gamedata::TierDescriptionComponent tier;
    zarn::event::description::RaceDescriptionComponent description;
};

}  // namespace benchcontent
