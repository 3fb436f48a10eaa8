// The lobby (screen 40): the two players' panels, the side, race and car
// boxes and the random button. The lobby keeps no choice of its own: each
// lives in the lobby data helper's session data, which tells the other
// device and reports every change, local or remote, through the four
// callbacks here.
//
// The helper reports a local change before its setter returns, so the
// handlers are entered from inside an arrow box's own change callback. A
// side change there rebuilds the car box only once the box callback that
// caused it has returned (InternalEndBoxCallback): no box is cleared or
// refilled while a box callback runs.

#include "zarn/ui/MultiplayerLayoutLayer.h"

#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/log/Guard.h"
#include "multiplayer/Peer.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/multiplayer/Opponent.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const MultiplayerLayoutLayer::kCopItem = L"TEXT_COP";
const wchar_t* const MultiplayerLayoutLayer::kRacerItem = L"TEXT_RACER";

namespace {

const wchar_t kSideBox[] = L"UI_BUTTON_LEFT_RIGHT_1";
const wchar_t kTrackBox[] = L"UI_BUTTON_LEFT_RIGHT_2";
const wchar_t kCarBox[] = L"UI_BUTTON_LEFT_RIGHT_3";
const wchar_t kHostPanel[] = L"UI_MULTIPLAYER_HOST_PLAYER1";
const wchar_t kClientPanel[] = L"UI_MULTIPLAYER_HOST_PLAYER2";
const wchar_t kLobbyButtons[] = L"UI_BUTTON_MULTIPLAYER";
const wchar_t kCarTextPattern[] = L"{0} {1}";
const wchar_t* const kLobbyTexts[] = {L"TXT_STATUS", L"TXT_PLAYERS", L"TXT_CONNECTION"};
const wchar_t* const kLobbyBackgrounds[] = {L"BG_BTN_1", L"BG_BTN_2", L"BG_BTN_3"};
const wchar_t* const kLobbyBoxes[] = {kSideBox, kTrackBox, kCarBox};
// The boxes' rows enter one after the other, this far apart (seconds).
constexpr float kLobbyRowDelay = 0.05f;
// The panels come in after the rows have begun.
constexpr float kPanelDelayIn = 0.2f;

int SideItem(bool cop)
{
    return cop ? 0 : 1;
}

// One panel of the lobby: its own copy of its layout, the text and the two
// pairs of lights.
boost::shared_ptr<OpponentInfoBox> MakeInfoBox(qx::layout::Layout& layout, const wchar_t* panel,
                                               const qx::String& prefix, const OpponentInfoBox::Services& services)
{
    const boost::shared_ptr<qx::layout::SubLayout> sub = layout.GetSubLayout(panel);
    QX_FAIL_COND_V(!sub, g_UIWarn, boost::shared_ptr<OpponentInfoBox>(),
                   "multiplayer: the lobby has no panel " << qx::StringToStdString(panel));
    sub->CloneReferencedLayout();
    const boost::shared_ptr<qx::layout::Layout> own = sub->referencedLayout();
    QX_FAIL_COND_V(!own, g_UIWarn, boost::shared_ptr<OpponentInfoBox>(),
                   "multiplayer: the panel " << qx::StringToStdString(panel) << " has no layout");
    const auto coloured = [&](const wchar_t* suffix) { return own->GetColoredEntity(prefix + suffix); };
    return OpponentInfoBox::Create(own->GetTextEntity(prefix), coloured(L"_STATUS"), coloured(L"_STATUS_BAD"),
                                   coloured(L"_CONNECTION"), coloured(L"_CONNECTION_BAD"), services);
}

}  // namespace

// Building ------------------------------------------------------------------

void MultiplayerLayoutLayer::OnContructionLobby()
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kLobbyScreen);
    QX_FAIL_COND(!layout, g_UIWarn, "multiplayer: the lobby has no layout");
    const qx::BaseRectangle<float> view = InternalViewRect();
    const auto rect = [&](const wchar_t* name) {
        return layout->GetEntityRect(name, 0.0f, 0.0f, view.width, view.height);
    };
    const qx::Color colour = GetCurrentLayoutEntityColour();
    if (const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(kSideBox)) {
        m_SideArrowBox = ArrowBox::Create(sub, colour, rect(kSideBox),
                                          [this](const qx::String& id, int index) { OnCopItemChanged(id, index); });
        if (m_SideArrowBox) {
            m_SideArrowBox->AddItem(qx::String(kCopItem));
            m_SideArrowBox->AddItem(qx::String(kRacerItem));
        }
    }
    if (const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(kTrackBox))
        m_TrackArrowBox = ArrowBox::Create(
            sub, colour, rect(kTrackBox), [this](const qx::String& id, int index) { OnTrackItemChanged(id, index); });
    if (const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(kCarBox))
        m_CarArrowBox = ArrowBox::Create(sub, colour, rect(kCarBox),
                                         [this](const qx::String& id, int index) { OnCarItemChanged(id, index); });
    m_HostInfoBox = MakeInfoBox(*layout, kHostPanel, L"HOST", m_Services.m_InfoBox);
    m_ClientInfoBox = MakeInfoBox(*layout, kClientPanel, L"CLIENT", m_Services.m_InfoBox);
}

