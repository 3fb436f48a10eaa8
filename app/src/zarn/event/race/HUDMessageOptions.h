#pragma once
// One request for a timed message in one of the race HUD's banners. A
// plain record the race rules fill and the HUD keeps, so it sits with the
// rules (IRaceHUD takes it) while keeping the HUD's namespace.

#include <cstdint>

#include "qx/QXString.h"

namespace zarn {
namespace layers {

struct HUDMessageOptions {
    // Empty text, type 0, the tuning table's message display time.
    HUDMessageOptions();
    // Background shown, the tuning table's message display time, priority
    // 0, text looked up in the string table.
    HUDMessageOptions(const qx::String& text, int32_t type);
    HUDMessageOptions(const qx::String& text, int32_t type, bool hideBackground, float duration, int32_t priority,
                      bool rawText)
        : m_Text(text),
          m_MessageType(type),
          m_HideBackground(hideBackground),
          m_Duration(duration),
          m_Priority(priority),
          m_RawText(rawText)
    {
    }

    // A string-table id, or the text itself when m_RawText is set.
    qx::String m_Text;
    // Profile actions: the points scored; event messages: the sender's kind.
    int32_t m_MessageType;
    // The event banner is drawn without its background entities.
    bool m_HideBackground;
    // Seconds the message stays fully shown.
    float m_Duration;
    // Higher wins: a message under a higher one on screen is dropped.
    int32_t m_Priority;
    bool m_RawText;
};

}  // namespace layers
}  // namespace zarn
