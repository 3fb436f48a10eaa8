#pragma once
// The race HUD of every mode until the mode has one of its own: the HUD
// base's pieces and nothing more, car markers included, with the start
// countdown of the race's intro: the cop's or the racer's counter by the
// player's side, fed the intro cinematic's time left, ended once the race
// has left its intro.
//
// Game thread only, like the HUD (constructed and loaded by the event
// loader's task).

#include "zarn/layers/HUDLayer.h"

namespace zarn {
namespace layers {

class BasicHUDLayer : public HUDLayer {
public:
    using HUDLayer::HUDLayer;

    using HUDLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    // The modes' own HUDs hand the player's health over when inserted; this
    // one takes it once the race has given the player's car a health.
    bool OnUpdate(const qx::Timestep& step) override;
    // The base's GO and slide first; then, during the intro, the counter
    // layout (once) and the cinematic's time left in whole milliseconds,
    // cut toward zero; outside it, the countdown's end.
    void OnUpdateCountdown(const qx::Timestep& step) override;
};

}  // namespace layers
}  // namespace zarn
