/*
 * Runs one modal dialog on the screen its options select, from set-up to removal. Construction
 * writes the message and prepares the prompt, and the input set-up turns the layouts' buttons into
 * confirm and decline calls. A button or a tap ends in InternalAnswer, which runs the options'
 * action and then starts the transition out. The options' per-frame update is the other way out
 * and runs no action. Both ways are open only in the active state, so the fades at either end take
 * no answer.
 */
#include "zarn/ui/DialogLayoutLayer.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/EngineEvents.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/TapToContinue.h"

namespace zarn {
namespace ui {

const wchar_t* const DialogLayoutLayer::kNotificationText = L"NOTIFICATION";
const wchar_t* const DialogLayoutLayer::kConfirmationText = L"CONFIRMATION";
const wchar_t* const DialogLayoutLayer::kPanel = L"BG_TEXT";
const wchar_t* const DialogLayoutLayer::kPrompt = L"TAP_TO_CONTINUE";
const wchar_t* const DialogLayoutLayer::kPromptBacking = L"BG_TAP_TO_CONTINUE";
const wchar_t* const DialogLayoutLayer::kOKButton = L"BTN_OK";
const wchar_t* const DialogLayoutLayer::kOKGreenButton = L"BTN_OK_GREEN";
const wchar_t* const DialogLayoutLayer::kCancelButton = L"BTN_CANCEL";

namespace {

// A button of a dialog screen: its entity, whether it confirms (else it
// declines), its sound.
struct DialogButton {
    int32_t screenId;
    const wchar_t* entity;
    bool confirms;
};
// One row per button, picked by screen id: screen 53 has two rows, 54 and 55 one each, 51 and 52
// none. The input set-up and both animation methods walk this table, so a button added here gets
// its callback, sound and fade without further code.
const DialogButton kDialogButtons[] = {
    {kConfirmationDialogScreen, DialogLayoutLayer::kCancelButton, false},
    {kConfirmationDialogScreen, DialogLayoutLayer::kOKGreenButton, true},
    {kOKNotificationScreen, DialogLayoutLayer::kOKButton, true},
    {kCancelNotificationScreen, DialogLayoutLayer::kCancelButton, false},
};

// The order the screens are set up in.
const int32_t kSetUpOrder[] = {kTapNotificationScreen, kOKNotificationScreen, kCancelNotificationScreen,
                               kConfirmationDialogScreen, kWaitingNotificationScreen};

}  // namespace

// Null options select screen -1 here instead of being read in the initialiser list. m_Self owns a
// small heap cell holding this dialog's address; the button callbacks know the cell and not the
// dialog.
DialogLayoutLayer::DialogLayoutLayer(const boost::shared_ptr<DialogOptions>& options)
    : LayoutLayer(options ? options->GetLayoutScreen() : DialogOptions::kNoDialogScreen), m_Options(options),
      m_Self(new DialogLayoutLayer*(this))
{
}

// The cell is nulled before m_Self lets go of it: a callback that has already locked the cell
// keeps it allocated, and the null is then its sign that the dialog is gone.
DialogLayoutLayer::~DialogLayoutLayer()
{
    *m_Self = nullptr;
    m_TapToContinue.reset();
    m_Options.reset();
}

const wchar_t* DialogLayoutLayer::InternalMessageEntity(int screenId)
{
    return screenId == kConfirmationDialogScreen ? kConfirmationText : kNotificationText;
}

// Construction --------------------------------------------------------------

void DialogLayoutLayer::OnConstruction()
{
    // A layer contains the screen it was made for, not all five, so the list is filtered. The
    // opened event goes out last, when the texts and the base's construction are done.
    for (const int32_t id : kSetUpOrder) {
        if (ContainsScreen(id))
            InternalSetUpScreen(id);
    }
    LayoutLayer::OnConstruction();
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->PostEvent(DialogOpenedEvent());
}

void DialogLayoutLayer::InternalSetUpScreen(int screenId)
{
    // Without a layout there is nothing to write to, and the screen is left as it is.
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(screenId);
    if (!layout)
        return;
    if (m_Options)
        layout->SetMutableText(InternalMessageEntity(screenId), m_Options->message);
    // The notices share their layout: each sets the prompt as it needs it.
    if (screenId == kTapNotificationScreen) {
        // A screen 52 shown earlier leaves the backing hidden in the layout both notices use, so
        // 51 has to turn it on again.
        layout->SetEntityVisible(kPromptBacking, true);
        m_TapToContinue = boost::make_shared<TapToContinue>(layout->GetColoredEntity(kPrompt), true);
    } else if (screenId == kWaitingNotificationScreen) {
        layout->SetEntityVisible(kPromptBacking, false);
        layout->SetEntityVisible(kPrompt, false);
    }
}

void DialogLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    // Made once: a dialog constructed again keeps its buttons.
    if (!GetButtons().empty())
        return;
    // Weak, so that callbacks left on a layout do not keep the cell allocated after the dialog has
    // gone.
    const boost::weak_ptr<DialogLayoutLayer*> self = m_Self;
    for (const DialogButton& button : kDialogButtons) {
        const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(button.screenId);
        // Without its sub-layout the button is not built.
        if (!layout || !layout->GetSubLayout(button.entity))
            continue;
        const bool confirms = button.confirms;
        const LayoutButton::TapCallback action = [self, confirms] {
            const boost::shared_ptr<DialogLayoutLayer*> dialog = self.lock();
            // Two tests for two cases: the lock fails once the cell is freed, and the cell holds
            // null when the destructor has run while someone else still had it locked.
            if (!dialog || !*dialog)
                return false;
            return confirms ? (*dialog)->OnConfirmPressed() : (*dialog)->OnDeclinePressed();
        };
        const qx::String& sound =
            confirms ? sound::SoundLoader::GetUISoundPopupYes() : sound::SoundLoader::GetUISoundPopupNo();
        AddButton(new LayoutButton(layout, button.entity, action, sound, true));
    }
}

// Actions -------------------------------------------------------------------

bool DialogLayoutLayer::OnConfirmPressed()
{
    return InternalAnswer(true);
}

bool DialogLayoutLayer::OnDeclinePressed()
{
    return InternalAnswer(false);
}

// The answer tells the button whether the tap was taken. Outside the active state it is false and
// the action is not run, so a tap during a fade cannot run an action.
bool DialogLayoutLayer::InternalAnswer(bool confirm)
{
    if (GetCurrentScreenState() != kScreenActive)
        return false;
    // Held for the call: the action may drop the last other holder.
    const boost::shared_ptr<LayoutLayer> keep = weak_from_this().lock();
    // Null options skip the action alone; the dialog still goes.
    if (m_Options) {
        if (confirm)
            m_Options->Confirm();
        else
            m_Options->Decline();
    }
    TransitionAndRemove();
    return true;
}

// Frame ---------------------------------------------------------------------

bool DialogLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    // The tests run left to right and stop at the first failure, so the prompt sees events only on
    // an active screen 51. A press made during the fade in is not passed on to it.
    if (GetCurrentScreen() == kTapNotificationScreen && GetCurrentScreenState() == kScreenActive &&
        m_TapToContinue && m_TapToContinue->OnEvent(event))
        OnConfirmPressed();
    return true;
}