// Entering ------------------------------------------------------------------

void MultiplayerLayoutLayer::InternalEnterLobby()
{
    // The title and the back target are the frame's (OnTransitionIn).
    if (!m_LobbyDataHelper)
        m_LobbyDataHelper = InternalMakeLobbyDataHelper(nullptr);
    QX_FAIL_COND(!m_LobbyDataHelper, g_UIWarn, "multiplayer: the lobby has no session data");
    m_LobbyDataHelper->m_CareerDataChanged = [this] { OnCareerDataChanged(); };
    m_LobbyDataHelper->m_TrackDataChanged = [this] { OnTrackDataChanged(); };
    m_LobbyDataHelper->m_CarDataChanged = [this] { OnCarDataChanged(); };
    m_LobbyDataHelper->m_OpponentDataChanged = [this] { OnOpponentDataChanged(); };
    // The boxes show the choices again; a choice shown again is no change
    // (the box callbacks), so a ready given before stands (the lobby back
    // from a waiting dialog declined once everybody was ready).
    if (m_SideArrowBox)
        m_SideArrowBox->SetCurrentItem(SideItem(m_LobbyDataHelper->m_SessionData.m_LocalPlayer.m_IsCop));
    ResetCarItems();
    ResetRaceItems();
    UpdateCareerUIColours();
    UpdatePeerInfo();
    const bool host = m_LobbyDataHelper && m_LobbyDataHelper->m_SessionData.m_IsHost;
    if (m_SideArrowBox)
        m_SideArrowBox->SetEnabled(host);
    if (m_TrackArrowBox)
        m_TrackArrowBox->SetEnabled(host);
}

std::unique_ptr<multiplayer::LobbyDataHelper> MultiplayerLayoutLayer::InternalMakeLobbyDataHelper(
    const multiplayer::ZARNSessionData* copy) const
{
    multiplayer::LobbyDataHelper::Services services = m_Services.m_Lobby;
    services.m_Connection = InternalSessionConnection();
    if (m_Services.m_GetRaces)
        services.m_Races = m_Services.m_GetRaces();
    if (copy)
        return std::unique_ptr<multiplayer::LobbyDataHelper>(new multiplayer::LobbyDataHelper(*copy, services));
    // A fresh lobby: who hosts from the session's role, a record for each
    // peer already connected, the sides by role, no race and no car.
    multiplayer::ZARNSessionData fresh(services.m_Connection);
    fresh.Initialise(services.m_Connection);
    return std::unique_ptr<multiplayer::LobbyDataHelper>(new multiplayer::LobbyDataHelper(fresh, services));
}

// The boxes' contents -------------------------------------------------------

void MultiplayerLayoutLayer::ResetRaceItems()
{
    if (!m_TrackArrowBox)
        return;
    m_TrackArrowBox->ClearItems();
    if (!m_LobbyDataHelper)
        return;
    const multiplayer::ZARNSessionData& session = m_LobbyDataHelper->m_SessionData;
    if (!session.m_IsHost) {
        // The joiner shows the host's race only, once it has arrived.
        if (session.m_Race)
            m_TrackArrowBox->AddItem(session.m_Race->GetRaceName());
        return;
    }
    int selected = 0;
    const multiplayer::LobbyDataHelper::RaceList& races = m_LobbyDataHelper->m_Races;
    for (size_t k = 0; k < races.size(); ++k) {
        m_TrackArrowBox->AddItem(races[k] ? races[k]->GetRaceName() : qx::String());
        if (races[k] && session.m_Race && races[k].get() == session.m_Race.get())
            selected = static_cast<int>(k);
    }
    m_TrackArrowBox->SetCurrentItem(selected);
}

