// The friends-comparison screens' side of the online queries: the chain a
// screen asks for (GenerateQuery), the lists and walls shown from what was
// fetched, the error dialogs, and the handlers that start queries (login,
// sign-out, persona, the wall's race, the post-race steps).
//
// Without the query machine a screen that needs data sends an untied
// device to the login screen (the screen it wanted is kept as the chain's
// target) and leaves a tied one where it is; nothing is fetched.

#include <boost/make_shared.hpp>

#include "qx/log/Guard.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/DuelnetLayoutLayer.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/List.h"
#include "zarn/ui/ServiceCalls.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

// The login form's test of an e-mail address: an at sign that is not the
// first character, a dot anywhere, no dot right before or right after the
// first at sign, and no dot at the end.
bool IsAcceptedEmail(const qx::String& email)
{
    const size_t at = email.find(L'@');
    if (at == qx::String::npos || at == 0)
        return false;
    if (email.find(L'.') == qx::String::npos)
        return false;
    if (email[at - 1] == L'.')
        return false;
    if (at + 1 < email.size() && email[at + 1] == L'.')
        return false;
    return email.back() != L'.';
}

}  // namespace

bool DuelnetLayoutLayer::GenerateQuery(int screenId, bool)
{
    if (screenId == kLoginScreen || screenId == kCreatePersonaScreen)
        return true;
    if (AskService(m_Services.m_IsLoggedIn))
        return screenId >= kLoginScreen && screenId <= kResultsScreen;
    m_TargetScreen = screenId;
    if (AskService(m_Services.m_IsTiedToAccount))
        return true;
    TransitionToScreen(kLoginScreen);
    SetTransitionPending(boost::shared_ptr<DialogOptions>());
    return true;
}

void DuelnetLayoutLayer::ShowRecommends()
{
    CreateList();
    FinishList(0, L"UI_NO_RECOMMENDS");
    ShowLoggedInAs();
}

void DuelnetLayoutLayer::ShowFriends()
{
    const boost::shared_ptr<List> list = CreateList();
    FinishList(0, L"UI_NO_FRIENDS");
    const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    if (!factory)
        return;
    if (list)
        list->SetUIColor(factory->GetFriendsUIEntityColour());
    if (LayoutButton* add = GetAddFriendButton())
        add->SetIconColour(factory->GetFriendsUIEntityColour());
}

void DuelnetLayoutLayer::ShowTimeboard(int) {}

void DuelnetLayoutLayer::RequestTimeboard(int screenId)
{
    m_TargetScreen = screenId;
    GenerateQuery(screenId, true);
}

void DuelnetLayoutLayer::DisplayErrorDialog(int errorCode)
{
    QX_LOG(g_UIWarn) << "friends: query error " << errorCode << "\n";
    // Any error of a login ends with an empty password field.
    ClearPassword();
    const boost::shared_ptr<DialogOptions> dialog =
        boost::make_shared<DialogOptions>(LookUpText(L"UI_CONNECTION_ERROR"), false);
    dialog->confirmCallback = [this] { OnDummyDecline(); };
    TransitionToDialog(dialog);
}

bool DuelnetLayoutLayer::OnLoginPressed()
{
    if (IsAcceptedEmail(m_Email) && !m_Password.empty()) {
        GenerateQuery(kLoginScreen, false);
        return true;
    }
    ClearPassword();
    const boost::shared_ptr<DialogOptions> dialog = boost::make_shared<DialogOptions>(LookUpText(L"UI_INVALID_LOGIN"), false);
    dialog->confirmCallback = [this] { OnDummyDecline(); };
    TransitionToDialog(dialog);
    return false;
}

bool DuelnetLayoutLayer::OnSignOutPressed()
{
    const boost::shared_ptr<DialogOptions> dialog = boost::make_shared<DialogOptions>(LookUpText(L"UI_SIGN_OUT"), false);
    dialog->confirmCallback = [this] { OnDuelnetSignOut(); };
    dialog->declineCallback = [this] { OnDummyDecline(); };
    TransitionToDialog(dialog);
    return true;
}

bool DuelnetLayoutLayer::OnDuelnetSignOut()
{
    ResetQueryResults();
    TransitionToScreen(kLoginScreen);
    m_TargetScreen = kRecommendsScreen;
    InternalLogUsage(1393, L"Log out");
    return true;
}

void DuelnetLayoutLayer::CreateTimeboardButtons() {}

bool DuelnetLayoutLayer::OnCarSelectPressed()
{
    return false;
}

bool DuelnetLayoutLayer::OnRestartRacePressed()
{
    const boost::shared_ptr<DialogOptions> dialog =
        boost::make_shared<DialogOptions>(LookUpText(L"UI_RESTART_RACE"), false);
    dialog->confirmCallback = [this] {
        m_RestartChosen = true;
        TransitionAndRemove();
    };
    dialog->declineCallback = [this] { OnDummyDecline(); };
    TransitionToDialog(dialog);
    return true;
}

bool DuelnetLayoutLayer::OnDummyDecline()
{
    return true;
}

bool DuelnetLayoutLayer::OnRaceFromTimeboardPressed()
{
    return !m_TimeboardQueryRunning;
}

void DuelnetLayoutLayer::OnPostRaceComplete()
{
    CheckCarUnlocked();
}

}  // namespace ui
}  // namespace zarn
