#pragma once
// What the benchmarks on the generated content share: the built
// make-sample-content run into a folder, and a scene lookup for race
// descriptions, which look nothing up.

#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "qx/componentsold/ISceneLookup.h"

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

// The tool's exit status, or -1 when it could not be run.
inline int RunSampleContentTool(const std::string& folder)
{
    const pid_t child = fork();
    if (child == 0) {
        execl(QX_SAMPLE_CONTENT_TOOL, QX_SAMPLE_CONTENT_TOOL, folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace benchcontent
