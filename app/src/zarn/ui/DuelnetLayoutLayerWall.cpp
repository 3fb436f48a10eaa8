// The Timeboard wall of sub-screen 65 (and the rows of 68's): which wall
// is shown first, its rows, the career, tier and event selectors, the wall
// query beside the query chain with its per-frame hand-over, and racing or
// opening car select from the wall.
//
// The wall shown is (m_TimeboardEventID, m_TimeboardDetails); the player's
// selection is (m_Career, m_TierIndex, m_EventIndex, m_TierName,
// m_EventName, m_SelectedEventID). While a wall query runs, picks only
// move the selection; when the query ends the wall of the last pick is
// asked for once, so quick picks cost one running query and one follow-up.

#include <boost/make_shared.hpp>

#include "general/http/duelnet/DuelnetUtilities.h"
#include "general/http/duelnet/TimeboardDetails.h"
#include "general/http/duelnet/TimeboardRowDetails.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/log/Guard.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/debug/Cheats.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/DuelnetLayoutLayer.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/List.h"
#include "zarn/ui/ServiceCalls.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

namespace duelnet = general::http::duelnet;
using gamedata::CareerType::CareerType;

// The layout's own sample row: InitializeTimeboard copies its rectangle for the list items and
// then hides it, as InternalShowWallOrNone does when there is no wall.
const wchar_t kListTemplate[] = L"UI_LIST_BUTTON_1";
const wchar_t kRaceButtons[] = L"UI_BUTTON_OK_CAR_SELECT";
// Career, tier, event, in that order. CreateTimeboardButtons uses the same index for this array,
// the handlers and the member boxes, so the three must be reordered together.
const wchar_t* const kSelectors[] = {L"UI_BUTTON_LEFT_RIGHT_1", L"UI_BUTTON_LEFT_RIGHT_2", L"UI_BUTTON_LEFT_RIGHT_3"};

// Turns the plain int kept by the screen into the enum the progression takes. A value other than
// Cop comes out as Racer, so an out-of-range number cannot reach SetSelectedCareer.
CareerType AsCareer(int career)
{
    return career == gamedata::CareerType::Cop ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
}

}  // namespace

// Null when the service is not set, and the service itself may hand back null, so callers test the
// pointer before they use it.
gamedata::GameDescriptionComponent* DuelnetLayoutLayer::InternalGameDescription() const
{
    return m_Services.m_GetGameDescription ? m_Services.m_GetGameDescription() : nullptr;
}

gamedata::ProgressionManager* DuelnetLayoutLayer::InternalProgression() const
{
    return m_Services.m_GetProgression ? m_Services.m_GetProgression() : nullptr;
}

// Without a layout factory the colour falls back to white, so callers need no test of their own.
// As in AsCareer, whatever is not Cop is treated as Racer.
qx::Color DuelnetLayoutLayer::GetCareerColour(int career)
{
    const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    if (!factory)
        return qx::Color::WHITE;
    return career == gamedata::CareerType::Cop ? factory->GetCopUIEntityColour() : factory->GetRacerUIEntityColour();
}

// Repaints whatever exists at the moment in the colour of m_Career. The selectors stay null when
// their sub-layout is missing, and the list is null while a wall query runs, hence the test on
// each.
void DuelnetLayoutLayer::InternalApplyCareerColour()
{
    const qx::Color colour = GetCareerColour(m_Career);
    for (const boost::shared_ptr<ArrowBox>& box : {m_CareerSelector, m_TierSelector, m_EventSelector})
        if (box)
            box->SetUpUIEntityColour(colour);
    if (m_List)
        m_List->SetUIColor(colour);
    if (m_CarButton)
        m_CarButton->SetIconColour(colour);
}

// Which wall first ----------------------------------------------------------

