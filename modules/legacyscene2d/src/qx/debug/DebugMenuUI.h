#pragma once
// The debug menu's panel: one level of the menu's tree as a scrolling
// column of rows (DebugMenuPanel), a side column with the close button over
// the back button (which shows the current path), and, for a number or a
// choice entry, an editing panel beside the list (a slider, or a scrolling
// column of the choices). Tapping a branch row lists that branch; Back
// steps up a level (at the top it dismisses the menu); the close button
// dismisses it from any level. A change of the tree is listed again at the
// next update.
//
// Game thread only; the panel's lock guards its children while rows are
// rebuilt, an editing panel changes, and the layer draws.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/ThreadLock.h"
#include "qx/log/LogBuffer.h"
#include "qx/ui/Panel.h"

namespace qx {
class IFont;
namespace ui {
class ScrollViewport;
}
namespace debug {

class DebugBackButton;
class DebugCloseButton;

// The column of rows; named after the path it lists.
class DebugMenuPanel : public ui::Panel {
public:
    DebugMenuPanel();
    ~DebugMenuPanel() override;
};

class DebugMenuUI : public ui::Panel {
public:
    // Points added to a row's height and the buttons' sides.
    static float Padding;
    // Shows the tap bar of the activation gesture.
    static bool EnableTapDisplay;
    // Keeps the touches of the activation gesture from the layers below.
    static bool EnableTapBlocking;

    // The platform's default font at size 14, made on first use and held
    // until the engine's shutdown; null where the platform has none.
    static const boost::shared_ptr<IFont>& GetFont();

    DebugMenuUI();
    ~DebugMenuUI() override;

    bool OnEvent(const Event& event) override;
    // The node's update, then a new listing when the tree changed.
    void OnUpdate(const Timestep& step) override;

    void SetDismissHandler(const boost::function<void()>& handler) { m_DismissHandler = handler; }
    // Shows the widget beside the list (replacing one shown); empty removes
    // the one shown.
    void SetActionPanel(const boost::shared_ptr<ui::Widget>& panel);
    // Lists the current level.
    void OnActivate();
    // Steps up one level; at the top, dismisses.
    void OnBack();

    const String& GetCurrentPath() const { return m_CurrentPath; }
    const boost::shared_ptr<DebugMenuPanel>& GetItemPanel() const { return m_ItemPanel; }
    const boost::shared_ptr<ui::Widget>& GetActionPanel() const { return m_ActionPanel; }
    const boost::shared_ptr<ui::ScrollViewport>& GetScrollViewport() const { return m_ScrollViewport; }
    const boost::shared_ptr<DebugBackButton>& GetBackButton() const { return m_BackButton; }
    const boost::shared_ptr<DebugCloseButton>& GetCloseButton() const { return m_CloseButton; }
    ThreadLock& GetLock() { return m_Lock; }

private:
    void InternalRemoveActionPanel();
    void InternalOnItemClick(const String& name, const boost::shared_ptr<class IAction>& action);

    String m_CurrentPath;
    log::LogBuffer m_Log;
    boost::shared_ptr<ui::ScrollViewport> m_ScrollViewport;
    boost::shared_ptr<DebugMenuPanel> m_ItemPanel;
    boost::shared_ptr<ui::Widget> m_ActionPanel;
    boost::shared_ptr<ui::Panel> m_SidePanel;
    boost::shared_ptr<DebugCloseButton> m_CloseButton;
    boost::shared_ptr<DebugBackButton> m_BackButton;
    boost::function<void()> m_DismissHandler;
    ThreadLock m_Lock;
};

}  // namespace debug
}  // namespace qx
