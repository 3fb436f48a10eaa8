#pragma once
// The friends screens' dialogs as the screen framework opens them: the
// query machine's dialogs (their text looked up, the first "{0}" replaced
// by the argument) and the connecting dialog, a notice with a cancel
// button whose per-frame update polls the running query (the screen under
// it counts the time-out down with its own update).

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/duelnet/DuelnetQueryMachine.h"

namespace zarn {
namespace ui {

// The string table's text of the id; the id itself when no table has it.
qx::String LookUpDuelnetText(const qx::String& id);
// The first "{0}" of the text replaced by the argument (once).
qx::String ReplaceFirstPlaceholder(const qx::String& text, const qx::String& argument);

// A notice with an OK button (a question when a decline is set). The
// dialog's callbacks call the machine's; the machine must outlive it.
boost::shared_ptr<DialogOptions> MakeDuelnetDialogOptions(const DuelnetDialog& dialog);
// "UI_CONNECT_DUELNET": its cancel is the machine's OnCancelQuery, its
// update the machine's OnUpdateCurrentQuery.
boost::shared_ptr<DialogOptions> MakeDuelnetConnectingDialog(DuelnetQueryMachine& machine);

}  // namespace ui
}  // namespace zarn