bool DuelnetLayoutLayer::InternalSelectEvent(const qx::String& eventName)
{
    // Moves the career, tier and event selection to the named race. False means the race is
    // unknown and nothing was changed. True may still leave the tier and event indices as they
    // were, when the race has no tier. m_EventName is not written here: the callers set it first
    // and pass that very member by reference.
    gamedata::GameDescriptionComponent* game = InternalGameDescription();
    const gamedata::GameDescriptionComponent::RacePtr race =
        game && !eventName.empty() ? game->GetRaceDescription(eventName) : gamedata::GameDescriptionComponent::RacePtr();
    if (!race)
        return false;
    m_Career = race->IsCopEvent() ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
    const auto& tier = race->GetTierDescription();
    if (!tier)
        return true;
    // The tier is remembered by ID as well as by index: the index drives the selector, the ID is
    // what the progression is given when a race starts.
    m_TierName = tier->m_TierID;
    if (const gamedata::ProgressionManager* progression = InternalProgression()) {
        m_TierIndex = progression->GetTierIndexInCareer(m_TierName);
    } else {
        // Without a progression the index is found by looking for the tier's ID in the career's
        // own list. The index counts from zero, so the third tier gives 2 and is labelled
        // UI_TIER3. If no ID matches, m_TierIndex keeps its value.
        gamedata::GameDescriptionComponent::TierList tiers;
        game->GetTierDescriptions(tiers, m_Career);
        for (size_t k = 0; k < tiers.size(); ++k)
            if (tiers[k] && tiers[k]->m_TierID == m_TierName)
                m_TierIndex = static_cast<int>(k);
    }
    const auto& races = tier->m_RaceDescriptions;
    // Matches by object and not by name, so the index is the position of this very race in its
    // tier, which is how InitializeTierEventBoxes later reads it back.
    for (size_t k = 0; k < races.size(); ++k)
        if (races[k].get() == race.get()) {
            m_EventIndex = static_cast<int>(k);
            break;
        }
    return true;
}

void DuelnetLayoutLayer::InitializeCurrentTimeboardFromEventID()
{
    // The stored return event decides the wall; without the service the ID is 0. The name is
    // derived from the ID because InternalSelectEvent looks races up by name. No colour is applied
    // here, since InternalChooseFirstWall ends with InitializeTierEventBoxes, which does that.
    m_TimeboardEventID = static_cast<duelnet::DuelnetEventID>(
        m_Services.m_GetTimeboardReturnEventID ? m_Services.m_GetTimeboardReturnEventID() : 0);
    m_EventName = duelnet::DuelnetUtilities::GetEventNameFromID(m_TimeboardEventID);
    InternalSelectEvent(m_EventName);
}

void DuelnetLayoutLayer::InitializeCurrentTimeboardFromProgressionManager()
{
    // Sets only the selection; the ID of the wall is left to the callers. Without a progression
    // the selection stays as it was.
    const gamedata::ProgressionManager* progression = InternalProgression();
    if (!progression)
        return;
    m_EventName = progression->GetSelectedEventID();
    // The colour is applied here too because InternalEnterResults calls this without going through
    // InitializeTierEventBoxes.
    if (InternalSelectEvent(m_EventName))
        InternalApplyCareerColour();
}

void DuelnetLayoutLayer::InternalChooseFirstWall()
{
    // Picks the starting selection from where the player came from. From a screen not named below,
    // and with a wall already chosen, the selection is kept, so the player's picks survive.
    const int previous = GetPreviousScreen();
    if (previous == kEventDetailsScreen) {
        InitializeCurrentTimeboardFromProgressionManager();
    } else if (previous == kCopCarSelectScreen || previous == kRacerCarSelectScreen) {
        // Undoes what OnCarSelectPressed did: it stored the progression's career and put the
        // wall's career in its place for the visit to car select. If no return career can be asked
        // for, the wall's own career is used.
        if (gamedata::ProgressionManager* progression = InternalProgression())
            progression->SetSelectedCareer(AsCareer(
                m_Services.m_GetTimeboardReturnCareer ? m_Services.m_GetTimeboardReturnCareer() : m_Career));
        InitializeCurrentTimeboardFromEventID();
    } else if (!m_WallChosen) {
        // A screen just made: back from a race started on the wall, that
        // race's wall; from the menus, the progression's current event (on
        // a fresh save the police career's first event).
        if (AskService(m_Services.m_IsRaceFromTimeboard))
            InitializeCurrentTimeboardFromEventID();
        else
            InitializeCurrentTimeboardFromProgressionManager();
    }
    // Set on every path, so the branch for a newly made screen runs once. The boxes are filled
    // last because they are built from the career and indices chosen above.
    m_WallChosen = true;
    InitializeTierEventBoxes();
}

