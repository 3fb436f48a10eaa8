/*
 * Builds the layout of the new-car screen, its strings and a save with an unfinished tutorial.
 * AddSampleNewCarLayouts makes its records through the LayoutFile it is given and leaves the
 * finished layout in the caller's LayoutLists. The strings and the save need neither, so they can
 * be asked for in any order.
 */
#include "SampleNewCar.h"

#include "SampleButtonLabels.h"
#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

#include "DatabaseBytes.h"
#include "LayoutRecords.h"
#include "SampleSaveDefaults.h"

namespace samplecontent {

const char kSampleTutorialSavePath[] = "saves/tutorial/zarn_save.sb";

namespace {

using layoutrecords::Box;
using layoutrecords::Boxed;
using layoutrecords::Layout;
using layoutrecords::Sub;

sb::Object NewCarText(LayoutFile& file, const wchar_t* name, const wchar_t* style, const Box& box)
{
    const sb::Object text = Boxed(file, L"MUTABLETEXT", name, box);
    file.Text(text, L"font", style)
        .Text(text, L"colorId", L"SAMPLE_UI_WHITE")
        .Text(text, L"align", L"HCENTER|VCENTER");
    return text;
}

}  // namespace

void AddSampleNewCarLayouts(LayoutFile& file, LayoutLists& lists)
{
    // The OK label takes the same box as BTN_OK_GREEN so that it sits on the button; move one and
    // the other has to follow.
    lists.layouts.push_back(
        Layout(file, L"UI_CONFIRMATION_SHOWROOM",
               {NewCarText(file, L"UI_CAR_TXT_BRANDS_MODEL", L"SAMPLE_UI_TITLE", {212, 120, 812, 176}),
                Sub(file, L"BG_TEXT", L"UI_DIALOG_PANEL", {192, 536, 832, 752}),
                NewCarText(file, L"NOTIFICATION", L"SAMPLE_UI_LABEL", {288, 560, 808, 640}),
                Sub(file, L"BTN_CANCEL", L"SR_BUTTON", {256, 664, 320, 728}),
                Sub(file, L"BTN_OK_GREEN", L"UI_BUTTON", {584, 656, 792, 736}),
                SampleButtonLabel(file, L"STRING_BTN_OK", L"LABEL_OK", {584, 656, 792, 736}),
                Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768})}));
}

const std::vector<SampleString>& GetSampleNewCarStrings()
{
    // The French literal is cut after \xA9 because a hex escape takes in every hex digit that
    // follows, and the b of "bloqu" is one.
    static const std::vector<SampleString> kStrings = {
        {"UI_TITLE_NEW_CAR", "New car", "Nouvelle voiture"},
        {"UI_USE_UNLOCKED_CAR", "You have unlocked a new car. Use it now?",
         "Vous avez d\xC3\xA9" "bloqu\xC3\xA9 une nouvelle voiture. L'utiliser maintenant\xC2\xA0?"},
    };
    return kStrings;
}

std::string MakeSampleTutorialSave()
{
    // root writes into db, so both settings must be in before SaveDatabase. If either fails, the
    // result is the empty string rather than a partial save.
    qx::serialization::Database db;
    const qx::serialization::Object root = db.GetRoot();
    // The progression's key for the tutorial, written as not done.
    if (!SetSampleSaveOptions(root) || !root.Set(qx::String(L"TutorialComplete"), false))
        return std::string();
    return SaveDatabase(db);
}

}  // namespace samplecontent
