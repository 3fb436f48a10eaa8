/*
 * Runs the quick race setup screen, where five arrow rows choose career, event, track, time of day
 * and car for a race started by accept. The rows depend on one another: a selection calls its
 * handler, which may reload m_raceChoices or m_carChoices and rebuild other rows, whose own
 * reports then set m_selectedRace and m_selectedCar. Row indices are used directly as indices into
 * those two lists, so a reloaded list has to be followed by a rebuild of its row. One record for
 * each side, cop and racer, keeps the choices while the player switches career. Accept and back
 * write both records to the progression manager. Rows and services may be absent, and the handlers
 * check for that.
 */
#include "zarn/ui/QuickRaceLayoutLayer.h"

#include <boost/make_shared.hpp>

#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/strings/EventStringDescription.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace CareerType = gamedata::CareerType;

// Index k in this table, in kRowBackgrounds and in the handler and member arrays of OnConstruction
// means the same row, the one GetRow calls k + 1. Reordering one of them alone would connect a row
// to another row's handler.
const wchar_t* const QuickRaceLayoutLayer::kRowSubLayouts[kRowCount] = {
    L"UI_BUTTON_LEFT_RIGHT_1", L"UI_BUTTON_LEFT_RIGHT_2", L"UI_BUTTON_LEFT_RIGHT_3", L"UI_BUTTON_LEFT_RIGHT_4",
    L"UI_BUTTON_LEFT_RIGHT_5"};
const wchar_t* const QuickRaceLayoutLayer::kRowBackgrounds[kRowCount] = {L"BG_BTN_1", L"BG_BTN_2", L"BG_BTN_3",
                                                                         L"BG_BTN_4", L"BG_BTN_5"};
const wchar_t* const QuickRaceLayoutLayer::kTitleId = L"UI_QUICKRACE";
const wchar_t* const QuickRaceLayoutLayer::kTipKey = L"TUTORIAL_QUICKRACE";
// Serves both as an item id in row 1 and as the m_Career text the constructor writes into the cop
// record; kRacerItem does the same for the racer side.
const wchar_t* const QuickRaceLayoutLayer::kCopItem = L"TEXT_COP";
const wchar_t* const QuickRaceLayoutLayer::kRacerItem = L"TEXT_RACER";
// These ids are the items of row 3, the environment passed to GetRaceDescriptions and the text
// stored in m_Environment. If one changes, a record stored under the old id no longer finds its
// item and the row stays where it was.
const wchar_t* const QuickRaceLayoutLayer::kEnvironments[3] = {L"UI_MOUNTAINS", L"UI_DESERT", L"UI_COASTAL"};
const wchar_t* const QuickRaceLayoutLayer::kBackSubLayout = L"UI_BUTTON_BACK";
const wchar_t* const QuickRaceLayoutLayer::kBackButton = L"BTN_BACK";
const wchar_t* const QuickRaceLayoutLayer::kButtonsSubLayout = L"UI_BUTTON_QUICKRACE";
const wchar_t* const QuickRaceLayoutLayer::kAcceptButton = L"BTN_OK";
const wchar_t* const QuickRaceLayoutLayer::kRandomButton = L"BTN_RANDOM";
const wchar_t* const QuickRaceLayoutLayer::kButtonLine = L"LINE";

namespace {

// The rows' entry delays after the common delay, row by row.
constexpr float kRowDelayStep = 0.05f;
// The common animations' delay for the screen's own entities.
constexpr float kCommonDelay = 0.2f;

// Without a text manager the result is an empty string, so a car in row 5 would then show just the
// space between its two names.
qx::String Text(const qx::String& id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(id) : qx::String();
}

}  // namespace

// The creator captures the services by value, so the caller's object need not outlive the
// registration.
void QuickRaceLayoutLayer::RegisterScreen(LayoutLayerFactory& factory, const Services& services)
{
    factory.RegisterLayoutLayerCreator(kQuickRaceScreen, [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
        return boost::make_shared<QuickRaceLayoutLayer>(screenId, services);
    });
}