void DuelnetLayoutLayer::ShowTimeboard(int screenId)
{
    // The first wall is chosen before any rows are made, because the list takes its colour from
    // m_Career.
    if (screenId == kTimeboardScreen)
        InternalChooseFirstWall();
    // The chain's wall query leaves its wall with the machine.
    if (m_Machine->GetTimeboardDetails())
        m_TimeboardDetails = m_Machine->GetTimeboardDetails();
    InternalShowWallOrNone();
    // The results screen shares the rows but has no selectors and moves no camera, so it is
    // finished here.
    if (screenId != kTimeboardScreen)
        return;
    // The menu scene's camera goes to the wall's career.
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->PostEvent(ChangedCareerItemEvent(m_Career, m_Career));
}

void DuelnetLayoutLayer::RequestTimeboard(int screenId)
{
    if (screenId == kTimeboardScreen) {
        // Must come first: it sets m_EventName, from which the event ID below is taken.
        InternalChooseFirstWall();
        // The first wall is always asked for the police side.
        m_TimeboardCop = true;
        m_TimeboardEventID = duelnet::DuelnetUtilities::GetEventIDFromName(m_EventName);
        // The selection and the wall start out equal. UpdateTimeboardQuery reads a difference
        // between them as a newer pick.
        m_SelectedEventID = m_TimeboardEventID;
        m_Machine->SetTimeboardRequest(m_TimeboardEventID, m_TimeboardCop);
    }
    // The results screen skips the block above because InternalEnterResults has already given the
    // machine its event and side.
    m_Machine->SetTargetScreen(screenId);
    GenerateQuery(screenId, true);
}

// The rows ------------------------------------------------------------------

void DuelnetLayoutLayer::InitializeTimeboard()
{
    // Builds the list from the details held. Without details or a current layout it leaves the
    // screen alone; with details but no known race it still reaches FinishList with zero rows,
    // which gives the empty-wall text.
    if (!m_TimeboardDetails)
        return;
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    const boost::shared_ptr<List> list = CreateList();
    const boost::shared_ptr<qx::layout::Entity> row = layout->GetSubLayout(kListTemplate);
    gamedata::GameDescriptionComponent* game = InternalGameDescription();
    // The name comes from the event ID inside the answer and not from m_EventName, so the check
    // concerns the wall received and not the current selection. The race found serves only as a
    // condition for showing rows.
    const qx::String eventName =
        duelnet::DuelnetUtilities::GetEventNameFromID(static_cast<duelnet::DuelnetEventID>(m_TimeboardDetails->m_EventID));
    const gamedata::GameDescriptionComponent::RacePtr race =
        game && !eventName.empty() ? game->GetRaceDescription(eventName) : gamedata::GameDescriptionComponent::RacePtr();
    size_t rows = 0;
    if (list && row && race) {
        // The rectangles and the two attempt texts are the same for all rows, so they are worked
        // out once before the loop.
        const qx::BaseRectangle<float> view = GetFullViewRect();
        const qx::BaseRectangle<float> itemRect =
            layout->GetEntityRect(kListTemplate, view.x, view.y, view.width, view.height);
        const qx::BaseRectangle<float> clipRect = layout->GetEntityRect(L"LIST_CLIP", view.x, view.y, view.width, view.height);
        const qx::String attempt = LookUpText(L"UI_ATTEMPT");
        const qx::String attempts = LookUpText(L"UI_ATTEMPTS");
        for (const boost::shared_ptr<duelnet::TimeboardRowDetails>& details : m_TimeboardDetails->m_Rows) {
            if (!details)
                continue;
            const qx::String vehicle = duelnet::DuelnetUtilities::GetVehicleNameFromID(
                static_cast<duelnet::DuelnetVehicleID>(details->m_VehicleID));
            gamedata::GameDescriptionComponent::CarPtr car;
            if (!vehicle.empty()) {
                // A row carries a vehicle ID but no career, so the police cars are searched first
                // and the racers' cars after. A vehicle found in neither still gets its row, with
                // an empty car text.
                car = game->GetCarDescription(vehicle, gamedata::CareerType::Cop);
                if (!car)
                    car = game->GetCarDescription(vehicle, gamedata::CareerType::Racer);
            }
            const qx::String carText =
                car ? LookUpText(car->m_Manufacturer.c_str()) + L" " + LookUpText(car->m_Model.c_str()) : qx::String();
            // Zero and one attempt both take the singular text; from two on it is the plural. So 1
            // is filled in with UI_ATTEMPT and 2 with UI_ATTEMPTS.
            const qx::String tries = qx::internal::Fill(qx::FormatOptions::Default, qx::String(L"{0} {1}"),
                                                        static_cast<int>(details->m_Attempts),
                                                        details->m_Attempts <= 1 ? attempt : attempts);
            // Places follow the answer's order; the row's own position is not used.
            const qx::String place = qx::internal::Fill(qx::FormatOptions::Default, qx::String(L"{0}"),
                                                        static_cast<int>(list->GetItems().size() + 1));
            // Wall rows are inert: a tap does nothing.
            const boost::shared_ptr<TimeboardListItem> item = boost::make_shared<TimeboardListItem>(
                row, itemRect, clipRect, L"PLAYER", L"CAR", L"TIME", L"ATTEMPTS", L"POSITION",
                [](int32_t) { return false; });
            item->SetHeadingText(details->m_Gamertag);
            item->SetSubHeadingText(carText);
            item->SetValueText(details->m_Value);
            item->SetSubValueText(tries);
            item->SetPositionText(place);
            list->AddItem(item);
            // Counts only the rows really added. Null entries are skipped and take up no place: a
            // first row, a null and another row are numbered 1 and 2.
            ++rows;
        }
    }
    if (list)
        list->SetUIColor(GetCareerColour(m_Career));
    FinishList(rows, L"UI_NO_TIMEBOARD");
    // Done after the rows are built, since the hidden entity is only the pattern and would
    // otherwise stand on the screen as a row of its own.
    layout->SetEntityVisible(kListTemplate, false);
}

