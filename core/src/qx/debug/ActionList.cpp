#include "qx/debug/ActionList.h"

#include "qx/debug/DebugMenu.h"
#include "qx/debug/NodeAction.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace debug {

namespace {

const wchar_t kSeparator = L'/';

// True when name is path itself or lies below it.
bool IsAtOrBelow(const String& name, const String& path)
{
    if (name.compare(0, path.size(), path) != 0)
        return false;
    return name.size() == path.size() || name[path.size()] == kSeparator;
}

}  // namespace

ActionList* ActionList::s_ActionList = nullptr;

namespace {

// Destroys a tree still held when the program exits.
struct ExitCleanup {
    ~ExitCleanup() { ActionList::Shutdown(); }
};
ExitCleanup g_ExitCleanup;

}  // namespace

ThreadLock& ActionList::GetLock()
{
    // Never destroyed: registrations may race the tree's end at exit.
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

ActionList::ActionList() : m_Changed(true) {}

ActionList::~ActionList() = default;

void ActionList::Init()
{
    ThreadLockGuard guard(GetLock());
    // The old tree's actions are released only once the new tree is in
    // place, so an action's destructor that reaches the menu finds a tree.
    ActionList* old = s_ActionList;
    s_ActionList = new ActionList;
    delete old;
}

void ActionList::Shutdown()
{
    ThreadLockGuard guard(GetLock());
    ActionList* old = s_ActionList;
    s_ActionList = nullptr;
    delete old;
}

ActionList* ActionList::GetActionList()
{
    return s_ActionList;
}

void ActionList::Lock()
{
    GetLock().Lock();
}

void ActionList::Unlock()
{
    GetLock().Unlock();
}

bool ActionList::SplitPath(const String& path, String& name, String& parent)
{
    const String::size_type i = path.rfind(kSeparator);
    if (i == String::npos) {
        name = path;
        return false;
    }
    parent = path.substr(0, i);
    name = path.substr(i + 1);
    return true;
}

void ActionList::EnsureBranchExists(const String& path)
{
    for (const NamedAction& entry : m_Actions)
        if (entry.name == path)
            return;
    NamedAction branch;
    branch.name = path;
    branch.action.reset(new NodeAction);
    AddAction(branch);
}

void ActionList::AddAction(const NamedAction& entry)
{
    ThreadLockGuard guard(GetLock());
    m_Actions.push_back(entry);
    String name;
    String parent;
    if (SplitPath(entry.name, name, parent))
        EnsureBranchExists(parent);
}

void ActionList::Add(const String& path, const boost::shared_ptr<IAction>& action)
{
    if (!action) {
        QX_LOG(log::warn) << "DebugMenu: refusing an item without an action at \"" << path << "\"\n";
        return;
    }
    ThreadLockGuard guard(GetLock());
    InternalRemove(path);
    NamedAction entry;
    entry.name = path;
    entry.action = action;
    AddAction(entry);
    // Saved values would be restored here from m_LoadedSets, keyed by the
    // item's full path; no value set is ever loaded (debug values are not
    // kept between runs), so there is nothing to restore.
    m_Changed = true;
}

void ActionList::Remove(const String& path)
{
    ThreadLockGuard guard(GetLock());
    InternalRemove(path);
    m_Changed = true;
}

void ActionList::InternalRemove(const String& path)
{
    // The removed actions are released after the list is consistent again.
    Entries removed;
    Entries::iterator out = m_Actions.begin();
    for (Entries::iterator it = m_Actions.begin(); it != m_Actions.end(); ++it) {
        if (IsAtOrBelow(it->name, path)) {
            removed.push_back(*it);
            continue;
        }
        if (out != it)
            *out = *it;
        ++out;
    }
    m_Actions.erase(out, m_Actions.end());
}

ActionList::Sorter ActionList::GetSorter(const String& path)
{
    String p = path;
    for (;;) {
        orvostl::map<String, SorterEntry>::const_iterator it = m_Sorters.find(p);
        if (it != m_Sorters.end() && (it->second.recursive || p == path))
            return it->second.sorter;
        if (p.empty())
            return Sorter();
        // The parent of a single segment is the top.
        String name;
        String parent;
        if (!SplitPath(p, name, parent))
            parent.clear();
        p = parent;
    }
}

const ActionList::Listing& ActionList::GetActions(const String& path)
{
    ThreadLockGuard guard(GetLock());
    m_Listing.clear();
    for (const NamedAction& entry : m_Actions) {
        const String::size_type last = entry.name.rfind(kSeparator);
        if (path.empty()) {
            if (last != String::npos)
                continue;
            if (DebugMenu::IsWhitelisted(entry.name))
                m_Listing.push_back(entry);
            continue;
        }
        if (last != path.size() || entry.name.compare(0, path.size(), path) != 0)
            continue;
        if (!DebugMenu::IsWhitelisted(entry.name))
            continue;
        NamedAction item;
        item.name = entry.name.substr(last + 1);
        item.action = entry.action;
        m_Listing.push_back(item);
    }
    Sorter sorter = GetSorter(path);
    if (!sorter.empty())
        sorter(m_Listing);
    return m_Listing;
}

void ActionList::Load(const String& /*path*/, bool /*flag*/) {}

void ActionList::Save(const String& /*path*/) {}

void ActionList::SetChanged()
{
    ThreadLockGuard guard(GetLock());
    m_Changed = true;
}

bool ActionList::TakeChanged()
{
    ThreadLockGuard guard(GetLock());
    const bool changed = m_Changed;
    m_Changed = false;
    return changed;
}

}  // namespace debug
}  // namespace qx