QuickRaceLayoutLayer::QuickRaceLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId), m_Services(services)
{
    // Without a progression manager both records stay default constructed. The career ids are
    // written after this block because the assignments here replace the whole records.
    if (gamedata::ProgressionManager* progression = m_Services.m_GetProgression ? m_Services.m_GetProgression()
                                                                                : nullptr) {
        m_copQuickRaceInfo = progression->GetQuickRaceInfo(CareerType::Cop);
        m_racerQuickRaceInfo = progression->GetQuickRaceInfo(CareerType::Racer);
    }
    // The side a record belongs to is the record's, whatever was saved.
    m_copQuickRaceInfo.m_Career = kCopItem;
    m_racerQuickRaceInfo.m_Career = kRacerItem;
}

QuickRaceLayoutLayer::~QuickRaceLayoutLayer() = default;

// Rows count from 1. The static null pointer gives an out of range number something to refer to; a
// row whose sub-layout was not found is null as well, so callers have to test the result.
const boost::shared_ptr<ArrowBox>& QuickRaceLayoutLayer::GetRow(int row) const
{
    static const boost::shared_ptr<ArrowBox> none;
    switch (row) {
    case 1:
        return m_careerBox;
    case 2:
        return m_eventBox;
    case 3:
        return m_trackBox;
    case 4:
        return m_timeBox;
    case 5:
        return m_carBox;
    default:
        return none;
    }
}

// Any value other than Racer answers the cop record, the same rule InternalInfo uses for the
// current side.
const gamedata::QuickRaceInfo& QuickRaceLayoutLayer::GetQuickRaceInfo(CareerType::CareerType career) const
{
    return career == CareerType::Racer ? m_racerQuickRaceInfo : m_copQuickRaceInfo;
}

gamedata::QuickRaceInfo& QuickRaceLayoutLayer::InternalInfo()
{
    return m_currentCareer == CareerType::Racer ? m_racerQuickRaceInfo : m_copQuickRaceInfo;
}

qx::BaseRectangle<float> QuickRaceLayoutLayer::InternalArea() const
{
    return GetFullViewRect();
}

// A match goes through SetCurrentItem, so the row's change handler has already run, with its
// rebuilds, when this returns true. An id the row does not offer leaves the current item as it is.
bool QuickRaceLayoutLayer::InternalSelect(const boost::shared_ptr<ArrowBox>& row, const qx::String& id)
{
    if (!row)
        return false;
    const int index = row->FindItem(id);
    if (index < 0)
        return false;
    row->SetCurrentItem(index);
    return true;
}

// Construction --------------------------------------------------------------

void QuickRaceLayoutLayer::OnConstruction()
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kQuickRaceScreen);
    if (layout) {
        const qx::BaseRectangle<float> area = InternalArea();
        const ArrowBox::ChangeCallback handlers[kRowCount] = {
            [this](const qx::String& id, int index) { OnCareerItemSelected(id, index); },
            [this](const qx::String& id, int index) { OnEventItemSelected(id, index); },
            [this](const qx::String& id, int index) { OnTrackItemSelected(id, index); },
            [this](const qx::String& id, int index) { OnTimeItemSelected(id, index); },
            [this](const qx::String& id, int index) { OnCarItemSelected(id, index); },
        };
        // Holds the addresses of the members so that the loop can fill them by index. A row
        // skipped below stays null, and the later steps test for that.
        boost::shared_ptr<ArrowBox>* rows[kRowCount] = {&m_careerBox, &m_eventBox, &m_trackBox, &m_timeBox,
                                                        &m_carBox};
        for (int k = 0; k < kRowCount; ++k) {
            const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(kRowSubLayouts[k]);
            if (!sub) {
                // Row 1 is optional; the others are the screen.
                if (k > 0)
                    QX_LOG(g_UIWarn) << "quick race: the layout has no row " << kRowSubLayouts[k] << "\n";
                continue;
            }
            const qx::BaseRectangle<float> rect =
                layout->GetEntityRect(kRowSubLayouts[k], area.x, area.y, area.width, area.height);
            *rows[k] = ArrowBox::Create(sub, GetCurrentLayoutEntityColour(), rect, handlers[k]);
        }
        // The order matters: index 0 is the cop and index 1 the racer, as OnCareerItemSelected and
        // the selection at the end of this method assume.
        if (m_careerBox) {
            m_careerBox->AddItem(qx::String(kCopItem));
            m_careerBox->AddItem(qx::String(kRacerItem));
        }
        // Row 3 has to be filled before LoadRaceChoices runs below, since that method asks it for
        // the environment to load.
        if (m_trackBox) {
            for (const wchar_t* environment : kEnvironments)
                m_trackBox->AddItem(qx::String(environment));
        }
    } else {
        QX_LOG(g_UIWarn) << "quick race: screen " << kQuickRaceScreen << " has no layout\n";
    }
    // Without a progression manager the comparison below is not reached and the screen starts on
    // the racer side.
    gamedata::ProgressionManager* progression = m_Services.m_GetProgression ? m_Services.m_GetProgression() : nullptr;
    // A selected career other than the police is the racer side from the
    // start: the rows are never loaded into one side's record and then
    // stored into the other's.
    m_currentCareer = progression && progression->GetSelectedCareer() == CareerType::Cop ? CareerType::Cop
                                                                                        : CareerType::Racer;
    // Both lists are loaded before the rows built from them. The time row comes before the event
    // row because the event row's report applies the current time to the race it selects; while
    // the time row is first filled there is no selected race yet.
    LoadRaceChoices();
    LoadCarChoices();
    ResetTimeBox();
    ResetEventBox();
    ResetCarBox();
    ResetOptionsFromPreviousSession();
    // Comes after the stored options have been put back. This selection runs OnCareerItemSelected,
    // which first stores the rows into the current side's record; done earlier, it would overwrite
    // the stored choices with the rows' first items. m_currentCareer already equals the side
    // selected here, so that store goes to the right record.
    if (m_careerBox)
        m_careerBox->SetCurrentItem(m_currentCareer == CareerType::Cop ? 0 : 1);
    LayoutLayer::OnConstruction();
}

