#pragma once
// The HUD of the Sirenrun chase (a racer drives a route to its finish
// while a cop tries to wreck or bust it): the one-on-one chase's HUD with
// the route's line map, the other car's bar only in the in-race state once
// the cop has come in, the timer "TIMER_GETAWAY" showing the bust timer in
// red while it runs and otherwise the race time, red from 30 s down, with
// no timer sound; the start countdown runs during the intro only.
//
// Built on the event loader's task, then game thread only.

#include <boost/shared_ptr.hpp>

#include "zarn/layers/ChaseHUDRace.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/LineMap.h"
#include "zarn/layers/OpponentHealthBar.h"

namespace zarn {
namespace layers {

class SirenrunHUDLayer : public HUDLayer {
public:
    using HUDLayer::HUDLayer;

    // The race time turns red at this many seconds or fewer.
    static constexpr float kRedRaceTimeSeconds = 30.0f;

    void OnInsert() override;
    // The bars and a fresh line map over the mode (null: none).
    void Bind(const boost::shared_ptr<ChaseHUDRace>& mode);
    // The base's reset, then a fresh line map.
    void Reset() override;

    bool OnUpdate(const qx::Timestep& step) override;
    using HUDLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    void DrawOpponentHealthBar(qx::SpriteGraphics& graphics);
    void OnUpdateCountdown(const qx::Timestep& step) override;
    void DrawTimer(boost::shared_ptr<qx::layout::Layout> layout) override;
    void ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout) override;
    // "timer": the timer's text.
    void GetModeTexts(orvostl::vector<ModeText>& texts) const override;

    bool GetTimer(float& seconds, qx::Color& colour) const;
    const OpponentHealthBar& GetOpponentBar() const { return m_Bar; }
    const LineMap& GetLineMap() const { return m_LineMap; }

private:
    boost::shared_ptr<ChaseHUDRace> m_Mode;
    bool m_Bound = false;
    OpponentHealthBar m_Bar;
    LineMap m_LineMap;
};

}  // namespace layers
}  // namespace zarn