void MultiplayerLayoutLayer::ResetCarItems()
{
    if (!m_CarArrowBox)
        return;
    m_CarArrowBox->ClearItems();
    if (!m_LobbyDataHelper)
        return;
    const multiplayer::LobbyDataHelper::CarPtr chosen = m_LobbyDataHelper->m_SessionData.m_LocalPlayer.m_CarDescription;
    // A copy: selecting a car below calls back into the helper.
    const multiplayer::LobbyDataHelper::CarList cars = m_LobbyDataHelper->m_OfferedCars;
    int selected = 0;
    for (size_t k = 0; k < cars.size(); ++k) {
        const multiplayer::LobbyDataHelper::CarPtr& car = cars[k];
        if (!car) {
            m_CarArrowBox->AddItem(ArrowBoxItem(qx::String(), qx::String()));
            continue;
        }
        // One pass: a maker's text holding "{1}" shows as it is.
        const qx::String text = qx::internal::Fill(qx::FormatOptions::Default, qx::String(kCarTextPattern),
                                                   InternalText(car->m_Manufacturer), InternalText(car->m_Model));
        m_CarArrowBox->AddItem(ArrowBoxItem(car->m_ID, text));
        if (chosen && car.get() == chosen.get())
            selected = static_cast<int>(k);
    }
    m_CarArrowBox->SetCurrentItem(selected);
}

void MultiplayerLayoutLayer::UpdateCareerUIColours()
{
    UpdateColourForCareer(m_LobbyDataHelper && m_LobbyDataHelper->m_SessionData.m_LocalPlayer.m_IsCop);
    const qx::Color colour = GetCurrentLayoutEntityColour();
    for (const boost::shared_ptr<ArrowBox>* box : {&m_SideArrowBox, &m_CarArrowBox, &m_TrackArrowBox}) {
        if (*box)
            (*box)->SetUpUIEntityColour(colour);
    }
}

// The boxes' callbacks ------------------------------------------------------

void MultiplayerLayoutLayer::OnCopItemChanged(const qx::String& id, int)
{
    if (!m_LobbyDataHelper)
        return;
    InternalBeginBoxCallback();
    m_LobbyDataHelper->SetCopRacer(id == qx::String(kCopItem));
    InternalEndBoxCallback();
}

void MultiplayerLayoutLayer::OnTrackItemChanged(const qx::String&, int index)
{
    if (!m_LobbyDataHelper)
        return;
    const multiplayer::LobbyDataHelper::RaceList& races = m_LobbyDataHelper->m_Races;
    QX_FAIL_COND(index < 0 || static_cast<size_t>(index) >= races.size(), g_UIWarn,
                 "multiplayer: race item " << index << " is not in the race list");
    const multiplayer::LobbyDataHelper::RacePtr& race = races[static_cast<size_t>(index)];
    // The race shown again is no change: neither sent nor reported, so
    // neither device withdraws a ready for it.
    if (race && race.get() == m_LobbyDataHelper->m_SessionData.m_Race.get())
        return;
    InternalBeginBoxCallback();
    m_LobbyDataHelper->SetRaceDescription(race);
    InternalEndBoxCallback();
}

void MultiplayerLayoutLayer::OnCarItemChanged(const qx::String&, int index)
{
    if (!m_LobbyDataHelper)
        return;
    const multiplayer::LobbyDataHelper::CarList& cars = m_LobbyDataHelper->m_OfferedCars;
    QX_FAIL_COND(index < 0 || static_cast<size_t>(index) >= cars.size(), g_UIWarn,
                 "multiplayer: car item " << index << " is not in the car list");
    const multiplayer::LobbyDataHelper::CarPtr& car = cars[static_cast<size_t>(index)];
    // As for the race: the car shown again is no change.
    if (car && car.get() == m_LobbyDataHelper->m_SessionData.m_LocalPlayer.m_CarDescription.get())
        return;
    InternalBeginBoxCallback();
    m_LobbyDataHelper->SetCarDescription(car);
    InternalEndBoxCallback();
}

void MultiplayerLayoutLayer::InternalBeginBoxCallback()
{
    ++m_BoxCallbackDepth;
}

void MultiplayerLayoutLayer::InternalEndBoxCallback()
{
    if (--m_BoxCallbackDepth > 0 || !m_SideChangePending)
        return;
    m_SideChangePending = false;
    InternalShowSide();
}

bool MultiplayerLayoutLayer::OnRandomPressed()
{
    for (const boost::shared_ptr<ArrowBox>* box : {&m_SideArrowBox, &m_TrackArrowBox, &m_CarArrowBox}) {
        // Read anew for each box: the side's draw rebuilds the car box.
        const boost::shared_ptr<ArrowBox> current = *box;
        if (!current || !current->IsEnabled())
            continue;
        const int count = current->GetItemCount();
        if (count < 1)
            continue;
        current->SetCurrentItem(InternalRandomBelow(count));
    }
    return true;
}

