#pragma once
// The base of the debug editors: an object that puts the values and
// commands of one live game object (a car, the physics world, the race
// cameras) into the debug menu under a path while it is attached, and takes
// them all away again when detached. Editors are attached and owned by the
// registry (DebugMenuManager.h).
//
// What every editor promises: OnAddedToDebugMenu adds items only under
// paths that begin with the path given; OnRemovedFromDebugMenu, given the
// same path, removes every item it added, so that no item is left that
// refers to the edited object or to the editor. Item paths are the path
// and the editor's own suffixes joined by plain concatenation (suffixes
// that need a separator begin with "/").
//
// Editors are made into a boost::shared_ptr of their own type, which
// destroys them as that type: the base has no virtual destructor, and a
// protected one so that nothing deletes an editor through it (each
// editor class is final, so nothing derives from one with a public
// destructor of its own).
//
// Threads: attached on the event loader's worker task while the game thread
// shows the loading screen, detached on the game thread; never both at
// once.

#include "qx/QXString.h"

namespace zarn {
namespace debug {

class TypeEditor {
public:
    // Stores the path, then adds the editor's items under it.
    void AddToDebugMenu(const qx::String& path);
    // Removes the items added under the stored path.
    void RemoveFromDebugMenu();
    // The path the editor was last attached under; empty before.
    const qx::String& GetMenuPath() const { return m_MenuPath; }

    virtual void OnAddedToDebugMenu(const qx::String& path) = 0;
    virtual void OnRemovedFromDebugMenu(const qx::String& path) = 0;

protected:
    TypeEditor() = default;
    ~TypeEditor() = default;
    TypeEditor(const TypeEditor&) = default;
    TypeEditor& operator=(const TypeEditor&) = default;

private:
    qx::String m_MenuPath;
};

}  // namespace debug
}  // namespace zarn
