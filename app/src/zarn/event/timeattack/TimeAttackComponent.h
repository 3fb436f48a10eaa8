#pragma once
// A checkpoint race against a count-down clock. The clock starts at the
// event's initial time when the intro ends; the check lines must be
// crossed in course order, each checkpoint adding the event's time per
// checkpoint and showing a HUD message; the finish wins with a rating from
// the seconds left, a clock that reaches 0 loses. Events 1137 and 1138
// tell that three and one checkpoints are left, half a second after the
// checkpoint message that left them has been shown.
//
// Threads: Initialize on the event loader's worker task; the hooks, the
// crossing events and the rule check on the game thread. Owner: the
// race-type actor owns the component; each record's clock lives on an actor
// below its driver's actor.

#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"
#include "zarn/event/records/EventIds.h"

namespace zarn {
namespace track {
class CrossedCheckLineEvent;
}
namespace event {
namespace description {
class TimeAttackDescriptionComponent;
}

// One driver's clock and which of its course's lines it has crossed.
class TimeAttackInfo {
public:
    struct CheckLineInfo {
        qx::componentsold::component_ptr<track::CheckLineComponent> line;
        bool crossed = false;
    };

    // Makes the clock (stopped, at 0) on a new actor below the driver's
    // actor.
    explicit TimeAttackInfo(const boost::shared_ptr<car::Driver>& driver);
    virtual ~TimeAttackInfo();

    // An expired record matches only an empty driver.
    bool IsFor(const car::Driver* driver) const;
    int32_t CountCrossed() const;

    boost::weak_ptr<car::Driver> m_Driver;
    qx::componentsold::component_ptr<TimerComponent> m_Timer;
    orvostl::vector<boost::shared_ptr<CheckLineInfo>> m_CheckLines;
};

class TimeAttackComponent : public CheckpointRaceComponent {
public:
    typedef qx::componentsold::component_ptr<description::TimeAttackDescriptionComponent> TimeAttackDescriptionPtr;

    static const wchar_t* const kCheckpointStringID;  // "TIMEATTACK_CHECKPOINT"
    static const wchar_t* const kCheckpointSound;     // "effects/checkpoints/timeattack"
    static constexpr int kThreeLeftEventId = event::kThreeLeftEventId;
    static constexpr int kOneLeftEventId = event::kOneLeftEventId;
    static constexpr float kCheckpointFlashSeconds = 0.7f;
    // The warnings come this long after the checkpoint message has gone.
    static constexpr float kWarningDelaySeconds = 0.5f;
    // A warning time that is never passed.
    static constexpr float kNoWarning = -1.0f;

    TimeAttackComponent();
    ~TimeAttackComponent() override;

    // "TimeAttackComponent", parent "CheckpointRaceComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();

    // The checkpoint race's, then the course of the description's
    // "CheckpointSequenceName", a record per driver, and the car on the
    // start line.
    void Initialize(EventLoaderTask& task) override;
    void InitializeMultiplayer(EventLoaderTask& task) override;
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update) override;
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& step) override;
    // Crossings (1113) go to OnCrossedCheckLine; nothing is consumed.
    bool OnEvent(const qx::Event& event) override;
    void OnDriverAdded(const DriverPtr& driver) override;
    void OnReset() override;
    void OnStartRace() override;
    void OnIntroComplete() override;
    void InRaceCallback(const qx::Timestep& step) override;

    // Only the first line the driver has not crossed counts; always false.
    virtual bool OnCrossedCheckLine(const track::CrossedCheckLineEvent& event);
    // Shows the mesh of the first line not yet crossed in the driver's
    // record.
    virtual void EnableNextCheckline(const boost::shared_ptr<car::Driver>& driver);

    // The local driver's record; 0 without one.
    float GetTimeRemaining() const;
    int32_t GetNumCheckLinesCrossed() const;
    float GetTimeAddedPerCheckpoint() const;

    const orvostl::vector<boost::shared_ptr<TimeAttackInfo>>& GetRecords() const { return m_Records; }
    float GetThreeLeftWarningTime() const { return m_ThreeLeftWarningTime; }
    float GetOneLeftWarningTime() const { return m_OneLeftWarningTime; }
    const TimeAttackDescriptionPtr& GetDescription() const { return m_Description; }

private:
    boost::shared_ptr<TimeAttackInfo> InternalRecordOf(const car::Driver* driver) const;
    void InternalPostCheckpointMessage();

    orvostl::vector<boost::shared_ptr<TimeAttackInfo>> m_Records;
    float m_ThreeLeftWarningTime;
    float m_OneLeftWarningTime;
    TimeAttackDescriptionPtr m_Description;
};

}  // namespace event
}  // namespace zarn
