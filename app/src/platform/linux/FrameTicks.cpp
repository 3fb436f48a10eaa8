/*
 * Turns a growing frame count into occasional log lines by comparing whole intervals.
 */
#include "platform/linux/FrameTicks.h"

#include <cstdlib>
#include <cstring>

#include "qx/log/LogBuffer.h"

namespace zarn {

namespace {

// "Host/FrameTicks/info", on: the ticks themselves.
qx::log::LogBuffer g_FrameTicksInfo("Host/FrameTicks/info", &qx::log::info, true, false);

}  // namespace

bool FrameTicks::IsWanted()
{
    const char* value = std::getenv("ZARN_FRAME_TICKS");
    return value && std::strcmp(value, "1") == 0;
}

void FrameTicks::Update(uint64_t framesShown)
{
    const uint64_t tick = framesShown / kInterval;
    // With an interval of 5, going from 4 to 17 frames moves the tick from 0 to 3 and logs once.
    if (tick <= m_LastTick)
        return;
    m_LastTick = tick;
    QX_LOG(g_FrameTicksInfo) << "frame ticks: " << framesShown << " frames shown\n";
}

}  // namespace zarn