// Hooks ---------------------------------------------------------------------

bool QuickRaceLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    // Passes the event to all five rows, whichever of them it concerns, and answers false even if
    // a row has reacted to it.
    for (const boost::shared_ptr<ArrowBox>* row : {&m_careerBox, &m_eventBox, &m_trackBox, &m_timeBox, &m_carBox}) {
        if (*row)
            (*row)->OnEvent(event);
    }
    return false;
}

void QuickRaceLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    UpdateTitle(kTitleId);
}

// The tip is raised here and not in OnTransitionIn, so it comes once the screen has finished
// moving in.
void QuickRaceLayoutLayer::OnFinishedTransitionIn()
{
    LayoutLayer::OnFinishedTransitionIn();
    if (m_Services.m_RaiseTip)
        m_Services.m_RaiseTip(kTipKey);
}

void QuickRaceLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kQuickRaceScreen);
    if (!layout)
        return;
    // Both function pointers belong to the table: the handler runs on a press, while the sound
    // function is called once, when the button is created.
    const struct {
        const wchar_t* subLayout;
        const wchar_t* entity;
        bool (QuickRaceLayoutLayer::*handler)();
        const qx::String& (*sound)();
    } buttons[] = {
        {kBackSubLayout, kBackButton, &QuickRaceLayoutLayer::OnBackPressed, &sound::SoundLoader::GetUISoundBack},
        {kButtonsSubLayout, kAcceptButton, &QuickRaceLayoutLayer::OnAcceptPressed,
         &sound::SoundLoader::GetUISoundSelect},
        {kButtonsSubLayout, kRandomButton, &QuickRaceLayoutLayer::OnRandomPressed,
         &sound::SoundLoader::GetUISoundToggle},
    };
    // Cloning comes before the buttons because they are built on what referencedLayout() returns.
    // It has a loop of its own since accept and random share one sub-layout; cloning per button
    // would clone that one twice and leave the accept button on the earlier result.
    for (const wchar_t* name : {kBackSubLayout, kButtonsSubLayout}) {
        if (const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(name))
            sub->CloneReferencedLayout();
    }
    for (const auto& button : buttons) {
        const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(button.subLayout);
        if (!sub || !sub->referencedLayout())
            continue;
        // Copied out of the table because the callback outlives this method, while the table and
        // the loop's reference into it do not.
        const auto handler = button.handler;
        AddButton(new LayoutButton(
            sub->referencedLayout(), button.entity, [this, handler]() { return (this->*handler)(); },
            button.sound(), true));
    }
}

void QuickRaceLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kQuickRaceScreen);
    if (!layout)
        return;
    const qx::BaseRectangle<float> area = InternalArea();
    if (layout->GetSubLayout(kButtonsSubLayout)) {
        for (const wchar_t* entity : {kRandomButton, kAcceptButton, kButtonLine})
            AddBottomRightPageButton(kButtonsSubLayout, entity, area, kQuickRaceScreen);
    }
    for (const wchar_t* background : kRowBackgrounds) {
        if (const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(background))
            sub->CloneReferencedLayout();
    }
    // Names the same ten entities that InitializeAnimations moves, five backgrounds and five rows.
    // An entity added to one place is needed in the other too.
    const wchar_t* const animated[] = {kRowBackgrounds[0], kRowSubLayouts[0], kRowBackgrounds[1], kRowBackgrounds[2],
                                       kRowBackgrounds[3], kRowBackgrounds[4], kRowSubLayouts[1], kRowSubLayouts[2],
                                       kRowSubLayouts[3], kRowSubLayouts[4]};
    for (const wchar_t* name : animated)
        CreateAnimatedEntity(layout->GetEntity(name), area, kQuickRaceScreen);
}

// Rows enter from the left and leave to the right, fading, one after another. Row k, counted from
// 0, waits d0 + 0.05 * k seconds, so the fifth starts 0.2 s after the first. A background gets the
// same delay as its row, which keeps the two together. In a state that is neither transition, type
// and flags stay at no slide and no fade.
void QuickRaceLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const ScreenState state = static_cast<ScreenState>(GetCurrentScreenState());
    InitializeCommonAnimations(true, state, kCommonDelay);
    const float d0 = GetCommonDelay();
    TransitionType type = kNoSlide;
    TransitionFlags flags = 0;
    if (state == kScreenTransitioningIn) {
        type = kSlideInFromLeft;
        flags = kTransitionFadeIn;
    } else if (state == kScreenTransitioningOut) {
        type = kSlideOutToRight;
        flags = kTransitionFadeOut;
    }
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kQuickRaceScreen);
    if (!layout)
        return;
    for (int k = 0; k < kRowCount; ++k) {
        const float delay = d0 + kRowDelayStep * static_cast<float>(k);
        AnimateEntity(layout->GetEntity(kRowBackgrounds[k]), type, flags, delay, 0.0f);
        AnimateEntity(layout->GetEntity(kRowSubLayouts[k]), type, flags, delay, 0.0f);
    }
}

// The three pointer hooks do nothing here; the rows receive their input through OnLayoutEvent.
void QuickRaceLayoutLayer::OnPointerPress(const qx::Event&) {}

void QuickRaceLayoutLayer::OnPointerMove(const qx::Event&) {}

void QuickRaceLayoutLayer::OnPointerRelease(const qx::Event&) {}

// Row dependencies ----------------------------------------------------------

void QuickRaceLayoutLayer::OnCareerItemSelected(const qx::String&, int index)
{
    // Into the record of the side being left.
    StoreQuickRaceInfo();
    // From here on InternalInfo, LoadCarChoices and LoadRaceChoices work on the new side. The
    // lists are reloaded before their rows are rebuilt, and the new side's stored choices are put
    // back last, because the rebuilds would otherwise move the rows off them. The time row is not
    // rebuilt, as GetTimesOfDay does not depend on the career.
    m_currentCareer = index != 0 ? CareerType::Racer : CareerType::Cop;
    LoadCarChoices();
    LoadRaceChoices();
    UpdateUIColours();
    ResetEventBox();
    ResetCarBox();
    ResetOptionsFromPreviousSession();
}

// The index, not the id, picks the race: ResetEventBox adds one item per entry of m_raceChoices,
// and two races of the same type share an id. The time shown in row 4 is then applied to the new
// race, because OnTimeItemSelected changed only the race selected at that moment.
void QuickRaceLayoutLayer::OnEventItemSelected(const qx::String&, int index)
{
    if (index < 0 || index >= static_cast<int>(m_raceChoices.size()))
        return;
    m_selectedRace = m_raceChoices[static_cast<size_t>(index)];
    gamedata::QuickRaceEventsDescriptionComponent* events =
        m_Services.m_GetQuickRaceEvents ? m_Services.m_GetQuickRaceEvents() : nullptr;
    if (events && m_timeBox)
        events->ChangeTimeOfDay(m_selectedRace, m_timeBox->GetCurrentItem());
}

