#pragma once
// The HUD of the speed trap (the player, a racer, passes a series of
// speed-trap lines within a time limit while a cop is sent after it): the
// base's pieces with the speed score against the next rating to beat
// ("{0:n}/{1:n}" under "RACE_SPEED_SCORE"), the traps passed on the second
// info panel ("{0}/{1}" under "RACE_CHECKPOINT_COUNT"), the count-down race
// timer blinking red and white below 10 s, the line map of the traps, the
// chasing cop's straight health bar (in the in-race state once the cop is
// in) and the racer's start countdown during the intro.
//
// Built on the event loader's task, then game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "zarn/layers/ChaseHUDRace.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/LineMap.h"
#include "zarn/layers/OpponentHealthBar.h"

namespace zarn {
namespace layers {

class SpeedTrapHUDLayer : public HUDLayer {
public:
    using HUDLayer::HUDLayer;

    static constexpr float kBlinkBelowSeconds = 10.0f;
    static const wchar_t* const kScoreTitleID;  // "RACE_SPEED_SCORE"
    static const wchar_t* const kTrapsTitleID;  // "RACE_CHECKPOINT_COUNT"

    // The rating to beat for a score, all in the same unit: bronze; silver
    // once the score is above bronze; gold once it is above silver too.
    static int32_t GetTargetScore(int32_t score, int32_t bronze, int32_t silver, int32_t gold);

    void OnInsert() override;
    // The line map, the player's health and the cop's bar over the mode
    // (null: none).
    void Bind(const boost::shared_ptr<ChaseHUDRace>& mode);
    // The base's reset, then a fresh line map (the cop's bar stays).
    void Reset() override;

    bool OnEvent(const qx::Event& event) override;
    bool OnUpdate(const qx::Timestep& step) override;
    using HUDLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    void DrawOpponentHealthBar(qx::SpriteGraphics& graphics);
    void OnUpdateCountdown(const qx::Timestep& step) override;
    void DrawTimer(boost::shared_ptr<qx::layout::Layout> layout) override;
    void DrawInfo(boost::shared_ptr<qx::layout::Layout> layout) override;
    void ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout) override;
    // "score" (against the next rating), "traps" and "timer".
    void GetModeTexts(orvostl::vector<ModeText>& texts) const override;

    // "{0:n}/{1:n}": the local driver's score and the rating to beat, in
    // the player's unit.
    qx::String GetScoreText() const;
    // "{0}/{1}": traps passed and the race's traps.
    qx::String GetTrapsText() const;
    bool GetTimer(float& seconds, qx::Color& colour) const;
    const OpponentHealthBar& GetCopBar() const { return m_Bar; }
    const LineMap& GetLineMap() const { return m_LineMap; }

private:
    OpponentHealthBar m_Bar;
    LineMap m_LineMap;
    boost::shared_ptr<ChaseHUDRace> m_Mode;
    bool m_Bound = false;
};

}  // namespace layers
}  // namespace zarn
