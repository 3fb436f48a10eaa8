// The login screens' handlers of the query machine: the e-mail rules, the
// login, the account provider's pages, the persona and friend-name OKs and
// the sign-out. The password is never logged and is overwritten when it is
// replaced or cleared.

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "general/views/IViewWebView.h"
#include "qx/Platform.h"
#include "qx/log/LogBuffer.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/duelnet/DuelnetQueryMachine.h"

namespace zarn {
namespace ui {

// A button press starts a web query through GenerateQuery, opens a page of the account site in a
// web view, or raises a dialog. The typed fields are checked before a query starts, and a rejected
// field leads to a dialog instead. Signing out takes two steps: the press only asks, and
// OnDuelnetSignOut, bound to the confirmation, erases the stored data and returns to the login
// screen.
extern qx::log::LogBuffer g_DuelnetQueryLog;

namespace {

constexpr int32_t kFriendRequestEventCode = 1395;

// In ASCII and Latin-1 a capital lies 32 below its small letter, so 0xC9 becomes 0xE9. 0xD7 is the
// multiplication sign, which adding 32 would turn into the division sign.
wchar_t FoldLatin1(wchar_t c)
{
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<wchar_t>(c + 32);
    return c;
}

}  // namespace

void DuelnetQueryMachine::SetPassword(const qx::String& text)
{
    // The old characters are wiped before the assignment, which may move the string to another
    // buffer. So text must not refer to m_Password itself.
    ClearPassword();
    m_Password = text;
}

void DuelnetQueryMachine::ClearPassword()
{
    // clear() need not touch the characters it drops, so they are overwritten first, while size()
    // still covers them.
    std::fill(m_Password.begin(), m_Password.end(), L'\0');
    m_Password.clear();
}

// The dot may stand on either side of the first @, so "a.b@c" passes, while "a.@b", "a@.b" and
// "a@b." fail. Rejecting an @ at index 0 is what makes the read at at - 1 valid.
bool DuelnetQueryMachine::IsEmailAccepted(const qx::String& email)
{
    const std::size_t at = email.find(L'@');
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

// Case is ignored for Latin-1 letters, and characters above 255 must match exactly.
bool DuelnetQueryMachine::IsSameName(const qx::String& a, const qx::String& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const wchar_t x = a[i] <= 255 ? FoldLatin1(a[i]) : a[i];
        const wchar_t y = b[i] <= 255 ? FoldLatin1(b[i]) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// False means that the input was rejected and the dialog raised; the other press handlers return
// true either way.
bool DuelnetQueryMachine::OnLoginPressed()
{
    if (IsEmailAccepted(m_Email) && !m_Password.empty()) {
        GenerateQuery(kLoginScreen, false);
        return true;
    }
    InternalDialog(L"UI_INVALID_LOGIN", boost::bind(&DuelnetQueryMachine::OnHTTPQueryError, this));
    return false;
}

bool DuelnetQueryMachine::InternalOpenPage(const qx::String& base, const char* what)
{
    if (base.empty()) {
        QX_LOG(g_DuelnetQueryLog) << "DuelnetQueryMachine: no " << what << " page: the account site is not set\n";
        return false;
    }
    const int locale = m_Services.locale ? m_Services.locale() : 0;
    // The locale code is appended directly, so base must already end where the code belongs.
    const qx::String address = base + LocaleUtilities::GetCorvidLocaleCode(locale);
    const boost::shared_ptr<qx::IViewWebView> view =
        m_Services.createWebView ? m_Services.createWebView() : qx::IViewWebView::CreateViewWebView();
    if (!view) {
        QX_LOG(g_DuelnetQueryLog) << "DuelnetQueryMachine: no web view for the " << what << " page\n";
        return false;
    }
    // The member shares ownership, so the view outlives this call even when it is not pushed.
    m_WebView = view;
    view->LoadURL(address);
    view->SetOrientation(qx::Platform::GetPlatform().GetViewOrientation());
    const bool pushed = m_Services.pushView ? m_Services.pushView(view) : qx::Platform::GetPlatform().PushView(view);
    if (!pushed)
        QX_LOG(g_DuelnetQueryLog) << "DuelnetQueryMachine: the " << what << " page was not shown\n";
    return pushed;
}

bool DuelnetQueryMachine::OnRegisterPressed()
{
    // The result is ignored: the press is logged and counts as handled even if no page appeared.
    InternalOpenPage(general::http::corvid::Corvid::GetRegisterURL(), "registration");
    InternalLog(kLoginEventCode, L"Register");
    return true;
}

bool DuelnetQueryMachine::OnForgotPasswordPressed()
{
    InternalOpenPage(general::http::corvid::Corvid::GetForgotPasswordURL(), "password");
    return true;
}

bool DuelnetQueryMachine::OnCreatePersonaPressed()
{
    if (!m_PersonaName.empty()) {
        GenerateQuery(kPersonaScreen, false);
        return true;
    }
    InternalDialog(L"UI_NO_PERSONA_ENTERED", boost::bind(&DuelnetQueryMachine::OnDummyDecline, this));
    return true;
}

bool DuelnetQueryMachine::OnAddFriendPressed()
{
    general::http::corvid::Corvid& account = InternalCorvid();
    if (!InternalIsLoggedIn()) {
        DisplayErrorDialog(general::http::HTTPRequestError::kRequestFailed, nullptr);
        // ResultNone lets the current state's query run again.
        m_QueryResults[m_QueryState] = ResultNone;
        return true;
    }
    const boost::shared_ptr<general::http::corvid::PersonaDetails>& own = account.GetPersonaDetails();
    // This comes before the empty check. With the own name "Max", a search for "MAX" ends here and
    // sends nothing.
    if (own && IsSameName(m_SearchName, own->m_DisplayName)) {
        InternalDialog(L"UI_PERSONA_IS_SELF", boost::bind(&DuelnetQueryMachine::OnDummyDecline, this));
        return true;
    }
    if (!m_SearchName.empty()) {
        GenerateQuery(kAddFriendScreen, false);
        InternalLog(kFriendRequestEventCode, L"Request Sent");
        return true;
    }
    InternalDialog(L"UI_NO_PERSONA_ENTERED", boost::bind(&DuelnetQueryMachine::OnDummyDecline, this));
    return true;
}

bool DuelnetQueryMachine::OnSignOutPressed()
{
    DuelnetDialog dialog;
    dialog.m_TextID = L"UI_SIGN_OUT";
    dialog.m_OnConfirm = boost::bind(&DuelnetQueryMachine::OnDuelnetSignOut, this);
    dialog.m_OnDecline = boost::bind(&DuelnetQueryMachine::OnDummyDecline, this);
    InternalOpenDialog(dialog);
    return true;
}

bool DuelnetQueryMachine::OnDuelnetSignOut()
{
    // Both erasures precede InternalSave, so that the save comes after the data is gone.
    InternalCorvid().ErasePersistentData();
    InternalDuelnet().EraseEventStats();
    InternalSave();
    ResetAllQueryResults();
    m_Screen.TransitionToScreen(kLoginScreen, false);
    m_TargetScreen = kRecommendsScreen;
    InternalLog(kLogoutEventCode, L"Log out");
    return true;
}

}  // namespace ui
}  // namespace zarn