// The environment decides which races exist, so they are reloaded first. The report from
// ResetTimeBox still concerns the previously selected race; ResetEventBox then selects one from
// the new list and gives it the time shown.
void QuickRaceLayoutLayer::OnTrackItemSelected(const qx::String&, int)
{
    LoadRaceChoices();
    ResetTimeBox();
    ResetEventBox();
}

// With no race selected yet, as during construction, nothing is changed here; OnEventItemSelected
// reads the time from the row when a race is selected.
void QuickRaceLayoutLayer::OnTimeItemSelected(const qx::String& id, int)
{
    gamedata::QuickRaceEventsDescriptionComponent* events =
        m_Services.m_GetQuickRaceEvents ? m_Services.m_GetQuickRaceEvents() : nullptr;
    if (events && m_selectedRace)
        events->ChangeTimeOfDay(m_selectedRace, id);
}

// m_carChoices and row 5 have the same order, one item per car, so the index is valid for both. An
// index outside the list keeps the previous car.
void QuickRaceLayoutLayer::OnCarItemSelected(const qx::String&, int index)
{
    if (index < 0 || index >= static_cast<int>(m_carChoices.size()))
        return;
    m_selectedCar = m_carChoices[static_cast<size_t>(index)];
}

// Fills the list but leaves row 5 alone; until ResetCarBox has run, the row's indices belong to
// the old list. The list is emptied even when a service is absent. Null and locked cars are left
// out, which lets ResetCarBox use the pointers without a test.
void QuickRaceLayoutLayer::LoadCarChoices()
{
    m_carChoices.clear();
    gamedata::GameDescriptionComponent* game = m_Services.m_GetGameDescription ? m_Services.m_GetGameDescription()
                                                                             : nullptr;
    gamedata::ProgressionManager* progression = m_Services.m_GetProgression ? m_Services.m_GetProgression() : nullptr;
    if (!game || !progression)
        return;
    for (const CarPtr& car : game->GetCarDescriptions(m_currentCareer)) {
        if (car && progression->IsCarUnlocked(car->m_ID))
            m_carChoices.push_back(car);
    }
}

// Takes the races of the current side in the environment shown by row 3, or of an empty
// environment without that row. ResetEventBox has to follow so that the row matches the list
// again; it relies on null races being dropped here.
void QuickRaceLayoutLayer::LoadRaceChoices()
{
    m_raceChoices.clear();
    gamedata::QuickRaceEventsDescriptionComponent* events =
        m_Services.m_GetQuickRaceEvents ? m_Services.m_GetQuickRaceEvents() : nullptr;
    if (!events)
        return;
    const qx::String environment = m_trackBox ? m_trackBox->GetCurrentItem() : qx::String();
    for (const RacePtr& race : events->GetRaceDescriptions(m_currentCareer, environment)) {
        if (race)
            m_raceChoices.push_back(race);
    }
}

// The career's colour is set first, since the colour read on the next line is what the rows are
// given.
void QuickRaceLayoutLayer::UpdateUIColours()
{
    UpdateColourForCareer(static_cast<int>(m_currentCareer));
    const qx::Color colour = GetCurrentLayoutEntityColour();
    for (const boost::shared_ptr<ArrowBox>* row : {&m_careerBox, &m_eventBox, &m_trackBox, &m_timeBox, &m_carBox}) {
        if (*row)
            (*row)->SetUpUIEntityColour(colour);
    }
}

// Row rebuilds ----------------------------------------------------------------

namespace {

// The rebuild's kept index: the last item of the remembered id, else 0;
// then the row reports it (nothing is reported for an empty row).
void KeepRemembered(ArrowBox& row, int kept)
{
    if (row.GetItemCount() > 0)
        row.SetCurrentItem(kept);
}

}  // namespace