int MultiplayerLayoutLayer::InternalRandomBelow(int count) const
{
    if (count <= 1)
        return 0;
    const int drawn = m_RandomBelow ? m_RandomBelow(count)
                                    : Orvo::StdC::RandomLinearCongruential::GetShared()->NextInt(0, count - 1);
    QX_FAIL_COND_V(drawn < 0 || drawn >= count, g_UIWarn, 0,
                   "multiplayer: random index " << drawn << " is not below " << count << "; the first item");
    return drawn;
}

// The helper's callbacks ----------------------------------------------------

void MultiplayerLayoutLayer::InternalWithdrawReady()
{
    if (m_MultiplayerFlow) {
        // The flow may be released by what the withdrawal reports.
        const boost::shared_ptr<multiplayer::ZARNMultiplayer> flow = m_MultiplayerFlow;
        flow->UnreadyUp();
    }
}

bool MultiplayerLayoutLayer::LobbyChoices::operator==(const LobbyChoices& other) const
{
    return valid == other.valid && localCop == other.localCop && race == other.race && localCar == other.localCar &&
           remotes == other.remotes && remoteCop == other.remoteCop && remoteCar == other.remoteCar &&
           remoteCopBounty == other.remoteCopBounty && remoteRacerBounty == other.remoteRacerBounty;
}

MultiplayerLayoutLayer::LobbyChoices MultiplayerLayoutLayer::InternalLobbyChoices() const
{
    LobbyChoices choices;
    if (!m_LobbyDataHelper)
        return choices;
    const multiplayer::ZARNSessionData& session = m_LobbyDataHelper->m_SessionData;
    choices.valid = true;
    choices.localCop = session.m_LocalPlayer.m_IsCop;
    choices.race = session.m_Race.get();
    choices.localCar = session.m_LocalPlayer.m_CarDescription.get();
    choices.remotes = session.m_RemotePlayers.size();
    if (const multiplayer::Opponent* remote = session.GetFirstRemotePlayer()) {
        choices.remoteCop = remote->m_IsCop;
        choices.remoteCar = remote->m_CarDescription.get();
        choices.remoteCopBounty = remote->m_CopBounty;
        choices.remoteRacerBounty = remote->m_RacerBounty;
    }
    return choices;
}

void MultiplayerLayoutLayer::InternalWithdrawChangedReady()
{
    // Nothing the ready was given on has changed: it stands.
    if (InternalLobbyChoices() == m_ReadyChoices)
        return;
    InternalWithdrawReady();
}

void MultiplayerLayoutLayer::OnCareerDataChanged()
{
    InternalWithdrawChangedReady();
    if (m_BoxCallbackDepth > 0) {
        m_SideChangePending = true;
        return;
    }
    InternalShowSide();
}

void MultiplayerLayoutLayer::InternalShowSide()
{
    if (!m_LobbyDataHelper)
        return;
    if (m_SideArrowBox)
        m_SideArrowBox->SetCurrentItem(SideItem(m_LobbyDataHelper->m_SessionData.m_LocalPlayer.m_IsCop));
    ResetCarItems();
    UpdateCareerUIColours();
    UpdatePeerInfo();
}

void MultiplayerLayoutLayer::OnTrackDataChanged()
{
    InternalWithdrawChangedReady();
    if (m_LobbyDataHelper && !m_LobbyDataHelper->m_SessionData.m_IsHost) {
        ResetRaceItems();
        // The joiner may get ready once the host's race is in.
        UpdatePeerInfo();
    }
}

void MultiplayerLayoutLayer::OnCarDataChanged()
{
    InternalWithdrawChangedReady();
    UpdatePeerInfo();
}

void MultiplayerLayoutLayer::OnOpponentDataChanged()
{
    InternalWithdrawChangedReady();
    UpdatePeerInfo();
}

void MultiplayerLayoutLayer::OnPeerStatusChanged()
{
    UpdatePeerInfo();
}

// The panels and the Ready button -------------------------------------------

bool MultiplayerLayoutLayer::InternalMayGetReady() const
{
    if (!m_LobbyDataHelper)
        return false;
    const multiplayer::ZARNSessionData& session = m_LobbyDataHelper->m_SessionData;
    // The race start loads the host's race: a joiner is ready only once it
    // has arrived, or the host would race alone.
    if (!session.IsPlayerValid() || !session.m_Race || session.m_RemotePlayers.empty())
        return false;
    for (const multiplayer::Opponent& remote : session.m_RemotePlayers) {
        if (!remote.peer || remote.peer->GetStatus().GetLevel() != 0)
            return false;
    }
    return true;
}

