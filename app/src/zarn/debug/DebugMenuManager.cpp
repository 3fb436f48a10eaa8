#include "zarn/debug/DebugMenuManager.h"

#include <utility>

#include "qx/log/LogBuffer.h"
#include "zarn/debug/ShutdownInstance.h"

namespace zarn {
namespace debug {

namespace {

// "Debug/DebugMenuManager/warn", on: refused editors.
qx::log::LogBuffer g_RegistryWarn("Debug/DebugMenuManager/warn", &qx::log::warn, true, false);

}  // namespace

DebugMenuManager* DebugMenuManager::GetDebugMenuManager()
{
    return GetShutdownInstance<DebugMenuManager>();
}

DebugMenuManager::~DebugMenuManager()
{
    // Released without detaching; off the list first, as everywhere here.
    EditorList editors;
    editors.swap(m_Editors);
    while (!editors.empty())
        editors.pop_back();
}

void DebugMenuManager::Add(const qx::String& path, const EditorPointer& editor)
{
    if (!editor) {
        QX_LOG(g_RegistryWarn) << "DebugMenuManager: no editor to attach under \"" << path << "\"\n";
        return;
    }
    editor->AddToDebugMenu(path);
    m_Editors.push_back(editor);
}

void DebugMenuManager::Remove(const qx::String& path)
{
    // Each match is taken off the list before it is detached and let go:
    // either may reach the registry again (a driver's destructor removes
    // its path), and the walk starts over after each, as that may have
    // changed the list.
    for (;;) {
        EditorList::iterator match = m_Editors.begin();
        while (match != m_Editors.end() && (*match)->GetMenuPath() != path)
            ++match;
        if (match == m_Editors.end())
            return;
        EditorPointer editor = std::move(*match);
        m_Editors.erase(match);
        editor->RemoveFromDebugMenu();
        editor.reset();
    }
}

void DebugMenuManager::Clear()
{
    while (!m_Editors.empty()) {
        EditorPointer editor = std::move(m_Editors.front());
        m_Editors.erase(m_Editors.begin());
        editor->RemoveFromDebugMenu();
        editor.reset();
    }
}

}  // namespace debug
}  // namespace zarn
