/*
 * Pulses the alpha of a layout entity from the frame time it adds up, and reports pointer releases
 * as taps. The clock runs on while the entity is hidden, so showing it again does not restart the
 * pulse.
 */
#include "zarn/ui/TapToContinue.h"

#include <cmath>
#include <cstdint>

#include "qx/EngineEvents.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/layout/AbstractColoredEntity.h"

namespace zarn {
namespace ui {

TapToContinue::TapToContinue(const boost::shared_ptr<qx::layout::AbstractColoredEntity>& entity, bool visible)
    : m_Entity(entity)
{
    SetVisible(visible);
}

TapToContinue::~TapToContinue()
{
    if (m_Entity)
        m_Entity->SetAlpha(255);
}

void TapToContinue::SetVisible(bool visible)
{
    if (m_Entity)
        m_Entity->visible = visible;
}

unsigned char TapToContinue::GetPulseAlpha(float seconds)
{
    // The sine's range of -1 to 1 becomes 0 to 255: at 0 seconds it gives 127.5, cut to alpha 127.
    const float value = (std::sin(kPulseRate * seconds) + 1.0f) * 127.5f;
    // To an unsigned integer, then its low byte; the sum never leaves
    // 0..255 but for rounding at the top.
    const uint32_t whole = value > 0.0f ? static_cast<uint32_t>(value) : 0u;
    return static_cast<unsigned char>(whole > 255u ? 255u : whole);
}

void TapToContinue::Update(const qx::Timestep& step)
{
    m_Time += static_cast<float>(step.GetMilliseconds()) * 0.001f;
    if (m_Entity)
        m_Entity->SetAlpha(GetPulseAlpha(m_Time));
}

bool TapToContinue::OnEvent(const qx::Event& event)
{
    return event.GetEventId() == qx::kPointerReleaseEventId;
}

}  // namespace ui
}  // namespace zarn
