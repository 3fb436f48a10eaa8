#pragma once
// The dialog screens 51 to 55: a modal message over the menus or a paused
// race, built by the screen factory's CreateDialog on the options
// (DialogOptions.h) and pushed on the layer stack above the screen that
// asked for it.
//
//   screen  layout                   message       buttons (entity: action, sound)
//   51      UI_NOTIFICATION          NOTIFICATION  none; a release anywhere confirms, the
//                                                  pulsing TAP_TO_CONTINUE over its
//                                                  BG_TAP_TO_CONTINUE
//   52      UI_NOTIFICATION          NOTIFICATION  none; closes when the update callback
//                                                  says so (the prompt hidden)
//   53      UI_CONFIRMATION          CONFIRMATION  BTN_CANCEL: decline, "ui/generic/popup_no";
//                                                  BTN_OK_GREEN: confirm, "ui/generic/popup_yes"
//   54      UI_NOTIFICATION_OK       NOTIFICATION  BTN_OK: confirm, "ui/generic/popup_yes"
//   55      UI_NOTIFICATION_CANCEL   NOTIFICATION  BTN_CANCEL: decline, "ui/generic/popup_no"
//
// Once built the dialog posts the dialog-opened event (1102), which sends
// an active screen under it out, and fades its panel (BG_TEXT), message
// and buttons in. While it is up it consumes every event, so nothing under
// it reacts, and with the options' holds-updates the layers under it are
// not updated either. A button, a tap on 51 or the update callback
// answering true (on any dialog) ends it: the action runs first, while the
// dialog is still on the stack, then it fades out, leaves the stack and
// posts the dialog-closed event (1104), on which the screen under it comes
// back in. Taps while it fades in or out are ignored.
//
// The buttons' tap callbacks sit on the layout database's shared layouts:
// they reach the dialog only through a liveness token emptied when it is
// destroyed.
//
// Held by boost::shared_ptr. Game thread only.

#include <boost/shared_ptr.hpp>

#include "zarn/ui/LayoutLayer.h"

namespace zarn {
namespace ui {

class DialogOptions;
class TapToContinue;

class DialogLayoutLayer : public LayoutLayer {
public:
    // The names the dialog layouts are made of.
    static const wchar_t* const kNotificationText;   // "NOTIFICATION"
    static const wchar_t* const kConfirmationText;   // "CONFIRMATION"
    static const wchar_t* const kPanel;              // "BG_TEXT"
    static const wchar_t* const kPrompt;             // "TAP_TO_CONTINUE"
    static const wchar_t* const kPromptBacking;      // "BG_TAP_TO_CONTINUE"
    static const wchar_t* const kOKButton;           // "BTN_OK"
    static const wchar_t* const kOKGreenButton;      // "BTN_OK_GREEN"
    static const wchar_t* const kCancelButton;       // "BTN_CANCEL"

    // On the options' screen (GetLayoutScreen); the factory adds the
    // container and runs OnConstruction. The options must not be null.
    explicit DialogLayoutLayer(const boost::shared_ptr<DialogOptions>& options);
    ~DialogLayoutLayer() override;

    // Sets the texts and entities of the screen up, then the base's, then
    // posts 1102.
    void OnConstruction() override;
    // Always true: the dialog consumes every event. On 51, a release while
    // active confirms.
    bool OnLayoutEvent(const qx::Event& event) override;
    // The prompt's pulse; the answer is the options' holds-updates.
    bool OnLayoutUpdate(const qx::Timestep& step) override;
    // A dialog ignores the dialog-closed event, its own included.
    void ReturnFromDialog() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    // The base's step, then, while active, the options' update: true
    // closes the dialog without an action.
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    // Posts 1104.
    void OnRemovedTransition() override;

    // The buttons' actions: the options' Confirm (Decline), then the
    // transition out that removes the dialog. False, doing nothing, unless
    // the dialog is active.
    bool OnConfirmPressed();
    bool OnDeclinePressed();

    const boost::shared_ptr<DialogOptions>& GetOptions() const { return m_Options; }
    // Only on screen 51.
    const boost::shared_ptr<TapToContinue>& GetTapToContinue() const { return m_TapToContinue; }

private:
    // The message entity of a dialog screen.
    static const wchar_t* InternalMessageEntity(int screenId);
    // The screen's set-up of OnConstruction.
    void InternalSetUpScreen(int screenId);
    // The action, then the transition out, while active.
    bool InternalAnswer(bool confirm);

    boost::shared_ptr<DialogOptions> m_Options;
    boost::shared_ptr<TapToContinue> m_TapToContinue;
    // What the buttons' callbacks reach the dialog through.
    boost::shared_ptr<DialogLayoutLayer*> m_Self;
};

}  // namespace ui
}  // namespace zarn
