#include "zarn/debug/TypeEditor.h"

namespace zarn {
namespace debug {

void TypeEditor::AddToDebugMenu(const qx::String& path)
{
    m_MenuPath = path;
    OnAddedToDebugMenu(m_MenuPath);
}

void TypeEditor::RemoveFromDebugMenu()
{
    // A copy: the editor may be attached again from inside its own removal.
    const qx::String path = m_MenuPath;
    OnRemovedFromDebugMenu(path);
}

}  // namespace debug
}  // namespace zarn
