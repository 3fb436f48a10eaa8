/*
 * Builds the menu screen and moves through the tree of actions. m_CurrentPath names the branch on
 * show, and OnActivate() rebuilds the rows from it. A click on a row either opens a branch, puts
 * an editor beside the list or runs the action, while the back button shortens the path and
 * dismisses the menu at the top level. Once the screen is built, its children are changed under
 * m_Lock, and the tree is read under a lock of its own.
 */
#include "qx/debug/DebugMenuUI.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qx/IFont.h"
#include "qx/SystemShutdown.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/ChoiceActionBase.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuItem.h"
#include "qx/debug/DebugMenuItemClickEvent.h"
#include "qx/debug/FloatAction.h"
#include "qx/debug/FunctionAction.h"
#include "qx/ui/Button.h"
#include "qx/ui/HBox.h"
#include "qx/ui/ScrollViewport.h"
#include "qx/ui/Slider.h"
#include "qx/ui/VBox.h"

namespace qx {
namespace debug {

float DebugMenuUI::Padding = 50.0f;
bool DebugMenuUI::EnableTapDisplay = false;
bool DebugMenuUI::EnableTapBlocking = false;

namespace {

constexpr float kFontSize = 14.0f;

// The panel's settings, registered by every panel built (again it only
// replaces the same items), so that a menu tree made afresh has them too.
void RegisterSettings()
{
    // The addresses are those of static members, so they stay valid after the panel that
    // registered them is gone.
    DebugMenu::Add(L"Core/Debug Menu/Padding", &DebugMenuUI::Padding, 0.0f, 50.0f);
    DebugMenu::Add(L"Core/Debug Menu/Display Taps", &DebugMenuUI::EnableTapDisplay);
    DebugMenu::Add(L"Core/Debug Menu/Block Taps", &DebugMenuUI::EnableTapBlocking);
}

}  // namespace

const boost::shared_ptr<IFont>& DebugMenuUI::GetFont()
{
    static SystemShutdownSharedPointer<IFont>* holder = nullptr;
    // A holder whose font has gone is replaced, so the font can be made again on demand. If
    // creation gives null, callers get null and the next call tries again. The holder is a plain
    // pointer, so no destructor runs for it at program exit.
    if (!holder || !holder->Get()) {
        delete holder;
        holder = new SystemShutdownSharedPointer<IFont>(IFont::CreateDefaultFont(kFontSize));
    }
    return holder->Get();
}

DebugMenuPanel::DebugMenuPanel() : ui::Panel(ui::Vbox(), String()) {}

DebugMenuPanel::~DebugMenuPanel() = default;

DebugMenuUI::DebugMenuUI()
    : ui::Panel(ui::Hbox(), String()),
      m_Log("DebugMenu/trace", &log::trace, false, false),
      m_ScrollViewport(boost::make_shared<ui::ScrollViewport>(false, true)),
      m_ItemPanel(boost::make_shared<DebugMenuPanel>()),
      m_SidePanel(boost::make_shared<ui::Panel>(ui::Vbox(), String())),
      m_CloseButton(boost::make_shared<DebugCloseButton>()),
      m_BackButton(boost::make_shared<DebugBackButton>())
{
    // The side column goes in before the list; an action panel opened later is appended after
    // both.
    AppendChild(m_SidePanel);
    m_SidePanel->AppendChild(m_CloseButton);
    m_SidePanel->AppendChild(m_BackButton);
    AppendChild(m_ScrollViewport);
    m_ScrollViewport->AppendChild(m_ItemPanel);
    // The list takes the room the side column leaves.
    m_ScrollViewport->widthConstraint.stretch = 1;
    RegisterSettings();
}

DebugMenuUI::~DebugMenuUI() = default;

// The caller must hold m_Lock, as OnActivate() and OnBack() do.
void DebugMenuUI::InternalRemoveActionPanel()
{
    if (m_ActionPanel) {
        RemoveChild(m_ActionPanel);
        m_ActionPanel.reset();
    }
}

// Lists m_CurrentPath afresh, so callers set the path first. An open action panel is closed and
// the list goes back to its start, even when the path is unchanged.
void DebugMenuUI::OnActivate()
{
    ThreadLockGuard guard(m_Lock);
    InternalRemoveActionPanel();
    m_ItemPanel->ClearChildren();
    m_BackButton->label = m_CurrentPath;
    m_ScrollViewport->SetScroll(0, 0);
    {
        // The panel's lock is taken first, then the tree's. Code that needs both must keep this
        // order, or two threads could wait for each other.
        ThreadLockGuard treeGuard(ActionList::GetLock());
        if (ActionList* tree = ActionList::GetActionList()) {
            for (const NamedAction& entry : tree->GetActions(m_CurrentPath)) {
                // No slash leads a top-level path: "Core" stays "Core", and "Debug Menu" below it
                // becomes "Core/Debug Menu".
                const String path = m_CurrentPath.empty() ? entry.name : m_CurrentPath + L"/" + entry.name;
                // An entry with no action, or with one that is not actionable, becomes a branch
                // row, so a tap lists its path instead of running anything.
                if (entry.action && entry.action->Actionable())
                    m_ItemPanel->AppendChild(boost::make_shared<DebugMenuItem>(path, entry.name, entry.action));
                else
                    m_ItemPanel->AppendChild(boost::make_shared<DebugMenuItem>(path, entry.name));
            }
        }
        // Records which path the rows belong to; OnBack() takes an empty name to mean the top
        // level.
        m_ItemPanel->name = m_CurrentPath;
    }
    Repack();
}

void DebugMenuUI::SetActionPanel(const boost::shared_ptr<ui::Widget>& panel)
{
    ThreadLockGuard guard(m_Lock);
    // When both the old and the new panel are null, the children stay as they are.
    if (m_ActionPanel && panel)
        ReplaceChild(m_ActionPanel, panel);
    else if (m_ActionPanel)
        RemoveChild(m_ActionPanel);
    else if (panel)
        AppendChild(panel);
    m_ActionPanel = panel;
    Repack();
}

void DebugMenuUI::OnBack()
{
    if (m_ItemPanel->name.empty()) {
        if (m_DismissHandler)
            m_DismissHandler();
        return;
    }
    if (m_ActionPanel) {
        ThreadLockGuard guard(m_Lock);
        InternalRemoveActionPanel();
        m_BackButton->label = m_CurrentPath;
    }
    // "Core/Debug Menu" becomes "Core"; a path without a slash becomes empty, which is the top
    // level.
    const size_t slash = m_CurrentPath.rfind(L'/');
    m_CurrentPath = slash == String::npos ? String() : m_CurrentPath.substr(0, slash);
    OnActivate();
}

void DebugMenuUI::InternalOnItemClick(const String& itemName, const boost::shared_ptr<IAction>& action)
{
    // No action means a branch, and its row is named by the full path, so the name can serve as
    // the new path unchanged.
    if (!action) {
        m_CurrentPath = itemName;
        OnActivate();
        return;
    }
    if (const boost::shared_ptr<FloatAction> number = boost::dynamic_pointer_cast<FloatAction>(action)) {
        const boost::shared_ptr<ui::Slider> slider = boost::make_shared<ui::Slider>(String(), number->m_Min, number->m_Max);
        // The current value is loaded before the change handler is attached, so opening the slider
        // does not call the setter.
        if (number->m_Getter)
            slider->SetValue(number->m_Getter());
        slider->SetValueChangeHandler(number->m_Setter);
        slider->widthConstraint.stretch = 1;
        SetActionPanel(slider);
        return;
    }
    if (const boost::shared_ptr<ChoiceActionBase> choice = boost::dynamic_pointer_cast<ChoiceActionBase>(action)) {
        const boost::shared_ptr<ui::Panel> column = boost::make_shared<ui::Panel>(ui::Vbox(), String());
        // Each choice is an ordinary row with a FunctionAction, so a tap on it returns to this
        // method as a click and ends at OnAction() below.
        for (const ChoiceActionBase::Choice& entry : choice->m_Choices)
            column->AppendChild(boost::make_shared<DebugMenuItem>(
                entry.name, entry.name, boost::make_shared<FunctionAction>(entry.function)));
        const boost::shared_ptr<ui::ScrollViewport> viewport = boost::make_shared<ui::ScrollViewport>(false, true);
        viewport->AppendChild(column);
        viewport->widthConstraint.stretch = 1;
        SetActionPanel(viewport);
        return;
    }
    action->OnAction();
}

bool DebugMenuUI::OnEvent(const Event& event)
{
    if (ui::Widget::OnEvent(event))
        return true;
    if (const auto* row = dynamic_cast<const DebugMenuItemClickEvent*>(&event)) {
        // Copies: the listing below may free the row that posted the event.
        const String itemName = row->GetName();
        const boost::shared_ptr<IAction> action = row->GetAction();
        InternalOnItemClick(itemName, action);
        return false;
    }
    if (const auto* click = dynamic_cast<const ui::ClickEvent*>(&event)) {
        // The buttons are told apart by widget name, so these strings must match the ones their
        // constructors pass. Clicks with other names are taken as well, without effect.
        if (click->GetName() == L"DebugBackButton")
            OnBack();
        else if (click->GetName() == L"DebugCloseButton" && m_DismissHandler)
            m_DismissHandler();
        return true;
    }
    return false;
}

void DebugMenuUI::OnUpdate(const Timestep& step)
{
    ui::Panel::OnUpdate(step);
    bool changed = false;
    {
        // The tree's lock is released before OnActivate() runs, since that method takes the
        // panel's lock first; calling it from inside this block would reverse the order.
        ThreadLockGuard treeGuard(ActionList::GetLock());
        if (ActionList* tree = ActionList::GetActionList())
            changed = tree->TakeChanged();
    }
    if (changed)
        OnActivate();
}

}  // namespace debug
}  // namespace qx
