/*
 * Supplies the credits and congratulations screens: their layout records, their texts in two
 * languages, and a save in which every career event has its gold. The layouts name texts, styles
 * and sub-layouts by string id, so the ids must agree with the string table below and with records
 * added elsewhere, such as the results' backdrop. The save is separate from the layouts: a
 * database is filled in memory and written out whole, and the result is empty if a step of filling
 * it fails.
 */
#include "SampleCredits.h"

#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

#include "DatabaseBytes.h"
#include "LayoutRecords.h"
#include "SampleGameContent.h"
#include "SampleSaveDefaults.h"

namespace samplecontent {

const char kSampleCareerCompleteSavePath[] = "saves/career_complete/zarn_save.sb";

namespace {

using layoutrecords::Box;
using layoutrecords::Caption;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

const wchar_t kCreditsWhite[] = L"SAMPLE_UI_WHITE";
const wchar_t kCreditsPanel[] = L"SAMPLE_RESULTS_PANEL";
const wchar_t kCreditsTitleStyle[] = L"SAMPLE_UI_TITLE";
const wchar_t kCreditsLabelStyle[] = L"SAMPLE_UI_LABEL";
const wchar_t kCreditsRowStyle[] = L"SAMPLE_UI_ROW";
const wchar_t kCreditsLogoLayout[] = L"SAMPLE_QX_LOGO";
const wchar_t kCreditsPlateLayout[] = L"SAMPLE_CREDITS_DISC_PLATE";
constexpr int32_t kCreditsInterfaceColourFlag = 1;
// The credits' box: their 24 lines of the row style's 23 points, so that
// the text is exactly one box high and ends 20 s after its scroll started.
constexpr float kSampleCreditsBoxHeight = 24 * 23.0f;

// A career disc in its 128 x 128 box: plate, face in the career's colour,
// the turning ring (four spokes), the emblem on top.
sb::Object CreditsDisc(LayoutFile& file, const wchar_t* id, const wchar_t* colour, const wchar_t* ring)
{
    // All the pieces are centred on (64, 64): the face spans 12 to 116, the ring 60 to 68 by 8 to
    // 120, the emblem 44 to 84. The ring's id is a parameter because the careers use different
    // ones, DISC_STARS_HUD and DISC_NUMBERS.
    return Layout(file, id,
                  {Sub(file, L"UI_DISC_BG_HUD", kCreditsPlateLayout, {0, 0, 128, 128}),
                   Fill(file, L"DISC_BG", colour, {12, 12, 116, 116}, 0),
                   Fill(file, ring, kCreditsWhite, {60, 8, 68, 120}, 0),
                   Fill(file, L"DISC_LOGO", kCreditsPanel, {44, 44, 84, 84}, 0)});
}

}  // namespace

void AddSampleCreditsLayouts(LayoutFile& file, LayoutLists& lists)
{
    // Laid out in a box of its own, 240 x 56, the same size as the place UI_CREDITS gives it (392
    // to 632 by 24 to 80).
    lists.layouts.push_back(
        Layout(file, kCreditsLogoLayout,
               {Fill(file, L"LOGO_BADGE", kCreditsWhite, {0, 0, 56, 56}, kCreditsInterfaceColourFlag),
                Fill(file, L"LOGO_CORE", kCreditsPanel, {14, 14, 42, 42}, 0),
                Caption(file, L"LOGO_NAME", L"UI_CREDITS_LOGO", kCreditsTitleStyle, kCreditsWhite, L"LEFT|VCENTER",
                        {72, 0, 240, 56})}));
    // The CREDITS caption gets no string id, as the credits are made of two strings,
    // UI_CREDITS_TEXT_1 and UI_CREDITS_TEXT_2. Its box runs from 104 to 104 + 552 = 656.
    lists.layouts.push_back(
        Layout(file, L"UI_CREDITS",
               {Sub(file, L"BG", L"UI_RESULTS_BG", {0, 0, 1024, 768}),
                Sub(file, L"QX_LOGO", kCreditsLogoLayout, {392, 24, 632, 80}),
                Caption(file, L"CREDITS", nullptr, kCreditsRowStyle, kCreditsWhite, L"HCENTER|TOP",
                        {212, 104, 812, 104 + kSampleCreditsBoxHeight})}));
    lists.layouts.push_back(
        Layout(file, kCreditsPlateLayout, {Fill(file, L"PLATE", kCreditsPanel, {0, 0, 128, 128}, 0)}));
    lists.layouts.push_back(CreditsDisc(file, L"SAMPLE_CREDITS_DISC_COP", L"COP_BLUE", L"DISC_STARS_HUD"));
    lists.layouts.push_back(CreditsDisc(file, L"SAMPLE_CREDITS_DISC_RACER", L"RACER_ORANGE", L"DISC_NUMBERS"));
    // The discs lie 152 points either side of the screen's middle at x 512, each in a 128 x 128
    // place that matches CreditsDisc's own box.
    lists.layouts.push_back(Layout(
        file, L"UI_RESULTS_CONGRATULATIONS",
        {Fill(file, L"BG_HEADING", kCreditsPanel, {96, 40, 928, 112}, 0),
         Caption(file, L"HEADING", L"UI_CAREERS_COMPLETE", kCreditsTitleStyle, kCreditsWhite, L"HCENTER|VCENTER",
                 {120, 40, 904, 112}),
         Caption(file, L"TXT_CONGRATULATIONS", L"UI_CONGRATULATIONS", kCreditsLabelStyle, kCreditsWhite,
                 L"HCENTER|VCENTER", {160, 160, 864, 256}),
         Sub(file, L"DISC_COP_HUD", L"SAMPLE_CREDITS_DISC_COP", {232, 288, 360, 416}),
         Sub(file, L"DISC_RACER_HUD", L"SAMPLE_CREDITS_DISC_RACER", {664, 288, 792, 416}),
         Fill(file, L"BG_TAP_TO_CONTINUE", kCreditsPanel, {208, 664, 816, 728}, 0),
         Caption(file, L"TAP_TO_CONTINUE", L"STRING_TAP_TO_CONTINUE", kCreditsLabelStyle, kCreditsWhite,
                 L"HCENTER|VCENTER", {208, 664, 816, 728}, kCreditsInterfaceColourFlag)}));
}

const std::vector<SampleString>& GetSampleCreditsStrings()
{
    // The credits fill 24 rows in either language: 9 in the first text, 14 in the second and a
    // blank one between them. Adding or dropping a line means changing kSampleCreditsBoxHeight
    // too. Accents are UTF-8 bytes written as hex escapes; one French literal is split after \xA9
    // because an escape takes in every hex digit that follows, so the next "e" would be read as
    // part of it.
    static const std::vector<SampleString> kStrings = {
        {"UI_CREDITS_LOGO", "QX engine", "Moteur QX"},
        {"UI_CREDITS_TEXT_1",
         "ZARN\n\nGame design\nOrla Vennick\nTeodor Malquist\n\nProgramming\nIsande Korrow\nPim Aldervane\n",
         "ZARN\n\nConception\nOrla Vennick\nTeodor Malquist\n\nProgrammation\nIsande Korrow\nPim Aldervane\n"},
        {"UI_CREDITS_TEXT_2",
         "Art\nDessa Quorn\n\nSound\nBram Oltevik\n\nTesting\nWenna Halvorsk\nJory Pellcastle\n\n"
         "Production\nAmsel Drovik\n\nThanks for playing",
         "Graphismes\nDessa Quorn\n\nSon\nBram Oltevik\n\nTests\nWenna Halvorsk\nJory Pellcastle\n\n"
         "Production\nAmsel Drovik\n\nMerci d'avoir jou\xC3\xA9"},
        {"UI_CAREERS_COMPLETE", "Both careers complete", "Les deux carri\xC3\xA8res termin\xC3\xA9" "es"},
        {"UI_CONGRATULATIONS", "Congratulations! Every event has its gold.",
         "F\xC3\xA9licitations\xC2\xA0! Chaque \xC3\xA9preuve a son or."},
    };
    return kStrings;
}

std::string MakeSampleCareerCompleteSave()
{
    qx::serialization::Database db;
    const qx::serialization::Object root = db.GetRoot();
    if (!SetSampleSaveOptions(root) || !root.Set(qx::String(L"TutorialComplete"), true))
        return std::string();
    // The progression's event records: each rating reached, gold the best.
    std::vector<qx::serialization::Object> events;
    // Each rating has a flag of its own, so all three are set for an event, not gold alone.
    for (const std::wstring& id : GetSampleCareerEventIds()) {
        const qx::serialization::Object record = db.CreateObject();
        if (record.IsNull() || !record.Set(qx::String(L"EventID"), qx::String(id.begin(), id.end())) ||
            !record.Set(qx::String(L"EventGoldRatingAchieved"), true) ||
            !record.Set(qx::String(L"EventSilverRatingAchieved"), true) ||
            !record.Set(qx::String(L"EventBronzeRatingAchieved"), true) ||
            !record.Set(qx::String(L"EventResult"), 0.0f))
            return std::string();
        events.push_back(record);
    }
    // The records hang on nothing until this array of references goes under the root's "Events".
    const qx::serialization::Array array = MakeReferenceArray(db, events);
    if (array.IsNull() || !root.Set(qx::String(L"Events"), array))
        return std::string();
    return SaveDatabase(db);
}

}  // namespace samplecontent
