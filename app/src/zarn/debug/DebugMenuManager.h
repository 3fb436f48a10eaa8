#pragma once
// The registry of attached debug editors (TypeEditor.h): it owns every
// attached editor with the path it was attached under, so that an owner
// can detach the editors of one path when its object goes away and the
// application can detach them all before it tears the race down
// (ClearGameLayers, and its destruction).
//
// An editor keeps what it edits alive, so that an edited object (a car's
// driver, say) is destroyed only when the registry lets its editor go; and
// a driver's destructor removes its own path from the registry again. The
// registry therefore lets an editor go only once it is off the list, so a
// removal reached from inside that release finds a consistent list (and,
// here, nothing left to remove).
//
// Paths need not be unique: an editor attached twice under one path gives
// two entries, and one Remove of that path detaches both.
//
// Thread and owner: one registry, made on first use and deleted at engine
// shutdown (qx::SystemShutdownPointer), which releases its editors without
// detaching them (the debug menu goes too). Editors are attached on the
// event loader's worker task while the game thread waits on the loading
// screen, and removed and cleared on the game thread before the loader
// starts; the registry takes no lock of its own (the debug menu's tree
// locks its items).

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/debug/TypeEditor.h"

namespace zarn {
namespace debug {

class DebugMenuManager {
public:
    typedef boost::shared_ptr<TypeEditor> EditorPointer;
    typedef orvostl::vector<EditorPointer> EditorList;

    // Never null: after the engine's shutdown a fresh, empty registry is
    // made for a late caller.
    static DebugMenuManager* GetDebugMenuManager();

    DebugMenuManager() = default;
    ~DebugMenuManager();
    DebugMenuManager(const DebugMenuManager&) = delete;
    DebugMenuManager& operator=(const DebugMenuManager&) = delete;

    // Attaches the editor under the path, then keeps it (last). A null
    // editor is refused with a log line.
    void Add(const qx::String& path, const EditorPointer& editor);
    // Detaches and lets go every editor attached under exactly this path,
    // first to last; nothing when none is.
    void Remove(const qx::String& path);
    // Detaches and lets go every editor, first to last.
    void Clear();

    // The editors attached, in the order of attachment.
    const EditorList& GetEditors() const { return m_Editors; }

private:
    EditorList m_Editors;
};

}  // namespace debug
}  // namespace zarn
