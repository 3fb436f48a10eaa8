#pragma once
// The debug menu's model: one process-wide flat list of (path, action)
// entries in which every branch on the way to an item is an entry of its own
// holding a NodeAction. Listing a branch filters the list by path.
//
// One lock guards the tree and the pointer to it: registration, removal,
// listing, Init and Shutdown all take it, so a module may register from a
// loader thread while a menu screen lists, and a registration that races
// the shutdown finds no tree instead of a destroyed one. The lock is
// recursive: an action released while the tree changes may itself reach
// the menu.

#include <boost/container/small_vector.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/ThreadLock.h"
#include "qx/debug/NamedAction.h"

namespace qx {
namespace serialization {
class Database;
}

namespace debug {

class ActionList {
public:
    typedef orvostl::vector<NamedAction> Listing;
    typedef boost::function<void(Listing&)> Sorter;

    struct SorterEntry {
        Sorter sorter;
        bool recursive;
    };

    // The entries the tree keeps inside itself before it allocates.
    static constexpr int kInlineEntries = 64;
    typedef boost::container::small_vector<NamedAction, kInlineEntries> Entries;

    // Makes a new empty tree; a tree that already exists goes with all its
    // entries.
    static void Init();
    // Destroys the tree; GetActionList returns null afterwards.
    static void Shutdown();
    // The tree, or null before Init and after Shutdown. Hold GetLock while
    // using it from a thread other than the one that runs Shutdown.
    static ActionList* GetActionList();
    // The lock of the tree; never destroyed.
    static ThreadLock& GetLock();

    ~ActionList();

    void Lock();
    void Unlock();

    // Splits at the last "/": parent before it, name after it, true. Without
    // a "/" the name is the whole path, parent is left as it was, false.
    static bool SplitPath(const String& path, String& name, String& parent);

    void EnsureBranchExists(const String& path);
    // Appends the entry, then the branches missing above it.
    void AddAction(const NamedAction& entry);
    // Replaces whatever stands at path (an item or a whole branch).
    void Add(const String& path, const boost::shared_ptr<IAction>& action);
    // Removes path and everything below it; the entries above stay.
    void Remove(const String& path);

    Sorter GetSorter(const String& path);
    // The entries directly below path (the top when empty), named by their
    // last segment, filtered by the whitelist. The listing stays valid until
    // the next GetActions, Init or Shutdown; take it under the lock.
    const Listing& GetActions(const String& path);

    // No value is read from or written to storage.
    void Load(const String& path, bool flag);
    void Save(const String& path);

    // Set by every Add and Remove and by DebugMenu::Refresh; the menu screen
    // reads and clears it on each update and lists again when it was set.
    void SetChanged();
    bool TakeChanged();

    const Entries& GetEntries() const { return m_Actions; }

private:
    ActionList();
    void InternalRemove(const String& path);

    Entries m_Actions;
    orvostl::vector<std::pair<String, boost::shared_ptr<serialization::Database>>> m_LoadedSets;
    Listing m_Listing;
    bool m_Changed;
    orvostl::map<String, SorterEntry> m_Sorters;

    // A plain pointer, valid at every moment of the program, even after the
    // exit-time clean-up has destroyed the last tree.
    static ActionList* s_ActionList;
};

}  // namespace debug
}  // namespace qx
