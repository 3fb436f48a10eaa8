#pragma once
// The dialogs' layouts of the sample layout database (SampleLayouts.h) and
// their pack "published/texturepacks_ui/dialog.m3g", the icons drawn from
// the icon font (SampleIcons.h), the marker one solid colour of
// SampleUIImageColour. Points of the 1024 x 768 screen.
//
//   layout                  entity              kind
//   UI_DIALOG_PANEL         BACK                FILLRECT, the whole box, dark
//                           EDGE                FILLRECT along the top, in the
//                                               interface colour
//                           BADGE               IMAGE "dialog_badge", 64 x 64
//                                               at (24, 24)
//   UI_NOTIFICATION         BG_TEXT             SUBLAYOUT UI_DIALOG_PANEL, (192,
//                                               208) to (832, 560)
//                           NOTIFICATION        MUTABLETEXT, (288, 232) to
//                                               (808, 448)
//                           BG_TAP_TO_CONTINUE  FILLRECT, (208, 472) to (816, 544)
//                           TAP_TO_CONTINUE     TEXT STRING_TAP_TO_CONTINUE over
//                                               it, in the interface colour
//   UI_NOTIFICATION_OK      BG_TEXT, NOTIFICATION, and
//                           BTN_OK              SUBLAYOUT UI_BUTTON, (408, 464)
//                                               to (616, 544)
//   UI_NOTIFICATION_CANCEL  BG_TEXT, NOTIFICATION, and
//                           BTN_CANCEL          SUBLAYOUT SR_BUTTON, (480, 472)
//                                               to (544, 536)
//   UI_CONFIRMATION         BG_TEXT, CONFIRMATION (as NOTIFICATION), and
//                           BTN_CANCEL          SUBLAYOUT SR_BUTTON, (256, 472)
//                                               to (320, 536)
//                           BTN_OK_GREEN        SUBLAYOUT UI_BUTTON, (584, 464)
//                                               to (792, 544)
//
// The buttons are the shared layout buttons of SampleUI.h: UI_BUTTON shows
// ICON_OK or ICON_OK_GREEN (as the screen factory prepares a button), and
// SR_BUTTON its ICON_CANCEL ("ui_icon_cancel").

#include <string>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"

namespace samplecontent {

// The images of the dialogs' OK icons (on UI_BUTTON).
extern const char kSampleDialogOKIcon[];       // "ui_icon_ok"
extern const char kSampleDialogOKGreenIcon[];  // "ui_icon_ok_green"

// Appends the dialogs' colours and layouts; the styles they name
// ("SAMPLE_UI_LABEL") are SampleUI.h's.
void AddSampleDialogLayouts(LayoutFile& file, LayoutLists& lists);

// The dialogs' pack: the panel's badge, the buttons' icons (UI_BUTTON's
// hidden NEXT too) and the pack's marker image (named as given); empty when
// it cannot be made.
std::string MakeSampleDialogPack(const std::string& marker);

}  // namespace samplecontent
