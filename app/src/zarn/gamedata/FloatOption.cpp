/*
 * Reads, clamps and writes one float field of the save, with GetValue as the reading that SetValue
 * compares against and the debug menu shows.
 */
#include "zarn/gamedata/FloatOption.h"

#include <algorithm>

#include "general/DebugMenuNames.h"
#include "qx/debug/DebugMenu.h"
#include "zarn/gamedata/OptionsLog.h"

namespace zarn {
namespace gamedata {

FloatOption::FloatOption(const qx::String& key, const qx::String& debugName, float min, float max,
                         float defaultValue, const SaveDataSource& source)
    : Option(key, debugName, source), m_Min(min), m_Max(max), m_Default(defaultValue)
{
}

float FloatOption::GetValue() const
{
    const float value = InternalGetRoot().Get<float>(m_Key, m_Default);
    // Tested before the clamp, since NaN fails both comparisons and would pass through, and an
    // infinity would turn into an end of the range.
    if (!qx::IsFinite(value)) {
        QX_LOG(g_OptionsWarn) << "Options: saved " << m_Key << " is " << value << "; read as " << m_Default << "\n";
        return m_Default;
    }
    return std::min(std::max(value, m_Min), m_Max);
}

void FloatOption::SetValue(float value)
{
    QX_FAIL_NOT_FINITE(g_OptionsWarn, value);
    // GetValue clamps, so with a range of 0 to 1 and 1.4 stored, setting 1 writes nothing.
    if (value == GetValue())
        return;
    InternalWrite(value);
}

void FloatOption::ResetToDefault()
{
    SetValue(m_Default);
}

void FloatOption::AddToDebugMenu(const qx::String& basePath) const
{
    // The menu's functions hold this bare pointer, so the option must outlive the item.
    FloatOption* self = const_cast<FloatOption*>(this);
    qx::debug::DebugMenu::Add(general::CombineDebugMenuItemNames(basePath, m_DebugName),
                              boost::function<float()>([self] { return self->GetValue(); }),
                              boost::function<void(float)>([self](float v) { self->SetValue(v); }), m_Min, m_Max);
}

}  // namespace gamedata
}  // namespace zarn
