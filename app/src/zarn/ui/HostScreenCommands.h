#pragma once
// The game's side of the hosts' screen commands (qx::IApplication's
// ShowScreen, FindTapPoint and IsScriptConditionMet): screens asked for
// from any thread, shown on the game thread at its next frame; where a tap
// on a named entity of the top screen lands; whether a screen is in a
// state.
//
// The top screen is the uppermost screen layer (zarn::ui::LayoutLayer) on
// the layer stack. Showing a screen: the top screen transitions to it when
// it owns the id or the id is no sample screen; a sample screen
// (SampleLayoutLayer) that the top screen does not own is pushed over
// everything; with no screen up, the factory's layer of the id is pushed.

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/IApplication.h"
#include "qx/ThreadLock.h"

namespace qx {
class LayerStack;
}  // namespace qx

namespace zarn {
namespace ui {

class LayoutLayer;

class HostScreenCommands {
public:
    // Any thread: the screen is shown at the next RunRequests. True.
    bool RequestScreen(int32_t screenId);
    // Game thread, before the layers update: shows the screens asked for,
    // in order, sample screens in the colour of the selected career
    // (zarn::gamedata::CareerType). A screen that cannot be shown is dropped
    // with a log line.
    void RunRequests(qx::LayerStack& stack, int career = 0);
    // Game thread: shows the screen at once; false, with a log line, when
    // no layer could be made for it.
    static bool ShowScreen(qx::LayerStack& stack, int32_t screenId, int career = 0);

    // The game thread, or while it stands still. Null without a screen.
    static boost::shared_ptr<LayoutLayer> GetTopScreen(const qx::LayerStack& stack);
    // The target as qx::IApplication::FindTapPoint reads it, in the
    // device's points; false, with a log line, when there is no such target.
    static bool FindTapPoint(const qx::LayerStack& stack, const std::string& target, float& x, float& y);
    // A screen layer on the stack shows the screen in the state.
    static bool IsConditionMet(const qx::LayerStack& stack, const qx::ScriptScreenCondition& condition);

private:
    qx::ThreadLock m_Lock;
    std::vector<int32_t> m_Requests;
};

}  // namespace ui
}  // namespace zarn
