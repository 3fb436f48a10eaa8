#pragma once
// The HUD of the time attack: a checkpoint race against a clock that gains
// a fixed bonus at each checkpoint. In place of the base's race timer it
// shows the time left on "TIMER_TIMEATTACK": yellow, red below the tuning's
// low-time threshold, and green for 3 s after each checkpoint, when it also
// shows the bonus as "{0} +{1}". The info panel counts the checkpoints
// crossed, the line map shows them and the player's progress, and the
// intro's start countdown runs on the cop's counter whichever side the
// player drives. The mode has no health bar of its own.
//
// Built on the event loader's task (constructor and first reset), then
// inserted, updated and drawn on the game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/LineMap.h"

namespace zarn {
namespace layers {

class TimeAttackHUDLayer : public HUDLayer {
public:
    // What the HUD asks of its time attack, for the local driver.
    class Race {
    public:
        virtual ~Race() = default;
        // Seconds.
        virtual float GetTimeRemaining() const = 0;
        virtual int32_t GetNumCheckLinesCrossed() const = 0;
        virtual int32_t GetNumCheckpoints() const = 0;
        // Seconds added at each checkpoint.
        virtual float GetTimeAddedPerCheckpoint() const = 0;
        virtual LineMap MakeLineMap() const = 0;
    };

    static const wchar_t* const kTimerEntity;          // "TIMER_TIMEATTACK"
    static const wchar_t* const kCheckpointTitleID;    // "RACE_CHECKPOINT_COUNT"
    // How long the bonus shows after a checkpoint, seconds.
    static constexpr float kBonusDisplaySeconds = 3.0f;

    // The base's, with the timer's three colours read from the layout
    // database ("UI_GREEN", "HUD_YELLOW", "UI_RED").
    explicit TimeAttackHUDLayer(const boost::shared_ptr<ZARNScene>& scene = boost::shared_ptr<ZARNScene>(),
                                const boost::shared_ptr<IRaceComponent>& race = boost::shared_ptr<IRaceComponent>());

    using HUDLayer::OnDraw;
    // The line map's marks, then the whole HUD with its car markers.
    void OnDraw(qx::SpriteGraphics& graphics) override;
    // Binds the race, the line map and the timer text.
    void OnInsert() override;
    // The base's reset, then no bonus shown and a line map anew.
    void Reset() override;
    // A checkpoint newly crossed shows the bonus for 3 s; then the base's
    // update.
    bool OnUpdate(const qx::Timestep& step) override;
    // The base's countdown step, then the intro's on "HUD_COUNTER_COP".
    void OnUpdateCountdown(const qx::Timestep& step) override;
    // Hides the base's timer and writes the time attack's.
    void DrawTimer(boost::shared_ptr<qx::layout::Layout> layout) override;
    // The checkpoint count.
    void DrawInfo(boost::shared_ptr<qx::layout::Layout> layout) override;
    // "checkpoints", and "bonus": "+5" while the bonus shows, else empty.
    void GetModeTexts(orvostl::vector<ModeText>& texts) const override;

    // The timer as it shows now (false before the race is bound): its text
    // and colour.
    bool GetTimer(qx::String& text, qx::Color& colour) const;
    // The bonus as its "+{0}" part shows it.
    qx::String GetBonusText() const;
    bool IsBonusShown() const { return m_BonusTime > 0.0f; }
    float GetBonusTime() const { return m_BonusTime; }
    int32_t GetCheckLinesSeen() const { return m_CheckLinesSeen; }
    const boost::shared_ptr<qx::layout::MutableText>& GetTimerText() const { return m_TimerText; }
    const boost::shared_ptr<Race>& GetBoundRace() const { return m_Race; }
    const LineMap& GetLineMap() const { return m_LineMap; }

protected:
    // The race behind the HUD's race component (null for one that is no
    // time attack's).
    virtual boost::shared_ptr<Race> BindRace() const;

private:
    void InternalBuildLineMap();

    boost::shared_ptr<Race> m_Race;
    LineMap m_LineMap;
    boost::shared_ptr<qx::layout::MutableText> m_TimerText;
    float m_BonusTime = 0.0f;
    int32_t m_CheckLinesSeen = 0;
    qx::Color m_BonusColour;
    qx::Color m_NormalColour;
    qx::Color m_LowTimeColour;
};

}  // namespace layers
}  // namespace zarn
