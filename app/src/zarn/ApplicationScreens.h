#pragma once
// The screens that reach the race and the game through services of their
// own (the pause, options and new-car showroom screens), registered with
// the screen factory with the application's services: each service looks
// the application's parts up when it is called, so a screen made before a
// race (or after one) finds what is there then.
//
// Game thread only.

#include "zarn/ui/CareerLayoutLayer.h"
#include "zarn/ui/CreditsLayoutLayer.h"
#include "zarn/ui/DuelnetLayoutLayer.h"
#include "zarn/ui/MultiplayerPauseLayoutLayer.h"
#include "zarn/ui/OptionsLayoutLayer.h"
#include "zarn/ui/PauseLayoutLayer.h"
#include "zarn/ui/QuickRaceLayoutLayer.h"
#include "zarn/ui/ShowroomLayoutLayer.h"

namespace qx {
namespace app {

class Application;

// The pause screen's services over the application.
zarn::ui::PauseLayoutLayer::Services MakePauseServices(Application& application);
// The two-player pause screen's services over the application.
zarn::ui::MultiplayerPauseLayoutLayer::Services MakeMultiplayerPauseServices(Application& application);
// Screen 42 built by the factory and pushed on the application's layers
// (nothing without either): the two-player flow's pause screen.
void PushMultiplayerPauseScreen(Application& application);
// The options screens' services over the application.
zarn::ui::OptionsLayoutLayer::Services MakeOptionsServices(Application& application);
// The new-car screen's services over the application.
zarn::ui::ShowroomLayoutLayer::Services MakeShowroomServices(Application& application);
// The credits and congratulations screens' services over the application.
zarn::ui::CreditsLayoutLayer::Services MakeCreditsServices(Application& application);
// The friends-comparison screens' services over the application.
zarn::ui::DuelnetLayoutLayer::Services MakeDuelnetServices(Application& application);
// The quick-race set-up screen's services over the running application.
zarn::ui::QuickRaceLayoutLayer::Services MakeQuickRaceServices();
// The career select screens' services over the running application.
zarn::ui::CareerLayoutLayer::Services MakeCareerSelectServices();
// Registers the screens with the factory (nothing without one).
void RegisterApplicationScreens(Application& application);

}  // namespace app
}  // namespace qx