// The current id is copied before the items are cleared, then looked for among the new ones. The
// count taken before AddItem is the index the item will get: if the remembered time is the third
// key, two items are present and kept becomes 2.
void QuickRaceLayoutLayer::ResetTimeBox()
{
    if (!m_timeBox)
        return;
    const qx::String remembered = m_timeBox->GetCurrentItem();
    m_timeBox->ClearItems();
    gamedata::QuickRaceEventsDescriptionComponent* events =
        m_Services.m_GetQuickRaceEvents ? m_Services.m_GetQuickRaceEvents() : nullptr;
    int kept = 0;
    if (events) {
        for (const qx::String& key : events->GetTimesOfDay()) {
            if (key == remembered)
                kept = m_timeBox->GetItemCount();
            m_timeBox->AddItem(key);
        }
    }
    KeepRemembered(*m_timeBox, kept);
}

// The ids are race type names for the current side, so a choice survives a change of track if the
// new list has a race of that type. Even when the id stays the same, the report from
// KeepRemembered is needed, because it moves m_selectedRace to the new list's race.
void QuickRaceLayoutLayer::ResetEventBox()
{
    if (!m_eventBox)
        return;
    const qx::String remembered = m_eventBox->GetCurrentItem();
    m_eventBox->ClearItems();
    int kept = 0;
    for (const RacePtr& race : m_raceChoices) {
        const qx::String key = event::EventStringDescription::GetEventTypeName(race->GetRaceTypeFilename(),
                                                                               m_currentCareer);
        if (key == remembered)
            kept = m_eventBox->GetItemCount();
        m_eventBox->AddItem(key);
    }
    KeepRemembered(*m_eventBox, kept);
}

// The item's id is the car's m_ID and its text is only for display. Remembering and storing go by
// the id, so two cars with equal names stay distinct.
void QuickRaceLayoutLayer::ResetCarBox()
{
    if (!m_carBox)
        return;
    const qx::String remembered = m_carBox->GetCurrentItem();
    m_carBox->ClearItems();
    int kept = 0;
    for (const CarPtr& car : m_carChoices) {
        qx::String text = L"{0} {1}";
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, Text(car->m_Manufacturer));
        qx::internal::Replace(qx::FormatOptions::Default, text, 1, Text(car->m_Model));
        if (car->m_ID == remembered)
            kept = m_carBox->GetItemCount();
        m_carBox->AddItem(ArrowBoxItem(car->m_ID, text));
    }
    KeepRemembered(*m_carBox, kept);
}

// Remembered choices ----------------------------------------------------------

void QuickRaceLayoutLayer::StoreQuickRaceInfo()
{
    // Writes into the current side's record, so it has to run before m_currentCareer changes. A
    // row that does not exist leaves its field as it was, keeping what was loaded for it.
    gamedata::QuickRaceInfo& info = InternalInfo();
    if (m_carBox)
        info.m_Car = m_carBox->GetCurrentItem();
    if (m_eventBox)
        info.m_RaceType = m_eventBox->GetCurrentItem();
    if (m_trackBox)
        info.m_Environment = m_trackBox->GetCurrentItem();
    if (m_timeBox)
        info.m_Condition = m_timeBox->GetCurrentItem();
}

void QuickRaceLayoutLayer::SaveQuickRaceInfo()
{
    // Refreshes just the side on screen; the other side's record was brought up to date when its
    // career was left, or is still as the constructor loaded it. Both are handed over before the
    // game is saved.
    StoreQuickRaceInfo();
    if (gamedata::ProgressionManager* progression = m_Services.m_GetProgression ? m_Services.m_GetProgression()
                                                                                : nullptr) {
        progression->SetQuickRaceInfo(m_copQuickRaceInfo, CareerType::Cop);
        progression->SetQuickRaceInfo(m_racerQuickRaceInfo, CareerType::Racer);
    }
    if (m_Services.m_SaveGame)
        m_Services.m_SaveGame();
}