void DuelnetLayoutLayer::InternalShowWallOrNone()
{
    if (m_TimeboardDetails) {
        InitializeTimeboard();
        return;
    }
    // A query that succeeded on an answer holding no wall (not JSON, or
    // too few members) shows what an empty wall shows, not a blank list.
    m_List.reset();
    // The old list is dropped before this call, so rows of an earlier wall cannot remain beside
    // the empty-wall text.
    FinishList(0, L"UI_NO_TIMEBOARD");
    if (const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout())
        layout->SetEntityVisible(kListTemplate, false);
}

// The selectors -------------------------------------------------------------

void DuelnetLayoutLayer::CreateTimeboardButtons()
{
    // Asks for the Timeboard screen's layout by its ID, so the selectors do not depend on which
    // screen is current.
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kTimeboardScreen);
    if (!layout)
        return;
    typedef void (DuelnetLayoutLayer::*Changed)(const qx::String&, int);
    const Changed handlers[] = {&DuelnetLayoutLayer::OnCareerItemChanged, &DuelnetLayoutLayer::OnTierItemChanged,
                                &DuelnetLayoutLayer::OnEventItemChanged};
    // Pointers to the members, so that the loop can fill all three boxes. A selector whose
    // sub-layout is missing stays null, and the code using the boxes allows for that.
    boost::shared_ptr<ArrowBox>* members[] = {&m_CareerSelector, &m_TierSelector, &m_EventSelector};
    const qx::BaseRectangle<float> view = GetFullViewRect();
    for (int k = 0; k < 3; ++k) {
        const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(kSelectors[k]);
        if (!sub)
            continue;
        // A copy for the lambda to capture by value: the handlers array is local and gone by the
        // time the box calls back.
        const Changed handler = handlers[k];
        *members[k] = ArrowBox::Create(
            sub, GetCurrentLayoutEntityColour(),
            layout->GetEntityRect(kSelectors[k], view.x, view.y, view.width, view.height),
            [this, handler](const qx::String& item, int index) {
                // Item changes reported while the handlers are not bound are dropped here, so they
                // neither move the selection nor start a query.
                if (m_HandlersBound)
                    (this->*handler)(item, index);
            });
    }
    if (m_CareerSelector) {
        // Police is item 0 and racer item 1. OnCareerItemChanged and InitializeTierEventBoxes rely
        // on this order.
        m_CareerSelector->AddItem(qx::String(L"TEXT_COP"));
        m_CareerSelector->AddItem(qx::String(L"TEXT_RACER"));
    }
}

