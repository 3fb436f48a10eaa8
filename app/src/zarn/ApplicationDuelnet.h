#pragma once
// The friends screens' query machine over the application: its progression
// (the one-time bonus, the career points sent), the save written after a
// persona login and a game report, the return screen, the speed unit, the
// language and the rank titles of the friends' points. Each service looks
// the application's parts up when it is called. Game thread only.

#include "zarn/ui/duelnet/DuelnetQueryMachine.h"

namespace qx {
namespace app {

class Application;

zarn::ui::DuelnetQueryMachine::Services MakeDuelnetQueryServices(Application& application);
// Every machine made from now on gets the application's services.
void InstallDuelnetQueryServices(Application& application);

}  // namespace app
}  // namespace qx
