/*
 * Turns registrations into action objects and files them by path in the shared ActionList, once
 * the path has passed a syntax check. Float and int variables are reached through bound getters
 * and setters, so both end up on the same float slider. Calls on the tree look it up while holding
 * ActionList's lock. The autosave and whitelist paths live apart from the tree, in two lists with
 * a lock apiece, and read as empty once shutdown has released them.
 */
#include "qx/debug/DebugMenu.h"

#include <boost/bind/bind.hpp>

#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/BooleanAction.h"
#include "qx/debug/BooleanValueAction.h"
#include "qx/debug/FloatAction.h"
#include "qx/debug/FunctionAction.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace debug {

namespace {

// The action keeps the bare pointer, so the variable must outlive the item. An int beyond 16777216
// in magnitude may be rounded: 16777217 reads as 16777216.
template <class T>
float FloatValueActionGetter(T* value)
{
    return static_cast<float>(*value);
}

template <class T>
void FloatValueActionSetter(T* value, float v)
{
    *value = static_cast<T>(v);
}

// An int slider's value, truncated toward zero; values beyond the int range
// (only reachable through a range wider than int) are held at its ends
// rather than converted out of range.
template <>
void FloatValueActionSetter<int>(int* value, float v)
{
    // Float holds this bound exactly, while 2147483647 would round up to it. Both tests are
    // negated so that NaN, which fails every comparison, takes the first branch and the last cast
    // gets a value that int can hold; 3e9 stores 2147483647.
    constexpr float kIntLimit = 2147483648.0f;
    if (!(v > -kIntLimit))
        *value = -2147483647 - 1;
    else if (!(v < kIntLimit))
        *value = 2147483647;
    else
        *value = static_cast<int>(v);
}

// The autosave list and the whitelist: made on first use, released by the
// shutdown list. Registrations and listings may come from several threads,
// so each list has a lock; the locks are never destroyed.
struct PathListHolder {
    explicit PathListHolder(const char* first) : owner(boost::shared_ptr<DebugMenu::PathList>(new DebugMenu::PathList))
    {
        // Null leaves the list empty, as the whitelist needs: a first entry there would hide the
        // paths that do not begin with it.
        if (first)
            owner.Get()->push_back(StringFromCString(first));
    }
    SystemShutdownSharedPointer<DebugMenu::PathList> owner;
};

ThreadLock& AutosaveLock()
{
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

ThreadLock& WhitelistLock()
{
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

// Null once the shutdown list has run.
DebugMenu::PathList* AutosaveList()
{
    static PathListHolder holder("Core");
    return holder.owner.Get().get();
}

DebugMenu::PathList* Whitelist()
{
    static PathListHolder holder(nullptr);
    return holder.owner.Get().get();
}

// Stands in for a released list so that the getters can still return a reference; it is never
// deleted, so the reference stays valid during exit.
const DebugMenu::PathList& EmptyList()
{
    static const DebugMenu::PathList* empty = new DebugMenu::PathList;
    return *empty;
}

void SaveAutosaveItem(const String& path)
{
    ThreadLockGuard guard(ActionList::GetLock());
    if (ActionList* tree = ActionList::GetActionList())
        tree->Save(path);
}

}  // namespace

bool DebugMenu::IsValidPath(const String& path)
{
    // The empty test comes first because front and back are undefined on an empty string.
    if (path.empty() || path.front() == L'/' || path.back() == L'/')
        return false;
    return path.find(L"//") == String::npos;
}

void DebugMenu::InternalAdd(const String& path, const boost::shared_ptr<IAction>& action)
{
    if (!IsValidPath(path)) {
        QX_LOG(log::warn) << "DebugMenu: refusing item at malformed path \"" << path << "\"\n";
        return;
    }
    // One hold of the lock covers both lookup and insertion, so the tree found is the one added to
    // for all threads that respect this lock.
    ThreadLockGuard guard(ActionList::GetLock());
    if (ActionList* tree = ActionList::GetActionList())
        tree->Add(path, action);
}

void DebugMenu::Add(const String& path, bool* value)
{
    InternalAdd(path, boost::shared_ptr<IAction>(new BooleanValueAction(value)));
}

void DebugMenu::Add(const String& path, const boost::function<bool()>& getter,
                    const boost::function<void(bool)>& setter)
{
    InternalAdd(path, boost::shared_ptr<IAction>(new BooleanAction(getter, setter)));
}

void DebugMenu::Add(const String& path, const boost::function<float()>& getter,
                    const boost::function<void(float)>& setter, float min, float max)
{
    InternalAdd(path, boost::shared_ptr<IAction>(new FloatAction(getter, setter, min, max)));
}

void DebugMenu::Add(const String& path, float* value, float min, float max)
{
    InternalAdd(path, boost::shared_ptr<IAction>(new FloatAction(
                          boost::bind(&FloatValueActionGetter<float>, value),
                          boost::bind(&FloatValueActionSetter<float>, value, boost::placeholders::_1), min, max)));
}

void DebugMenu::Add(const String& path, int* value, int min, int max)
{
    // Range ends are rounded to float too: a max of 2147483647 becomes 2147483648, which the
    // setter brings back to the largest int.
    InternalAdd(path, boost::shared_ptr<IAction>(new FloatAction(
                          boost::bind(&FloatValueActionGetter<int>, value),
                          boost::bind(&FloatValueActionSetter<int>, value, boost::placeholders::_1),
                          static_cast<float>(min), static_cast<float>(max))));
}

void DebugMenu::Add(const String& path, const boost::function<void()>& function)
{
    InternalAdd(path, boost::shared_ptr<IAction>(new FunctionAction(function)));
}

void DebugMenu::Remove(const String& path)
{
    ThreadLockGuard guard(ActionList::GetLock());
    if (ActionList* tree = ActionList::GetActionList())
        tree->Remove(path);
}

void DebugMenu::Refresh()
{
    ThreadLockGuard guard(ActionList::GetLock());
    if (ActionList* tree = ActionList::GetActionList())
        tree->SetChanged();
}

void DebugMenu::Load(const String& path)
{
    ThreadLockGuard guard(ActionList::GetLock());
    if (ActionList* tree = ActionList::GetActionList())
        tree->Load(path, true);
}

void DebugMenu::AddAutosaveItem(const String& path)
{
    ThreadLockGuard guard(AutosaveLock());
    if (PathList* list = AutosaveList())
        list->push_back(path);
}

const DebugMenu::PathList& DebugMenu::GetAutosaveItems()
{
    ThreadLockGuard guard(AutosaveLock());
    PathList* list = AutosaveList();
    return list ? *list : EmptyList();
}

void DebugMenu::ForEachAutosaveItem(boost::function<void(const String&)> function)
{
    // A copy, so that a function that adds paths cannot break the walk.
    PathList paths;
    {
        // Released before the callbacks run, so that saving does not hold this lock while it takes
        // the tree's, and paths added by a callback wait for the next walk.
        ThreadLockGuard guard(AutosaveLock());
        if (PathList* list = AutosaveList())
            paths = *list;
    }
    for (const String& path : paths)
        function(path);
}

void DebugMenu::SaveAllAutosaveItems()
{
    ForEachAutosaveItem(&SaveAutosaveItem);
}

void DebugMenu::AddWhitelistItem(const String& prefix)
{
    ThreadLockGuard guard(WhitelistLock());
    if (PathList* list = Whitelist())
        list->push_back(prefix);
}

const DebugMenu::PathList& DebugMenu::GetWhitelistItems()
{
    ThreadLockGuard guard(WhitelistLock());
    PathList* list = Whitelist();
    return list ? *list : EmptyList();
}

bool DebugMenu::IsWhitelisted(const String& path)
{
    ThreadLockGuard guard(WhitelistLock());
    PathList* list = Whitelist();
    // A released list admits everything, just as an empty one does.
    if (!list || list->empty())
        return true;
    // The comparison cuts the path to the prefix's length, ignoring segment borders: Core/Al
    // admits Core/Allocations but not the shorter Core.
    for (const String& prefix : *list)
        if (path.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

}  // namespace debug
}  // namespace qx
