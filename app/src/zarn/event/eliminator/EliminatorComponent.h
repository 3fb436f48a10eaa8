#pragma once
// The eliminator: a road race without a time limit in which, lap after lap,
// the racer that is last to reach a lap count is eliminated, until one
// racer is left. It keeps the road race's set-up and rule check and changes
// the lap count (one lap fewer than racers), the lap messages, the race end
// and the winner's rating (by laps led).
//
// Threads and owner as for the road race.

#include <cstdint>

#include "zarn/event/roadrace/RoadRaceComponent.h"

namespace zarn {
namespace event {

class EliminatorComponent : public RoadRaceComponent {
public:
    static const wchar_t* const kLapNotificationStringID;   // "UI_LAP_NOTIFICATION"
    static const wchar_t* const kEliminatedNotifyStringID;  // "EVENT_ELIMINATOR_NOTIFY"
    static constexpr int32_t kLapMessagePriority = 1;
    static constexpr int32_t kEliminatedMessagePriority = 2;
    // An eliminated computer car further than this from the player is
    // switched off, metres.
    static constexpr float kSwitchOffDistanceMetres = 250.0f;

    EliminatorComponent();
    ~EliminatorComponent() override;

    // "EliminatorComponent", parent "RoadRaceComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // The road race's, then one lap fewer than there are drivers.
    void Initialize(EventLoaderTask& task) override;

    virtual void EliminateDriver(RacerInformation& racer);
    // The smallest lap count among the racers still racing (the laps
    // required when none is below), and how many racers have exactly it.
    virtual int32_t GetLowestLapCountInRace(int32_t& count) const;
    virtual void EliminateRacersAtLap(int32_t lap);
    // The driver in that place; empty when no record holds it.
    DriverPtr GetOpponent(int32_t place) const;
    int32_t GetEliminatedCount() const { return m_EliminatedCount; }

    void OnReset() override;
    void PostCompletionEvent(Rating::Rating rating) override;
    void OnRaceEnded() override;
    int32_t GetActiveRacerCount() const override;
    void InRaceCallback(const qx::Timestep& step) override;
    bool HasTimeLimit() const override { return false; }
    void RacerCompletedLap(RacerInformation& racer) override;

    // The winner's rating by the laps it led: three or more gold.
    static Rating::Rating RatingForLapsLed(int32_t lapsLed);

private:
    void InternalPostMessage(const qx::String& text, int32_t priority);

    int32_t m_EliminatedCount;
};

}  // namespace event
}  // namespace zarn
