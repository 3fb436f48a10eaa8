/*
 * Implements two AudioProject calls, each of which locks the handle's system, looks up its slot
 * there and answers InvalidHandle when either step finds nothing.
 */
#include "qx/audio/AudioProject.h"

#include "platform/linux/audio/AudioLog.h"
#include "platform/linux/audio/AudioSystemImpl.h"
#include "qx/log/Guard.h"

namespace qx {
namespace audio {

Result AudioProject::Release()
{
    std::shared_ptr<AudioSystemImpl> system = LockSystem();
    ProjectSlot* project = system ? system->FindProject(*this) : nullptr;
    QX_FAIL_COND_V(!project, g_AudioWarn, Result::InvalidHandle, (IsSet() ? "stale" : "null") << " project handle");
    system->ReleaseProject(*project);
    return Result::Ok;
}

// The name returned points into the loaded project's own data, so copy it if it must outlast the
// project's release.
Result AudioProject::GetName(const char** name) const
{
    QX_FAIL_COND_V(!name, g_AudioWarn, Result::InvalidParam);
    *name = nullptr;
    std::shared_ptr<AudioSystemImpl> system = LockSystem();
    ProjectSlot* project = system ? system->FindProject(*this) : nullptr;
    QX_FAIL_COND_V(!project, g_AudioWarn, Result::InvalidHandle, (IsSet() ? "stale" : "null") << " project handle");
    *name = project->m_Data->m_Name.c_str();
    return Result::Ok;
}

}  // namespace audio
}  // namespace qx