void DuelnetLayoutLayer::InitializeTierEventBoxes()
{
    // Refills the selectors from m_Career, m_TierIndex and m_EventIndex and derives m_TierName and
    // m_EventName from them. Callers therefore change the indices first, call this, and only then
    // use the names.
    gamedata::GameDescriptionComponent* game = InternalGameDescription();
    gamedata::GameDescriptionComponent::TierList tiers;
    if (game)
        game->GetTierDescriptions(tiers, m_Career);
    if (m_CareerSelector)
        m_CareerSelector->SetCurrentItem(m_Career == gamedata::CareerType::Cop ? 0 : 1);
    if (m_TierSelector) {
        m_TierSelector->ClearItems();
        // Labels count from one while indices count from zero: index 0 becomes UI_TIER1. A label
        // is added for every slot so that the box index stays equal to the tier index.
        for (size_t k = 0; k < tiers.size(); ++k)
            m_TierSelector->AddItem(
                qx::internal::Fill(qx::FormatOptions::Default, qx::String(L"UI_TIER{0}"), static_cast<int>(k + 1)));
    }
    InternalApplyCareerColour();
    // Guards the indexing below: with three tiers only 0 to 2 pass. Without a game description the
    // tier list is empty, so that case ends here as well.
    if (m_TierIndex < 0 || m_TierIndex >= static_cast<int>(tiers.size()) || !tiers[m_TierIndex])
        return;
    if (m_TierSelector)
        m_TierSelector->SetCurrentItem(m_TierIndex);
    const gamedata::GameDescriptionComponent::TierPtr tier = tiers[m_TierIndex];
    m_TierName = tier->m_TierID;
    const auto& races = tier->m_RaceDescriptions;
    if (m_EventSelector) {
        m_EventSelector->ClearItems();
        // An empty race slot still gets an item, with an empty text. Skipping it would shift the
        // later items, and the index reported by the box would no longer be the index in
        // m_RaceDescriptions.
        for (const auto& race : races)
            m_EventSelector->AddItem(race ? race->GetRaceName() : qx::String());
    }
    if (m_EventIndex < 0 || m_EventIndex >= static_cast<int>(races.size()) || !races[m_EventIndex])
        return;
    m_EventName = races[m_EventIndex]->GetEventID();
    const gamedata::ProgressionManager* progression = InternalProgression();
    // Without a progression the event counts as locked, the same rule OnRaceFromTimeboardPressed
    // applies.
    const bool unlocked = progression && progression->IsEventUnlocked(m_EventName);
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::SubLayout> buttons = layout ? layout->GetSubLayout(kRaceButtons) : nullptr;
    // The icons are entities of the OK button's own layout, which is nested in the button group's
    // layout, so both references have to be present before an icon can be looked up.
    const boost::shared_ptr<qx::layout::SubLayout> ok =
        buttons && buttons->referencedLayout() ? buttons->referencedLayout()->GetSubLayout(L"BTN_OK") : nullptr;
    if (ok && ok->referencedLayout() && m_RaceButton) {
        m_RaceButton->SetIcon(ok->referencedLayout()->GetEntity(unlocked ? L"ICON_OK" : L"ICON_LOCKED"));
        m_RaceButton->SetUseDisabledColor(!unlocked);
    }
    if (m_EventSelector)
        m_EventSelector->SetCurrentItem(m_EventIndex);
}

void DuelnetLayoutLayer::InternalAskForPickedWall()
{
    // Only picks the player makes on the shown wall ask for it.
    if (GetCurrentScreenState() != kScreenActive)
        return;
    // Noted before the query is asked for, because InitializeTimeboardQuery returns at once while
    // another runs. If wall A is loading and the player picks B and then C, only C is still noted
    // when A ends, and B is never asked for.
    m_SelectedEventID = duelnet::DuelnetUtilities::GetEventIDFromName(m_EventName);
    InitializeTimeboardQuery(m_SelectedEventID, false);
}

