/*
 * Reads and writes one on/off setting through the save root that Option supplies, with the default
 * standing in when nothing readable is stored. ResetToDefault and the debug menu both go through
 * SetValue, so they share its test for a changed value.
 */
#include "zarn/gamedata/BoolOption.h"

#include "general/DebugMenuNames.h"
#include "qx/debug/DebugMenu.h"

namespace zarn {
namespace gamedata {

BoolOption::BoolOption(const qx::String& key, const qx::String& debugName, bool defaultValue,
                       const SaveDataSource& source)
    : Option(key, debugName, source), m_Default(defaultValue)
{
}

bool BoolOption::GetValue() const
{
    return InternalGetRoot().Get<bool>(m_Key, m_Default);
}

void BoolOption::SetValue(bool value)
{
    // The comparison is with the value in effect, not with the field: setting the default while no
    // field is stored writes nothing.
    if (value == GetValue())
        return;
    InternalWrite(value);
}

void BoolOption::ResetToDefault()
{
    SetValue(m_Default);
}

void BoolOption::AddToDebugMenu(const qx::String& basePath) const
{
    // The menu lives as long as the options: the application removes its
    // items before it destroys them.
    BoolOption* self = const_cast<BoolOption*>(this);
    qx::debug::DebugMenu::Add(general::CombineDebugMenuItemNames(basePath, m_DebugName),
                              boost::function<bool()>([self] { return self->GetValue(); }),
                              boost::function<void(bool)>([self](bool v) { self->SetValue(v); }));
}

}  // namespace gamedata
}  // namespace zarn
