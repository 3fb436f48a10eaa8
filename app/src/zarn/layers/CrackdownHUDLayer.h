#pragma once
// The HUD of the multi-takedown race (the player's cop takes down racers
// the mode brings in one after another): the base's pieces with the
// straight health bar over the racer in play, a row of car icons of the
// event's racers and how many are down, the race time blinking red and
// white below 10 s, and the cop's start countdown during the intro. The
// bar follows the racer in play: a new racer gets a fresh bar, none drops
// it.
//
// Built on the event loader's task, then game thread only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "zarn/layers/CarIconsHUD.h"
#include "zarn/layers/ChaseHUDRace.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/OpponentHealthBar.h"

namespace zarn {
namespace layers {

class CrackdownHUDLayer : public HUDLayer {
public:
    using HUDLayer::HUDLayer;

    // Below this race time the timer blinks.
    static constexpr float kBlinkBelowSeconds = 10.0f;

    void OnInsert() override;
    // The player's health and fresh car icons over the mode (null: none);
    // the racer's bar comes with the frame update that first sees it.
    void Bind(const boost::shared_ptr<ChaseHUDRace>& mode);

    bool OnEvent(const qx::Event& event) override;
    // Follows the racer in play, then the bar's and the base's steps.
    bool OnUpdate(const qx::Timestep& step) override;
    using HUDLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    void DrawOpponentHealthBar(qx::SpriteGraphics& graphics);
    void OnUpdateCountdown(const qx::Timestep& step) override;
    void DrawTimer(boost::shared_ptr<qx::layout::Layout> layout) override;
    // The info texts hidden, then the car icons.
    void DrawInfo(boost::shared_ptr<qx::layout::Layout> layout) override;
    // The base's, then fresh car icons.
    void ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout) override;
    // "takedowns": "{0}/{1}", racers down of the event's; "timer".
    void GetModeTexts(orvostl::vector<ModeText>& texts) const override;

    // The race time and its colour; false without a race timer.
    bool GetTimer(float& seconds, qx::Color& colour) const;
    const OpponentHealthBar& GetOpponentBar() const { return m_Bar; }
    const CarIconsHUD& GetCarIcons() const { return m_CarIcons; }
    // The car of the racer whose bar shows (empty without one).
    ChaseHUDRace::ActorPtr GetCurrentOpponentActor() const { return m_CurrentOpponent.lock(); }

private:
    OpponentHealthBar m_Bar;
    // Held weakly: the mode owns the racer's car.
    boost::weak_ptr<qx::componentsold::Actor> m_CurrentOpponent;
    boost::shared_ptr<ChaseHUDRace> m_Mode;
    bool m_Bound = false;
    CarIconsHUD m_CarIcons;
};

}  // namespace layers
}  // namespace zarn