void DuelnetLayoutLayer::OnCareerItemChanged(const qx::String&, int index)
{
    const int career = index == 1 ? gamedata::CareerType::Racer : gamedata::CareerType::Cop;
    if (career == m_Career)
        return;
    // Posted while m_Career still holds the old value, because the event carries both the old and
    // the new career.
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->PostEvent(ChangedCareerItemEvent(m_Career, career));
    m_Career = career;
    // The boxes come before the query: refilling them sets m_EventName for the new career, and the
    // query takes its event from that name.
    InitializeTierEventBoxes();
    InternalAskForPickedWall();
}

void DuelnetLayoutLayer::OnTierItemChanged(const qx::String&, int index)
{
    if (index == m_TierIndex)
        return;
    // Stored first, since InitializeTierEventBoxes reads the index to choose the tier whose events
    // it lists.
    m_TierIndex = index;
    InitializeTierEventBoxes();
    InternalAskForPickedWall();
}

void DuelnetLayoutLayer::OnEventItemChanged(const qx::String&, int index)
{
    if (index == m_EventIndex)
        return;
    // The tier stays as it is; the refill turns the new index into m_EventName and updates the
    // lock icon of the race button.
    m_EventIndex = index;
    InitializeTierEventBoxes();
    InternalAskForPickedWall();
}

// The wall query beside the chain --------------------------------------------

void DuelnetLayoutLayer::InitializeTimeboardQuery(duelnet::DuelnetEventID eventID, bool force)
{
    // A wall already shown is not fetched again unless forced. Force does not get past a running
    // query: there is one at a time, and UpdateTimeboardQuery starts the next when it ends.
    if ((eventID == m_TimeboardEventID && !force) || m_TimeboardQueryRunning)
        return;
    // The old rows and details go before the new query starts, so they are not shown under the
    // newly picked event.
    m_List.reset();
    m_TimeboardDetails.reset();
    m_TimeboardEventID = eventID;
    // Here the side follows the selected career, unlike the first wall in RequestTimeboard.
    m_TimeboardCop = m_Career == gamedata::CareerType::Cop;
    // Without queries nothing is sent, but the screen still goes into its busy state below.
    if (!m_Services.m_WithoutQueries)
        m_Machine->InitializeTimeboardQuery(eventID, m_TimeboardCop, true);
    SetTimeboardQueryRunning(true);
    if (const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout()) {
        // The text entity for an empty list doubles as the connecting message while the query
        // runs. The scroll arrows are hidden because there is no list left to scroll.
        if (layout->GetTextEntity(L"NO_RESULTS"))
            layout->SetMutableText(L"NO_RESULTS", LookUpText(L"UI_CONNECT_DUELNET"));
        layout->SetEntityVisible(L"ARROW_UP", false);
        layout->SetEntityVisible(L"ARROW_DOWN", false);
    }
}

void DuelnetLayoutLayer::UpdateTimeboardQuery()
{
    // Cheap when idle: the machine is polled only while a wall query is marked as running, and
    // never when the screen works without queries.
    if (!m_TimeboardQueryRunning || m_Services.m_WithoutQueries)
        return;
    switch (m_Machine->PollTimeboardQuery()) {
    case DuelnetQueryMachine::BackgroundResult::kPending:
        return;
    case DuelnetQueryMachine::BackgroundResult::kSucceeded:
        m_TimeboardDetails = m_Machine->GetTimeboardDetails();
        // Cleared before the follow-up below, because InitializeTimeboardQuery does nothing while
        // the flag is set and the last pick would be lost.
        SetTimeboardQueryRunning(false);
        m_RefreshIconSpin = Interpolator<float>();
        // Equal IDs mean that no other event was picked while the query ran, so the answer is
        // shown. Otherwise it is dropped unseen: the follow-up query resets the details taken
        // above.
        if (m_SelectedEventID == m_TimeboardEventID) {
            SetQueryResult(GetQueryState(), ResultSucceeded);
            InternalShowWallOrNone();
        } else {
            // Picked again meanwhile: the last pick's wall, once.
            InitializeTimeboardQuery(m_SelectedEventID, false);
        }
        return;
    case DuelnetQueryMachine::BackgroundResult::kFailed:
    // No result at all is treated like a failure, so that the busy flag and the spinning icon do
    // not stay on.
    case DuelnetQueryMachine::BackgroundResult::kNone:
        // The machine has shown the error and recorded the failure.
        SetTimeboardQueryRunning(false);
        m_RefreshIconSpin = Interpolator<float>();
        return;
    }
}

