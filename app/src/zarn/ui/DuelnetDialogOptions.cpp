/*
 * Turns the query machine's dialog records into options for the dialog layer. The text is looked
 * up first and its placeholder filled afterwards. The callbacks test the machine's life token when
 * they run, not when they are made.
 */
#include "zarn/ui/DuelnetDialogOptions.h"

#include <boost/make_shared.hpp>

#include "qx/layout/text/TextManager.h"

namespace zarn {
namespace ui {

namespace {

// Whether the token was ever given one (an expired token still was).
bool HasOwner(const std::weak_ptr<const int>& token)
{
    // An expired token and one never set both report expired(). Ownership order tells them apart:
    // only a token that never had an owner is equivalent to an empty one.
    const std::weak_ptr<const int> none;
    return token.owner_before(none) || none.owner_before(token);
}

}  // namespace

qx::String LookUpDuelnetText(const qx::String& id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    const qx::String text = texts ? texts->GetString(id) : qx::String();
    return text.empty() ? id : text;
}

qx::String ReplaceFirstPlaceholder(const qx::String& text, const qx::String& argument)
{
    // "{0} beat {0}" with "Ann" becomes "Ann beat {0}"; the inserted text is not searched again.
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
    // Copied, because the lambdas outlive the record passed in.
    const boost::function<bool()> confirm = dialog.m_OnConfirm;
    const boost::function<bool()> decline = dialog.m_OnDecline;
    const std::weak_ptr<const int> owner = dialog.m_Owner;
    const bool owned = HasOwner(owner);
    // A dialog without an action of its own still needs its OK; one whose
    // machine has gone runs nothing.
    options->confirmCallback = [confirm, owner, owned] {
        if (confirm && (!owned || !owner.expired()))
            confirm();
    };
    // Set only when there is an action, since a decline callback alone turns screen 54 into the
    // question, 53.
    if (decline)
        options->declineCallback = [decline, owner, owned] {
            if (!owned || !owner.expired())
                decline();
        };
    options->okButton = true;
    return options;
}

boost::shared_ptr<DialogOptions> MakeDuelnetConnectingDialog(DuelnetQueryMachine& machine)
{
    DuelnetQueryMachine* m = &machine;
    const std::weak_ptr<const int> alive = machine.GetLifeToken();
    const boost::shared_ptr<DialogOptions> options =
        boost::make_shared<DialogOptions>(LookUpDuelnetText(L"UI_CONNECT_DUELNET"), false);
    // The raw pointer is used only after the token has shown the machine alive. With no confirm
    // callback the options select screen 55.
    options->declineCallback = [m, alive] {
        if (!alive.expired())
            m->OnCancelQuery();
    };
    // Without its machine the dialog closes.
    options->updateCallback = [m, alive](const qx::Timestep&) { return alive.expired() || m->OnUpdateCurrentQuery(); };
    return options;
}

}  // namespace ui
}  // namespace zarn
