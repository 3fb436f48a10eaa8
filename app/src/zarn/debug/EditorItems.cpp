/*
 * Items go onto the menu and their paths into a list, and that list, not the edited object,
 * decides what is removed later. A separate helper turns a menu float into an int.
 */
#include "zarn/debug/EditorItems.h"

#include <cmath>

#include "qx/debug/DebugMenu.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace zarn {
namespace debug {

namespace {

// "Debug/Editors/warn", on: menu values an editor cannot use.
qx::log::LogBuffer g_EditorWarn("Debug/Editors/warn", &qx::log::warn, true, false);

}  // namespace

void EditorItems::AddNumber(const qx::String& path, const Getter& getter, const Setter& setter, float min,
                            float max)
{
    qx::debug::DebugMenu::Add(path, getter, setter, min, max);
    m_Paths.push_back(path);
}

void EditorItems::AddFunction(const qx::String& path, const boost::function<void()>& function)
{
    qx::debug::DebugMenu::Add(path, function);
    m_Paths.push_back(path);
}

void EditorItems::RemoveAll()
{
    orvostl::vector<qx::String> paths;
    // The member list is emptied before the first Remove, so a second call finds nothing to take
    // away.
    paths.swap(m_Paths);
    for (const qx::String& path : paths)
        qx::debug::DebugMenu::Remove(path);
}

bool TruncateMenuValue(float value, int& whole, const char* what)
{
    // 2^31 as a float: every float below it truncates into an int.
    const float limit = 2147483648.0f;
    // NaN fails both range comparisons, so only the finite test stops it. -2^31 itself fits an int
    // and passes.
    QX_FAIL_COND_V(!std::isfinite(value) || value >= limit || value < -limit, g_EditorWarn, false,
                   what << " " << value);
    whole = static_cast<int>(value);
    return true;
}

}  // namespace debug
}  // namespace zarn