// Racing and car select from the wall -----------------------------------------

bool DuelnetLayoutLayer::OnRaceFromTimeboardPressed()
{
    // The selection may be ahead of the wall while a query runs, so no race is started until it
    // has ended.
    if (m_TimeboardQueryRunning)
        return false;
    gamedata::ProgressionManager* progression = InternalProgression();
    // The service's answer, where there is one, replaces the cheat setting; the two are not
    // combined.
    const bool ignoreLocked =
        m_Services.m_IsIgnoreLocked ? m_Services.m_IsIgnoreLocked() : debug::Cheats::GetInstance()->IgnoreLocked;
    if (!(progression && progression->IsEventUnlocked(m_EventName)) && !ignoreLocked) {
        const boost::shared_ptr<DialogOptions> dialog =
            boost::make_shared<DialogOptions>(LookUpText(L"UI_DUELNET_EVENT_LOCKED"), false);
        // The notice offers nothing to do, so confirming it needs an empty callback only.
        dialog->confirmCallback = [] {};
        TransitionToDialog(dialog);
        return true;
    }
    gamedata::GameDescriptionComponent* game = InternalGameDescription();
    const gamedata::GameDescriptionComponent::RacePtr race =
        game && !m_EventName.empty() ? game->GetRaceDescription(m_EventName) : gamedata::GameDescriptionComponent::RacePtr();
    // The progression is tested again because ignoring locks lets the code get here without one.
    if (!race || !progression) {
        QX_LOG(g_UIWarn) << "friends: no race for the wall's event \"" << qx::StringToStdString(m_EventName)
                         << "\"\n";
        return false;
    }
    // Career, tier and event are all written to the progression before the race is loaded. The
    // results screen later takes its wall from the progression's selected event.
    progression->SetSelectedCareer(AsCareer(m_Career));
    progression->SetSelectedTierID(m_TierName, AsCareer(m_Career));
    progression->SetSelectedEventID(m_EventName);
    if (m_Services.m_SetRaceFromTimeboard)
        m_Services.m_SetRaceFromTimeboard(true);
    // The wall to open on once the race is over.
    if (m_Services.m_SetTimeboardReturnEventID)
        m_Services.m_SetTimeboardReturnEventID(
            static_cast<int32_t>(duelnet::DuelnetUtilities::GetEventIDFromName(m_EventName)));
    if (m_Services.m_LoadEvent)
        m_Services.m_LoadEvent(race);
    // One record with both pairs: the tier, then the event.
    if (m_Services.m_LogUsagePair)
        m_Services.m_LogUsagePair(kRaceFromWallUsageEvent, kUsageKey, m_TierName, kUsageKey, m_EventName);
    return true;
}

bool DuelnetLayoutLayer::OnCarSelectPressed()
{
    // No busy check: a wall query still running goes with the layer (it is
    // asked to stop and its thread keeps it until it ends).
    gamedata::ProgressionManager* progression = InternalProgression();
    // The progression's own career is stored before the wall's career replaces it;
    // InternalChooseFirstWall puts it back when the player returns. In the opposite order the
    // original would be lost.
    if (progression) {
        if (m_Services.m_SetTimeboardReturnCareer)
            m_Services.m_SetTimeboardReturnCareer(static_cast<int>(progression->GetSelectedCareer()));
        progression->SetSelectedCareer(AsCareer(m_Career));
    }
    TransitionToScreen(m_Career == gamedata::CareerType::Cop ? kCopCarSelectScreen : kRacerCarSelectScreen);
    // Stores the wall shown or being fetched, and not the selection.
    // InitializeCurrentTimeboardFromEventID opens on it after car select.
    if (m_Services.m_SetTimeboardReturnEventID)
        m_Services.m_SetTimeboardReturnEventID(static_cast<int32_t>(m_TimeboardEventID));
    return true;
}

}  // namespace ui
}  // namespace zarn
