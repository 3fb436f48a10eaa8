/*
 * Reads and writes one whole-number setting through the save root that the base class fetches for
 * each call. Reads replace an out-of-range number with the default. Writes pass the range check
 * first and then a comparison with the current reading, so resets and debug-menu edits obey the
 * same two rules.
 */
#include "zarn/gamedata/IntOption.h"

#include "general/DebugMenuNames.h"
#include "qx/debug/DebugMenu.h"
#include "zarn/gamedata/OptionsLog.h"

namespace zarn {
namespace gamedata {

IntOption::IntOption(const qx::String& key, const qx::String& debugName, int min, int max, int defaultValue,
                     const SaveDataSource& source)
    : Option(key, debugName, source), m_Min(min), m_Max(max), m_Default(defaultValue)
{
}

int IntOption::GetValue() const
{
    const qx::serialization::Object root = InternalGetRoot();
    const int value = root.Get<int>(m_Key, m_Default);
    if (value < m_Min || value > m_Max) {
        QX_LOG(g_OptionsWarn) << "Options: saved " << m_Key << " " << value << " is outside " << m_Min << " to "
                              << m_Max << "; read as " << m_Default << "\n";
        return m_Default;
    }
    return value;
}

// A missing field reads as the default, so setting the default leaves it missing and the option's
// unsaved flag untouched.
void IntOption::SetValue(int value)
{
    QX_FAIL_COND(value < m_Min || value > m_Max, g_OptionsWarn,
                 m_Key << " " << value << " is outside " << m_Min << " to " << m_Max);
    if (value == GetValue())
        return;
    InternalWrite(value);
}

void IntOption::ResetToDefault()
{
    // The default must lie within the range, or this call is refused like any other.
    SetValue(m_Default);
}

void IntOption::AddToDebugMenu(const qx::String& basePath) const
{
    // The menu's setter needs a non-const option. Both callbacks keep this bare pointer, so the
    // option must outlive its menu item.
    IntOption* self = const_cast<IntOption*>(this);
    qx::debug::DebugMenu::Add(
        general::CombineDebugMenuItemNames(basePath, m_DebugName),
        boost::function<float()>([self] { return static_cast<float>(self->GetValue()); }),
        boost::function<void(float)>([self](float v) { self->SetValue(static_cast<int>(v)); }),
        static_cast<float>(m_Min), static_cast<float>(m_Max));
}

}  // namespace gamedata
}  // namespace zarn
