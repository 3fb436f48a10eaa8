/*
 * Makes the quick-race events, the environment variants they run in, and the set-up screen's
 * layouts and texts. One table of events drives both the event files and the two id lists, so an
 * id returned for a cop or a racer has a file of the same name. A second table gives each
 * environment its three times of day, one file each. The layouts are built from the inside out:
 * row and button layouts first, then the screen that places them by name.
 */
#include "SampleQuickRace.h"

#include "SampleButtonLabels.h"
#include "LayoutRecords.h"
#include "PrefabFile.h"
#include "SampleEnvironment.h"
#include "SampleKitInterceptorEvents.h"
#include "SampleKitRoadRaceEvents.h"
#include "SampleRaceKit.h"

namespace samplecontent {

// The header declares this extern, which gives the const array external linkage. The event table
// below uses the same array, so the id is spelled once.
const wchar_t kSampleQuickRaceSprintEvent[] = L"quick_racer_mountain_sprint";

namespace {

using layoutrecords::Box;
using layoutrecords::Caption;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

// The quick races' own events.
struct QuickRaceEvent {
    const wchar_t* id;
    // Picks the id list the event is returned in; it is not written to the event's file.
    bool cop;
    // Must be a word of kQrVariants that has a "day" entry, since the event's file names that
    // environment's day variant.
    const wchar_t* environment;  // the variant's word
    const wchar_t* typeWord;     // the race type's
    const wchar_t* track;
    // Laps and opponents go to the road-race records; an interceptor event is described without
    // them.
    int32_t laps;
    int opponents;
};
const QuickRaceEvent kQrQuickRaceEvents[] = {
    {L"quick_cop_mountain_chase", true, L"mountain", L"interceptor", kKitOvalTrackName, 1, 0},
    {L"quick_cop_desert_chase", true, L"desert", L"interceptor", kKitOvalTrackName, 1, 0},
    {L"quick_cop_coast_apb", true, L"coast", L"apb", kKitOvalTrackName, 2, 3},
    {kSampleQuickRaceSprintEvent, false, L"mountain", L"roadrace", kKitSprintTrackName, 1, 0},
    {L"quick_racer_mountain_oval", false, L"mountain", L"roadrace", kKitOvalTrackName, 2, 3},
    {L"quick_racer_desert_oval", false, L"desert", L"roadrace", kKitOvalTrackName, 2, 3},
    {L"quick_racer_coast_eliminator", false, L"coast", L"eliminator", kKitOvalTrackName, 2, 2},
};

// The variants of each environment, as the quick-race list offers their
// times of day; storm has the night look.
const struct {
    const char* word;
    // The size is fixed at three, and the writing loop turns every entry into a file name, so each
    // environment needs exactly three words.
    const char* times[3];
} kQrVariants[] = {
    {"mountain", {"day", "night", "storm"}},
    {"desert", {"day", "dusk", "night"}},
    {"coast", {"day", "dusk", "storm"}},
};

SampleTimeOfDay QuickRaceLook(const std::string& time)
{
    // Any word other than "day" and "dusk" gets the night look, which is how "storm" comes by it.
    // Mountain's night and storm files are therefore made from the same look under two names.
    return time == "day" ? SampleTimeOfDay::Day : time == "dusk" ? SampleTimeOfDay::Dusk : SampleTimeOfDay::Night;
}

std::string QuickRaceNarrow(const std::wstring& text)
{
    // Each wide character is cut down to one char, so event ids must stay plain ASCII.
    return std::string(text.begin(), text.end());
}

std::vector<PrefabRecord> QuickRaceEventRecords(const QuickRaceEvent& event)
{
    // This compares addresses, not text. It works because the table's sprint row uses this same
    // constant; a row that spelled the path out as a literal could be taken for an oval race.
    const bool sprint = event.track == kKitSprintTrackName;
    PrefabRecord race(L"RaceDescriptionComponent");
    // The paths are joined from the table's words: "coast" and "apb" give
    // "/published/environments/coast_day.prefabs.sb" and "/published/racetypes/apb.prefabs.sb".
    // The event's id doubles as its race name. Traffic is 0 on the sprint and 2 on the oval.
    race.Text(L"TrackFilename", event.track)
        .Text(L"EnvironmentVariantFilename", std::wstring(L"/published/environments/") + event.environment +
                                                 L"_day.prefabs.sb")
        .Text(L"RaceName", event.id)
        .Text(L"RaceTypeFilename", std::wstring(L"/published/racetypes/") + event.typeWord + L".prefabs.sb")
        .Int(L"GoldReward", 10000)
        .Int(L"SilverReward", 5000)
        .Int(L"BronzeReward", 2000)
        .Int(L"EventsRequiredToUnlock", 0)
        .Text(L"RankRequiredToUnlock", L"")
        .Float(L"RaceTime", 0.0f)
        .Int(L"TrafficPopulation", sprint ? 0 : 2)
        .Float(L"MinRespawnDelay", 4.0f)
        .Float(L"MaxRespawnDelay", 10.0f);
    for (const wchar_t* gadget : {L"OverdriveEnabled", L"OilSlickEnabled", L"JammerEnabled", L"RoadBlockEnabled",
                                  L"SpikeStripEnabled", L"EMPEnabled"})
        race.Int(gadget, 1);
    std::vector<PrefabRecord> records = {race};
    // Unlike the track, the type is compared by its text. A chase needs just a start line and the
    // racer's description after the race record, so it returns before the road-race records are
    // added.
    if (std::wstring(event.typeWord) == L"interceptor") {
        records.push_back(PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", kKitStartFinishLine));
        records.push_back(KitInterceptorDescription(kKitRacerCarName, L"Rook"));
        return records;
    }
    // The oval starts and finishes on one line, while the sprint runs between two different ones.
    const wchar_t* start = sprint ? kKitStartLine : kKitStartFinishLine;
    const wchar_t* finish = sprint ? kKitFinishLine : kKitStartFinishLine;
    for (PrefabRecord& record : KitRoadRaceRecords(start, finish, event.laps, event.opponents, !sprint))
        records.push_back(std::move(record));
    return records;
}

bool AddQuickRaceFile(std::vector<SampleContentFile>& files, const std::string& path, std::string bytes)
{
    // Empty bytes mean that the file could not be made, so nothing is added for it.
    if (bytes.empty())
        return false;
    files.push_back({path, std::move(bytes)});
    return true;
}

std::vector<std::wstring> QuickRaceEventsOf(bool cop)
{
    std::vector<std::wstring> ids;
    for (const QuickRaceEvent& event : kQrQuickRaceEvents) {
        // Matches are kept in table order, so the order of the rows is the order of the returned
        // lists.
        if (event.cop == cop)
            ids.push_back(event.id);
    }
    return ids;
}

// Layout names and colours.
const wchar_t kQrRowLayout[] = L"UI_QUICKRACE_ROW";
const wchar_t kQrRowBackLayout[] = L"UI_QUICKRACE_ROW_BG";
const wchar_t kQrButtonsLayout[] = L"UI_QUICKRACE_BUTTONS";
const wchar_t kQrRandomLayout[] = L"UI_QUICKRACE_BUTTON_RANDOM";
const wchar_t kQrAcceptLayout[] = L"UI_QUICKRACE_BUTTON_OK";
const wchar_t kQrBackdropColour[] = L"SAMPLE_QUICKRACE_BACKDROP";
const wchar_t kQrRowColour[] = L"SAMPLE_QUICKRACE_ROW";
const wchar_t kQrWhite[] = L"SAMPLE_UI_WHITE";
const wchar_t kQrRowStyle[] = L"SAMPLE_UI_ROW";
const wchar_t kQrLabelStyle[] = L"SAMPLE_UI_LABEL";
constexpr int32_t kQrInterfaceColourFlag = 1;
// Five rows of 64 points at a pitch of 88 leave gaps of 24. The last runs from 136 + 4 x 88 = 488
// to 552, clear of the buttons' line at 664.
constexpr float kQrRowLeft = 112.0f;
constexpr float kQrRowRight = 912.0f;
constexpr float kQrRowTop = 136.0f;
constexpr float kQrRowPitch = 88.0f;
constexpr float kQrRowHeight = 64.0f;

}  // namespace

std::vector<std::wstring> SampleQuickRaceCopEvents()
{
    return QuickRaceEventsOf(true);
}

std::vector<std::wstring> SampleQuickRaceRacerEvents()
{
    return QuickRaceEventsOf(false);
}

bool AppendSampleQuickRace(std::vector<SampleContentFile>& files)
{
    // Stops at the first file that cannot be made. The files added before it stay in the list, so
    // after a false result the caller holds a partial set.
    for (const QuickRaceEvent& event : kQrQuickRaceEvents) {
        if (!AddQuickRaceFile(files, "published/event/" + QuickRaceNarrow(event.id) + ".prefabs.sb",
                     WritePrefabFile(QuickRaceEventRecords(event))))
            return false;
    }
    for (const auto& environment : kQrVariants) {
        for (const char* time : environment.times) {
            // Has to match the path the event records build, apart from their leading slash:
            // "desert" and "day" give "published/environments/desert_day.prefabs.sb".
            const std::string path =
                std::string("published/environments/") + environment.word + "_" + time + ".prefabs.sb";
            if (!AddQuickRaceFile(files, path, MakeSampleEnvironment(QuickRaceLook(time))))
                return false;
        }
    }
    return true;
}

void AddSampleQuickRaceLayouts(LayoutFile& file, LayoutLists& lists)
{
    lists.colours.push_back(Colour(file, kQrBackdropColour, 0xA0000000u));
    lists.colours.push_back(Colour(file, kQrRowColour, 0xF0101C26u));
    lists.layouts.push_back(Layout(file, kQrRowBackLayout,
                                   {Fill(file, L"BACK", kQrRowColour, {0, 0, 0, 0, 1, 1}, 0),
                                    Fill(file, L"EDGE", kQrWhite, {0, 0, 4, 0, 0, 1}, kQrInterfaceColourFlag)}));
    // The row's parts are placed from its own left edge, so they use the width, 912 - 112 = 800:
    // arrows at 0 to 64 and 736 to 800, with the text between them.
    const float width = kQrRowRight - kQrRowLeft;
    // Spans the whole row, arrows included, and is listed as the row's last entity.
    const sb::Object swipe = layoutrecords::Boxed(file, L"HELPERRECT", L"BTN_SWIPE", {0, 0, width, kQrRowHeight});
    lists.layouts.push_back(
        Layout(file, kQrRowLayout,
               {Sub(file, L"BTN_LEFT", L"SAMPLE_ARROW_LEFT", {0, 0, 64, kQrRowHeight}),
                Caption(file, L"TEXT_LEFT_RIGHT", nullptr, kQrRowStyle, kQrWhite, L"HCENTER|VCENTER",
                        {64, 0, width - 64, kQrRowHeight}),
                Sub(file, L"BTN_RIGHT", L"SAMPLE_ARROW_RIGHT", {width - 64, 0, width, kQrRowHeight}),
                SampleButtonIcon(file, L"ICON_LEFT", kSampleLeftIcon, kQrWhite, {0, 0, 64, kQrRowHeight}),
                SampleButtonIcon(file, L"ICON_RIGHT", kSampleRightIcon, kQrWhite, {width - 64, 0, width, kQrRowHeight}),
                swipe}));
    // Both buttons share one design and differ in layout name and label key. The label is coloured
    // by the name of the backdrop colour added above, so renaming that colour means changing it
    // here too.
    for (const auto& button : {std::make_pair(kQrRandomLayout, L"UI_RANDOM"), std::make_pair(kQrAcceptLayout, L"UI_RACE")})
        lists.layouts.push_back(
            Layout(file, button.first,
                   {Fill(file, L"BACK", kQrWhite, {0, 0, 0, 0, 1, 1}, kQrInterfaceColourFlag),
                    Caption(file, L"LABEL", button.second, kQrLabelStyle, L"SAMPLE_QUICKRACE_BACKDROP",
                            L"HCENTER|VCENTER", {0, 0, 208, 72})}));
    // Each button's box is 208 by 72 points, as 768 - 560 and 992 - 784 show. The labels above are
    // centred in a box of that same size, so the two must change together.
    lists.layouts.push_back(Layout(file, kQrButtonsLayout,
                                   {Fill(file, L"LINE", kQrWhite, {560, 664, 1000, 668}, kQrInterfaceColourFlag),
                                    Sub(file, L"BTN_RANDOM", kQrRandomLayout, {560, 680, 768, 752}),
                                    Sub(file, L"BTN_OK", kQrAcceptLayout, {784, 680, 992, 752})}));
    std::vector<sb::Object> entities = {Fill(file, L"BACK", kQrBackdropColour, {0, 0, 0, 0, 1, 1}, 0)};
    // All five backgrounds are listed before the first row. Names count from 1 while positions
    // count from 0, so BG_BTN_1 is at the top.
    for (int k = 0; k < 5; ++k) {
        const float top = kQrRowTop + kQrRowPitch * static_cast<float>(k);
        const std::wstring n = std::to_wstring(k + 1);
        entities.push_back(Sub(file, (L"BG_BTN_" + n).c_str(), kQrRowBackLayout, {kQrRowLeft, top, kQrRowRight, top + kQrRowHeight}));
    }
    // Repeats the backgrounds' arithmetic so that each row lies exactly over its background; a
    // change to one loop belongs in the other as well.
    for (int k = 0; k < 5; ++k) {
        const float top = kQrRowTop + kQrRowPitch * static_cast<float>(k);
        const std::wstring n = std::to_wstring(k + 1);
        entities.push_back(
            Sub(file, (L"UI_BUTTON_LEFT_RIGHT_" + n).c_str(), kQrRowLayout, {kQrRowLeft, top, kQrRowRight, top + kQrRowHeight}));
    }
    entities.push_back(Sub(file, L"UI_BUTTON_BACK", L"UI_BUTTON_BACK", {0, 0, 1024, 768}));
    entities.push_back(Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768}));
    entities.push_back(Sub(file, L"UI_BUTTON_QUICKRACE", kQrButtonsLayout, {0, 0, 1024, 768}));
    lists.layouts.push_back(Layout(file, L"UI_QUICKRACE", entities));
}

const std::vector<SampleString>& GetSampleQuickRaceStrings()
{
    // Built on the first call and kept, so the returned reference stays valid. Accented letters
    // are written as UTF-8 bytes. A hex escape takes in every hex digit that follows it, so where
    // the next letter is a digit or a to f, the literal has to be split after the escape.
    static const std::vector<SampleString> kStrings = {
        {"UI_QUICKRACE", "Quick Race", "Course rapide"},
        {"TEXT_COP", "Police", "Police"},
        {"TEXT_RACER", "Racer", "Pilote"},
        {"UI_MOUNTAINS", "Mountains", "Montagnes"},
        {"UI_DESERT", "Desert", "D\xC3\xA9sert"},
        {"UI_COASTAL", "Coast", "C\xC3\xB4te"},
        {"UI_DAY", "Day", "Jour"},
        {"UI_DUSK", "Dusk", "Cr\xC3\xA9puscule"},
        {"UI_NIGHT", "Night", "Nuit"},
        {"UI_STORM", "Storm", "Orage"},
        {"UI_RANDOM", "Random", "Au hasard"},
        {"UI_RACE", "Race", "Courir"},
    };
    return kStrings;
}

}  // namespace samplecontent
