// The friends-comparison screens' side of the online queries: the chain a
// screen asks for (GenerateQuery) runs on the query machine
// (DuelnetQueryMachine), which this file gives its view of the screen:
// the sub-screen shown, the moves between screens, the connecting dialog
// and the error and notice dialogs, the post-race flow. Here too the lists
// and walls shown from what was fetched, and the handlers that start
// queries (login, sign-out, persona, the wall's race, the post-race steps).

#include <boost/make_shared.hpp>

#include "qx/log/Guard.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/DuelnetLayoutLayer.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/List.h"
#include "zarn/ui/ServiceCalls.h"
#include "zarn/ui/UILog.h"
#include "zarn/ui/DuelnetDialogOptions.h"

namespace zarn {
namespace ui {

namespace {

// What the query machine asks of the screen, carried out by the layer.
class LayerQueryScreen : public IDuelnetQueryScreen {
public:
    explicit LayerQueryScreen(DuelnetLayoutLayer& layer) : m_Layer(layer) {}

    int GetCurrentScreen() const override { return m_Layer.GetCurrentScreen(); }
    void TransitionToScreen(int screen, bool pending) override
    {
        m_Layer.TransitionToScreen(screen);
        if (pending)
            m_Layer.SetTransitionPending(boost::shared_ptr<DialogOptions>());
    }
    void OpenConnectingDialog(bool deferred) override
    {
        const boost::shared_ptr<DialogOptions> dialog = MakeDuelnetConnectingDialog(m_Layer.GetQueryMachine());
        if (deferred)
            m_Layer.SetTransitionPending(dialog);
        else
            m_Layer.TransitionToDialog(dialog);
    }
    void OpenDialog(const DuelnetDialog& dialog) override
    {
        m_Layer.TransitionToDialog(MakeDuelnetDialogOptions(dialog));
    }
    void ContinuePostRace() override { m_Layer.CheckCarUnlocked(); }
    void OnTimeboardQueryStarted() override { m_Layer.SetTimeboardQueryRunning(true); }

private:
    DuelnetLayoutLayer& m_Layer;
};

}  // namespace

void DuelnetLayoutLayer::InternalMakeQueryMachine()
{
    DuelnetQueryMachine::Services services = DuelnetQueryMachine::GetProvidedServices();
    // The screen's own answers where it has them.
    if (m_Services.m_IsLoggedIn)
        services.isLoggedIn = m_Services.m_IsLoggedIn;
    if (m_Services.m_IsTiedToAccount)
        services.isTiedToAccount = m_Services.m_IsTiedToAccount;
    if (m_Services.m_GetReturnScreen)
        services.returnScreen = m_Services.m_GetReturnScreen;
    if (m_Services.m_LogUsage)
        services.logAnalytics = m_Services.m_LogUsage;
    if (m_Services.m_CreateWebView)
        services.createWebView = m_Services.m_CreateWebView;
    m_MachineScreen.reset(new LayerQueryScreen(*this));
    m_Machine.reset(new DuelnetQueryMachine(*m_MachineScreen, services));
}

bool DuelnetLayoutLayer::GenerateQuery(int screenId, bool deferDialog)
{
    if (!m_Services.m_WithoutQueries)
        return m_Machine->GenerateQuery(screenId, deferDialog);
    if (screenId == kLoginScreen || screenId == kCreatePersonaScreen)
        return true;
    if (AskService(m_Services.m_IsLoggedIn))
        return screenId >= kLoginScreen && screenId <= kResultsScreen;
    m_Machine->SetTargetScreen(screenId);
    if (!AskService(m_Services.m_IsTiedToAccount)) {
        TransitionToScreen(kLoginScreen);
        SetTransitionPending(boost::shared_ptr<DialogOptions>());
    }
    return true;
}

void DuelnetLayoutLayer::DisplayErrorDialog(int errorCode)
{
    QX_LOG(g_UIWarn) << "friends: query error " << errorCode << "\n";
    m_Machine->DisplayErrorDialog(static_cast<general::http::HTTPRequestError::HTTPRequestError>(errorCode), nullptr);
}

bool DuelnetLayoutLayer::OnLoginPressed()
{
    // The machine checks the texts and sends them (or shows why not).
    m_Machine->SetEmail(m_Email);
    m_Machine->SetPassword(m_Password);
    return m_Machine->OnLoginPressed();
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
    // The stored account, the comparison statistics and the cached
    // results go; the save is written; the login follows, then the hub.
    return m_Machine->OnDuelnetSignOut();
}

bool DuelnetLayoutLayer::OnDummyDecline()
{
    return true;
}

}  // namespace ui
}  // namespace zarn
