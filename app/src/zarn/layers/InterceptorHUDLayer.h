#pragma once
// The HUD of the one-on-one chase (one cop, one racer, the player either):
// the base's pieces with the straight health bar over the other car, the
// getaway timer "TIMER_GETAWAY" (the race time; the escape countdown in
// red while it runs; the race time blinking red and white in the final
// countdown), the side's start countdown (hidden during the tutorial's
// intro) and the info texts kept hidden.
//
// Built on the event loader's task, then game thread only.

#include <boost/shared_ptr.hpp>

#include "zarn/layers/ChaseHUDRace.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/OpponentHealthBar.h"

namespace zarn {
namespace layers {

class InterceptorHUDLayer : public HUDLayer {
public:
    using HUDLayer::HUDLayer;

    // Binds the mode of the race the HUD shows.
    void OnInsert() override;
    // The player's health and the other car's bar over the mode (null: no
    // mode, no bars); OnInsert binds the race's own.
    void Bind(const boost::shared_ptr<ChaseHUDRace>& mode);

    bool OnUpdate(const qx::Timestep& step) override;
    using HUDLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    void DrawOpponentHealthBar(qx::SpriteGraphics& graphics);
    void OnUpdateCountdown(const qx::Timestep& step) override;
    void DrawTimer(boost::shared_ptr<qx::layout::Layout> layout) override;
    void ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout) override;
    // "timer": the getaway timer's text.
    void GetModeTexts(orvostl::vector<ModeText>& texts) const override;

    // What the getaway timer shows now: its seconds and colour; false
    // without a race timer.
    bool GetTimer(float& seconds, qx::Color& colour) const;
    const OpponentHealthBar& GetOpponentBar() const { return m_Bar; }
    const boost::shared_ptr<ChaseHUDRace>& GetMode() const { return m_Mode; }

private:
    boost::shared_ptr<ChaseHUDRace> m_Mode;
    bool m_Bound = false;
    OpponentHealthBar m_Bar;
};

}  // namespace layers
}  // namespace zarn
