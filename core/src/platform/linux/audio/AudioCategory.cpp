/*
 * Reads and writes the volume, mute and pitch of a mixer category through a handle. Arguments are
 * checked first, then Resolve turns the handle into the category's node, and the value is stored
 * there or copied out. Setters change the node alone; nothing here touches a voice already
 * playing. A getter that fails leaves the caller's variable as it was.
 */
#include "qx/audio/AudioCategory.h"

#include <algorithm>

#include "platform/linux/audio/AudioLog.h"
#include "platform/linux/audio/AudioSystemImpl.h"
#include "qx/log/Guard.h"

namespace qx {
namespace audio {

namespace {

// The category and its system, locked for the call.
struct ResolvedCategory {
    std::shared_ptr<AudioSystemImpl> m_System;
    CategoryNode* m_Node = nullptr;
};

// The locked system stays in resolved next to the node, so the system cannot be destroyed while
// the caller still uses the node pointer. A system that is gone and a category that is not found
// both end as a null node, logged under the caller's name.
bool Resolve(const AudioHandle& handle, const char* call, ResolvedCategory* resolved)
{
    resolved->m_System = handle.LockSystem();
    resolved->m_Node = resolved->m_System ? resolved->m_System->FindCategory(handle) : nullptr;
    if (!resolved->m_Node) {
        QX_LOG(g_AudioWarn) << call << ": refused, " << (handle.IsSet() ? "stale" : "null") << " category handle\n";
        return false;
    }
    return true;
}

}  // namespace

Result AudioCategory::SetVolume(float volume)
{
    QX_FAIL_NOT_FINITE_V(g_AudioWarn, Result::InvalidParam, volume);
    ResolvedCategory r;
    if (!Resolve(*this, __func__, &r))
        return Result::InvalidHandle;
    // Out of range is clamped, not refused: 1.5 is stored as 1 and -0.2 as 0.
    r.m_Node->m_Volume = std::min(1.0f, std::max(0.0f, volume));
    return Result::Ok;
}

Result AudioCategory::GetVolume(float* volume) const
{
    QX_FAIL_COND_V(!volume, g_AudioWarn, Result::InvalidParam);
    ResolvedCategory r;
    if (!Resolve(*this, __func__, &r))
        return Result::InvalidHandle;
    *volume = r.m_Node->m_Volume;
    return Result::Ok;
}

Result AudioCategory::SetMute(bool mute)
{
    ResolvedCategory r;
    if (!Resolve(*this, __func__, &r))
        return Result::InvalidHandle;
    r.m_Node->m_Mute = mute;
    return Result::Ok;
}

Result AudioCategory::GetMute(bool* mute) const
{
    QX_FAIL_COND_V(!mute, g_AudioWarn, Result::InvalidParam);
    ResolvedCategory r;
    if (!Resolve(*this, __func__, &r))
        return Result::InvalidHandle;
    *mute = r.m_Node->m_Mute;
    return Result::Ok;
}

Result AudioCategory::SetPitch(float octaves)
{
    QX_FAIL_NOT_FINITE_V(g_AudioWarn, Result::InvalidParam, octaves);
    ResolvedCategory r;
    if (!Resolve(*this, __func__, &r))
        return Result::InvalidHandle;
    // The limit is the same up and down, and 0 octaves leaves the pitch unchanged.
    r.m_Node->m_Pitch = std::min(kMaxPitchOctaves, std::max(-kMaxPitchOctaves, octaves));
    return Result::Ok;
}

Result AudioCategory::GetPitch(float* octaves) const
{
    QX_FAIL_COND_V(!octaves, g_AudioWarn, Result::InvalidParam);
    ResolvedCategory r;
    if (!Resolve(*this, __func__, &r))
        return Result::InvalidHandle;
    *octaves = r.m_Node->m_Pitch;
    return Result::Ok;
}

}  // namespace audio
}  // namespace qx
