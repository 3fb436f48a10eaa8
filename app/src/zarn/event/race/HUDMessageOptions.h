#pragma once
// One request for a timed message in the race HUD's event-message queue.
// A plain record the race rules fill and the HUD keeps, so it sits with
// the rules (IRaceHUD takes it) while keeping the HUD's namespace.

#include <cstdint>

#include "qx/QXString.h"

namespace zarn {
namespace layers {

struct HUDMessageOptions {
    HUDMessageOptions() = default;
    HUDMessageOptions(const qx::String& text, int32_t type, bool flag, float displaySeconds, int32_t priority,
                      bool interruptible)
        : m_Text(text),
          m_MessageType(type),
          m_Flag(flag),
          m_DisplaySeconds(displaySeconds),
          m_Priority(priority),
          m_Interruptible(interruptible)
    {
    }

    qx::String m_Text;
    int32_t m_MessageType = 0;
    bool m_Flag = false;
    float m_DisplaySeconds = 0.0f;
    int32_t m_Priority = 0;
    bool m_Interruptible = true;
};

}  // namespace layers
}  // namespace zarn
