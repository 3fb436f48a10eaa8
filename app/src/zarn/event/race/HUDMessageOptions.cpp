/*
 * The shorter constructors delegate to the full one, copying the tuning table's display time when
 * the message is made.
 */
#include "zarn/event/race/HUDMessageOptions.h"

#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace layers {

HUDMessageOptions::HUDMessageOptions() : HUDMessageOptions(qx::String(), 0) {}

HUDMessageOptions::HUDMessageOptions(const qx::String& text, int32_t type)
    : HUDMessageOptions(text, type, false, debug::Tweaks::GetInstance()->m_HUDMessageDisplayTime, 0, false)
{
}

}  // namespace layers
}  // namespace zarn
