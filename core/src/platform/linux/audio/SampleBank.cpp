/*
 * Calls on a bank handle that each look up its slot afresh through the locked system, so a handle
 * without a live system or slot gives InvalidHandle.
 */
#include "qx/audio/SampleBank.h"

#include "platform/linux/audio/AudioLog.h"
#include "platform/linux/audio/AudioSystemImpl.h"
#include "qx/log/Guard.h"

namespace qx {
namespace audio {

Result SampleBank::Release()
{
    // Held until the method returns, since the slot pointer below comes from this system.
    std::shared_ptr<AudioSystemImpl> system = LockSystem();
    BankSlot* bank = system ? system->FindBank(*this) : nullptr;
    QX_FAIL_COND_V(!bank, g_AudioWarn, Result::InvalidHandle, (IsSet() ? "stale" : "null") << " bank handle");
    bank->m_Live = false;
    bank->m_Generation = NextGeneration(bank->m_Generation);
    // Preloaded entries and playing voices keep the samples they share.
    bank->m_Data.reset();
    return Result::Ok;
}

Result SampleBank::GetSampleCount(int* count) const
{
    // Tested before the system is locked; on this or the next failure *count keeps its old value.
    QX_FAIL_COND_V(!count, g_AudioWarn, Result::InvalidParam);
    std::shared_ptr<AudioSystemImpl> system = LockSystem();
    BankSlot* bank = system ? system->FindBank(*this) : nullptr;
    QX_FAIL_COND_V(!bank, g_AudioWarn, Result::InvalidHandle, (IsSet() ? "stale" : "null") << " bank handle");
    *count = static_cast<int>(bank->m_Data->m_Clips.size());
    return Result::Ok;
}

}  // namespace audio
}  // namespace qx
