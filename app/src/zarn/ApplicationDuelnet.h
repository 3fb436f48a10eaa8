#pragma once
// The friends screens' query machine over the application: its progression
// (the one-time bonus, the career points sent), the save written after a
// persona login and a game report, the return screen, the speed unit, the
// language and the rank titles of the friends' points. Each service looks
// the application's parts up when it is called. Game thread only.

#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/ui/duelnet/DuelnetQueryMachine.h"

namespace qx {
namespace app {

class Application;

zarn::ui::DuelnetQueryMachine::Services MakeDuelnetQueryServices(Application& application);
// Every machine made from now on gets the application's services.
void InstallDuelnetQueryServices(Application& application);

// What the race layer's race left for its comparison record; false without
// a race layer or race component.
bool ReadFinishedRaceSummary(Application& application, zarn::gamedata::FinishedRaceSummary& summary);
// The career results' leave: the progression brings the comparison record
// of the event just driven and the driver's ranks up to date.
void UpdateCurrentEventDetails(Application& application);

}  // namespace app
}  // namespace qx