void QuickRaceLayoutLayer::ResetOptionsFromPreviousSession()
{
    gamedata::QuickRaceInfo& info = InternalInfo();
    gamedata::QuickRaceEventsDescriptionComponent* events =
        m_Services.m_GetQuickRaceEvents ? m_Services.m_GetQuickRaceEvents() : nullptr;
    // The race type decides whether this side has a stored choice, so a record that has a car but
    // no race type counts as empty and is filled from the rows.
    if (info.m_RaceType.empty()) {
        // Nothing stored for this side: the side's selected car, and the
        // rows as the rebuilds left them.
        gamedata::ProgressionManager* progression =
            m_Services.m_GetProgression ? m_Services.m_GetProgression() : nullptr;
        const qx::String car = progression ? progression->GetSelectedCar(m_currentCareer) : qx::String();
        // The car is adopted only when row 5 shows it: a car the row does
        // not offer would race unseen.
        InternalSelect(m_carBox, car);
        info.m_Car = m_carBox ? m_carBox->GetCurrentItem() : qx::String();
        info.m_Environment = m_trackBox ? m_trackBox->GetCurrentItem() : qx::String();
        info.m_Condition = m_timeBox ? m_timeBox->GetCurrentItem() : qx::String();
        info.m_RaceType = m_eventBox ? m_eventBox->GetCurrentItem() : qx::String();
        return;
    }
    // The car of the last quick race accepted, when row 5 still shows it.
    if (events && events->GetSelectedCar())
        InternalSelect(m_carBox, events->GetSelectedCar()->m_ID);
    // Copies: the handlers below change the record through the rebuilds.
    const gamedata::QuickRaceInfo stored = info;
    // If the stored car is offered, it replaces the car selected just above; otherwise that one
    // stays. The track has to come before the event and the time, because its handler rebuilds
    // both of those rows. The time comes last and is applied to the race the event row has just
    // selected.
    InternalSelect(m_carBox, stored.m_Car);
    InternalSelect(m_trackBox, stored.m_Environment);
    InternalSelect(m_eventBox, stored.m_RaceType);
    InternalSelect(m_timeBox, stored.m_Condition);
    // Clears the race held by the events component, not m_selectedRace; OnAcceptPressed sets it
    // again.
    if (events)
        events->SetSelectedRace(RacePtr());
}

// Buttons -------------------------------------------------------------------

bool QuickRaceLayoutLayer::OnAcceptPressed()
{
    // Without both there is nothing to race: the load and the race's car
    // would be handed null.
    if (!m_selectedRace || !m_selectedCar) {
        QX_LOG(g_UIWarn) << "quick race: accept without a race or a car does nothing\n";
        return true;
    }
    // The rows are stored and saved first. Career, car and race are then handed to their managers
    // before the load starts, so whatever it reads there is already this choice.
    SaveQuickRaceInfo();
    if (gamedata::ProgressionManager* progression = m_Services.m_GetProgression ? m_Services.m_GetProgression()
                                                                                : nullptr)
        progression->SetSelectedCareer(m_currentCareer);
    if (gamedata::QuickRaceEventsDescriptionComponent* events =
            m_Services.m_GetQuickRaceEvents ? m_Services.m_GetQuickRaceEvents() : nullptr) {
        events->SetSelectedCar(m_selectedCar);
        events->SetSelectedRace(m_selectedRace);
    }
    if (m_Services.m_LoadEvent)
        m_Services.m_LoadEvent(m_selectedRace, true);
    return true;
}

// Keeps the choices even though no race was started. The selected career in the progression
// manager is not touched; in this class only accept sets it.
bool QuickRaceLayoutLayer::OnBackPressed()
{
    SaveQuickRaceInfo();
    TransitionToScreen(kMainMenuScreen);
    return true;
}

bool QuickRaceLayoutLayer::OnRandomPressed()
{
    // Row 1, 3, 2, 4, 5: each draw reports at once, so the later rows are
    // drawn from what the earlier ones rebuilt. A row with no items has
    // nothing to draw from and is skipped.
    for (const boost::shared_ptr<ArrowBox>* row : {&m_careerBox, &m_trackBox, &m_eventBox, &m_timeBox, &m_carBox}) {
        // The career has to be drawn first: its handler ends by restoring that side's stored
        // options, which would undo draws already made in the other rows.
        if (!*row || !(*row)->IsEnabled() || (*row)->GetItemCount() < 1)
            continue;
        // Read anew for each row, since an earlier draw may have rebuilt this one. With 3 items a
        // draw of 0 to 2 is used as it is; a result outside that range, or no random service,
        // gives item 0.
        const int count = (*row)->GetItemCount();
        const int drawn = m_Services.m_RandomBelow ? m_Services.m_RandomBelow(count) : 0;
        (*row)->SetCurrentItem(drawn >= 0 && drawn < count ? drawn : 0);
    }
    return true;
}

}  // namespace ui
}  // namespace zarn