void MultiplayerLayoutLayer::UpdatePeerInfo()
{
    if (m_LobbyDataHelper) {
        multiplayer::ZARNSessionData& session = m_LobbyDataHelper->m_SessionData;
        if (!session.m_RemotePlayers.empty()) {
            const multiplayer::Opponent* host = session.GetHostOpponentData();
            const multiplayer::Opponent* client = session.GetClientOpponentData();
            if (m_HostInfoBox && host)
                m_HostInfoBox->Update(*host);
            if (m_ClientInfoBox && client)
                m_ClientInfoBox->Update(*client);
        } else {
            if (m_HostInfoBox)
                m_HostInfoBox->Update(session.m_LocalPlayer);
            if (m_ClientInfoBox)
                m_ClientInfoBox->Disable();
        }
    }
    if (!m_LobbyDataHelper || m_OKButtonState == kOKShown)
        return;
    if (InternalMayGetReady())
        ShowOKButton();
}

qx::String MultiplayerLayoutLayer::GetOpponentName() const
{
    if (m_LobbyDataHelper) {
        if (const multiplayer::Opponent* remote = m_LobbyDataHelper->m_SessionData.GetFirstRemotePlayer())
            return remote->m_Name;
    }
    // Before the lobby has its data (a failure told as the session is
    // wired back after a race), the flow's record of the other player.
    if (m_MultiplayerFlow) {
        if (const multiplayer::Opponent* remote = m_MultiplayerFlow->m_SessionData.GetFirstRemotePlayer())
            return remote->m_Name;
    }
    return InternalText(qx::String(L"MULTI_PLAYER"));
}

// Animations ----------------------------------------------------------------

void MultiplayerLayoutLayer::CreateAnimationsLobby(const qx::BaseRectangle<float>& rect)
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kLobbyScreen);
    if (!layout)
        return;
    AddBottomRightPageButton(kLobbyButtons, L"BTN_RANDOM", rect, kLobbyScreen);
    AddBottomRightPageButton(kLobbyButtons, L"BTN_OK", rect, kLobbyScreen);
    const auto animate = [&](const wchar_t* name) {
        if (const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntity(name))
            CreateAnimatedEntity(entity, rect, kLobbyScreen);
    };
    for (const wchar_t* name : kLobbyTexts)
        animate(name);
    animate(kHostPanel);
    animate(kClientPanel);
    for (const wchar_t* name : kLobbyBackgrounds) {
        if (const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(name))
            sub->CloneReferencedLayout();
    }
    for (const wchar_t* name : kLobbyBackgrounds)
        animate(name);
    for (const wchar_t* name : kLobbyBoxes)
        animate(name);
}

void MultiplayerLayoutLayer::InitAnimationsLobby()
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (layout) {
        const int32_t state = GetCurrentScreenState();
        const bool in = state == kScreenTransitioningIn;
        const bool out = state == kScreenTransitioningOut;
        const TransitionFlags flags = in ? kTransitionFadeIn : out ? kTransitionFadeOut : 0;
        const auto type = [&](TransitionType typeIn, TransitionType typeOut) {
            return in ? typeIn : out ? typeOut : kNoSlide;
        };
        const float base = GetCommonDelay();
        const auto animate = [&](const wchar_t* name, TransitionType kind, float delay) {
            if (const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntity(name))
                AnimateEntity(entity, kind, flags, delay, 0.0f);
        };
        for (const wchar_t* name : kLobbyTexts)
            animate(name, kNoSlide, in ? kHeadingDelayIn : 0.0f);
        animate(kHostPanel, type(kSlideInFromLeft, kSlideOutToLeft), in ? base + kPanelDelayIn : base);
        animate(kClientPanel, type(kSlideInFromRight, kSlideOutToRight), in ? base + kPanelDelayIn : base);
        for (int row = 0; row < 3; ++row) {
            const float delay = base + kLobbyRowDelay * static_cast<float>(row);
            animate(kLobbyBackgrounds[row], type(kSlideInFromLeft, kSlideOutToLeft), delay);
            animate(kLobbyBoxes[row], type(kSlideInFromLeft, kSlideOutToLeft), delay);
        }
    }
    TransitionOKButton(InternalMayGetReady());
}

}  // namespace ui
}  // namespace zarn
