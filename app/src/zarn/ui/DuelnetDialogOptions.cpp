#include "zarn/ui/DuelnetDialogOptions.h"

#include <boost/make_shared.hpp>

#include "qx/layout/text/TextManager.h"

namespace zarn {
namespace ui {

qx::String LookUpDuelnetText(const qx::String& id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    const qx::String text = texts ? texts->GetString(id) : qx::String();
    return text.empty() ? id : text;
}

qx::String ReplaceFirstPlaceholder(const qx::String& text, const qx::String& argument)
{
    static const qx::String kPlaceholder = L"{0}";
    qx::String out = text;
    const std::size_t at = out.find(kPlaceholder);
    if (at != qx::String::npos)
        out.replace(at, kPlaceholder.size(), argument);
    return out;
}

boost::shared_ptr<DialogOptions> MakeDuelnetDialogOptions(const DuelnetDialog& dialog)
{
    qx::String text = LookUpDuelnetText(dialog.m_TextID);
    if (dialog.m_HasArgument)
        text = ReplaceFirstPlaceholder(text, dialog.m_Argument);
    const boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>(text, false);
    const boost::function<bool()> confirm = dialog.m_OnConfirm;
    const boost::function<bool()> decline = dialog.m_OnDecline;
    // A dialog without an action of its own still needs its OK.
    options->confirmCallback = [confirm] {
        if (confirm)
            confirm();
    };
    if (decline)
        options->declineCallback = [decline] { decline(); };
    options->okButton = true;
    return options;
}

boost::shared_ptr<DialogOptions> MakeDuelnetConnectingDialog(DuelnetQueryMachine& machine)
{
    DuelnetQueryMachine* m = &machine;
    const boost::shared_ptr<DialogOptions> options =
        boost::make_shared<DialogOptions>(LookUpDuelnetText(L"UI_CONNECT_DUELNET"), false);
    options->declineCallback = [m] { m->OnCancelQuery(); };
    options->updateCallback = [m](const qx::Timestep&) { return m->OnUpdateCurrentQuery(); };
    return options;
}

}  // namespace ui
}  // namespace zarn
