#pragma once
// How every module puts development items into the debug menu: name the
// item by its "/"-separated path ("Core/Allocations/Format CSV") and hand
// over what it edits or runs. Registering a path again replaces its item.
//
// The items live in the tree made by qx::System::Init and destroyed by
// qx::System::Shutdown; a call while there is no tree does nothing. A path
// with a leading or trailing "/" or an empty segment is refused with a log
// line.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/debug/ChoiceAction.h"
#include "qx/debug/IAction.h"

namespace qx {
class Layer;
namespace debug {

class DebugMenu {
public:
    typedef orvostl::vector<String> PathList;

    static void Add(const String& path, bool* value);
    static void Add(const String& path, const boost::function<bool()>& getter,
                    const boost::function<void(bool)>& setter);
    static void Add(const String& path, const boost::function<float()>& getter,
                    const boost::function<void(float)>& setter, float min, float max);
    static void Add(const String& path, float* value, float min, float max);
    // The slider works in floats; a value written back drops its fraction
    // toward zero (3.7 stores 3, -2.7 stores -2).
    static void Add(const String& path, int* value, int min, int max);
    static void Add(const String& path, const boost::function<void()>& function);

    // Adds a choice over *value with no named values yet; add them through
    // the handle. The tree holds the same action, so values added later show
    // the next time the item is chosen.
    template <class T>
    static ChoiceActionRef<T> AddChoice(const String& path, T* value)
    {
        boost::shared_ptr<ChoiceAction<T>> action(new ChoiceAction<T>(value));
        InternalAdd(path, action);
        return ChoiceActionRef<T>(action);
    }

    // Removes the item or branch at path and everything below it.
    static void Remove(const String& path);
    // Makes the menu screens list again on their next update.
    static void Refresh();
    // Saved values are not kept: asks the tree, which reads nothing.
    static void Load(const String& path);

    // Paths whose values would be saved when the menu closes; starts as the
    // single path "Core". Duplicates stay.
    static void AddAutosaveItem(const String& path);
    static const PathList& GetAutosaveItems();
    static void ForEachAutosaveItem(boost::function<void(const String&)> function);
    static void SaveAllAutosaveItems();

    // Path prefixes, compared character by character, that limit what any
    // listing shows; an empty whitelist shows everything.
    static void AddWhitelistItem(const String& prefix);
    static const PathList& GetWhitelistItems();
    static bool IsWhitelisted(const String& path);

    // The layer the menu shows on, made on first use by the installed
    // factory (the module of the menu's screens installs one), or a
    // placeholder that draws nothing when there is none or it makes none;
    // the application pushes it as its layer stack's overlay.
    typedef boost::function<boost::shared_ptr<Layer>()> LayerFactory;
    static boost::shared_ptr<Layer> GetDebugMenuLayer();
    // For layers made from now on; an empty function puts the placeholder
    // back.
    static void SetDebugMenuLayerFactory(const LayerFactory& factory);
    // Where taps open the menu, in the layer's points; stored, then the
    // layer is made if it is not yet. (-1, -1, -1, -1) until set: no tap
    // opens the menu.
    static void SetActivationRegion(const BaseRectangle<int>& region);
    static BaseRectangle<int> GetActivationRegion();
    // Whether taps in the region open the menu at all: a setting of the
    // machine, off unless turned on, so that players never reach the
    // cheats. The menu's commands run either way.
    static void SetGestureEnabled(bool enabled);
    static bool IsGestureEnabled();
    // Drops the menu's hold on that layer.
    static void ReleaseDebugMenuLayer();

    // True for a path without a leading or trailing "/" and without an empty
    // segment.
    static bool IsValidPath(const String& path);

private:
    static void InternalAdd(const String& path, const boost::shared_ptr<IAction>& action);
};

}  // namespace debug
}  // namespace qx