bool DialogLayoutLayer::OnLayoutUpdate(const qx::Timestep& step)
{
    // The pulse goes on in every state, fades included. With null options the answer is false,
    // which lets the layers underneath go on updating.
    if (m_TapToContinue)
        m_TapToContinue->Update(step);
    return m_Options && m_Options->holdsUpdates;
}

void DialogLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    // The base steps first and the state is read afterwards, so a change of state made in that
    // step already counts in this frame.
    LayoutLayer::UpdateCurrentScreen(step);
    if (GetCurrentScreenState() != kScreenActive || !m_Options)
        return;
    // The update callback is outside code and may drop the last other holder; without this
    // reference the transition after it would run on a destroyed dialog.
    const boost::shared_ptr<LayoutLayer> keep = weak_from_this().lock();
    if (m_Options->Update(step))
        TransitionAndRemove();
}

void DialogLayoutLayer::ReturnFromDialog() {}

void DialogLayoutLayer::OnRemovedTransition()
{
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->PostEvent(DialogClosedEvent());
}

// Animations ----------------------------------------------------------------

void DialogLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    // Square, the layer's width both ways, as the dialogs' parts are laid
    // out.
    const float width = GetFullViewRect().width;
    // A view 1.0 wide gives a rectangle of 1.0 by 1.0, whatever its height.
    const qx::BaseRectangle<float> rect(0.0f, 0.0f, width, width);
    for (const int32_t id : kSetUpOrder) {
        const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(id);
        if (!layout)
            continue;
        // Its own copy: what its fade does to the panel stays this
        // dialog's.
        const boost::shared_ptr<qx::layout::SubLayout> panel = layout->GetSubLayout(kPanel);
        // Cloned before the panel is registered for animation, so the fade works on the copy from
        // the start.
        if (panel)
            panel->CloneReferencedLayout();
        CreateAnimatedEntity(panel, rect, id);
        CreateAnimatedEntity(layout->GetEntity(InternalMessageEntity(id)), rect, id);
        for (const DialogButton& button : kDialogButtons) {
            if (button.screenId == id)
                CreateAnimatedEntity(layout->GetEntity(button.entity), rect, id);
        }
    }
}

void DialogLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    // The state picks the flags for all parts: transitioning in asks for the fade in,
    // transitioning out for the fade out, and any other state gives 0, which asks for neither.
    const ScreenState state = static_cast<ScreenState>(GetCurrentScreenState());
    InitializeCommonAnimations(true, state, 0.0f);
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    // In place: the parts fade in and out where they stand.
    const TransitionFlags flags = state == kScreenTransitioningIn    ? kTransitionFadeIn
                                  : state == kScreenTransitioningOut ? kTransitionFadeOut
                                                                     : TransitionFlags(0);
    const float delay = GetCommonDelay();
    const int32_t id = GetCurrentScreen();
    // Panel, message and buttons share flags and delay, so they fade as one.
    AnimateEntity(layout->GetEntity(kPanel), kNoSlide, flags, delay, 0.0f);
    AnimateEntity(layout->GetEntity(InternalMessageEntity(id)), kNoSlide, flags, delay, 0.0f);
    for (const DialogButton& button : kDialogButtons) {
        if (button.screenId == id)
            AnimateEntity(layout->GetEntity(button.entity), kNoSlide, flags, delay, 0.0f);
    }
}

}  // namespace ui
}  // namespace zarn
