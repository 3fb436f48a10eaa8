#pragma once
// The race mode without rules: the player's car (and, in a two-player race,
// the other player's) on the track's start line, left to drive. No
// opponents, objectives, check lines, timers, warnings or end: the race runs
// until the player quits it. It posts and handles no events, leaves the
// two-player race updates alone and ranks every driver 0.
//
// Alone the player drives the police car chosen in the debug tools' car
// editor (the player's own car when none is chosen there); with a second
// player each drives the car of their session record, the police car 2 m to
// one side of the line's centre and the racer 2 m to the other.
//
// An event without a start-line name, or whose named line is not in the
// scene, still loads its drivers (with a log line) but has nowhere to put
// them: they stay where their cars were made.
//
// Threads and owner as for every race component: made by the scene
// deserializer, initialised on the loader's worker task, then the game
// thread only; the race-type actor owns it.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "zarn/event/race/RaceComponent.h"

namespace zarn {
namespace track {
class CrossableLine;
}  // namespace track

namespace event {

class FreeDriveComponent : public RaceComponent {
public:
    static const wchar_t* const kSinglePlayerName;  // "Driver"
    static const wchar_t* const kLocalPlayerName;   // "Player"
    // The grid slots: slot 0 on the line's centre, slot 1 to the police
    // side, slot 2 to the racer side; every slot on the line itself.
    static constexpr int32_t kCentreSlot = 0;
    static constexpr int32_t kPoliceSlot = 1;
    static constexpr int32_t kRacerSlot = 2;
    static constexpr int32_t kSlotCount = 3;
    static constexpr float kSlotDistanceBack = 0.0f;
    // The lateral offset of a slot (metres); 0 for a slot outside the three.
    static float GetSlotOffset(int32_t slot);

    FreeDriveComponent();
    ~FreeDriveComponent() override;

    // "FreeDriveComponent", parent "RaceComponent"; reads what every race
    // component reads.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();

    // Single player: the start line, the player's driver, then the base.
    // In a two-player race (set up by InitializeMultiplayer, which the
    // loader calls first) only the base runs.
    void Initialize(EventLoaderTask& task) override;
    // The start line, both players' drivers, then the base.
    void InitializeMultiplayer(EventLoaderTask& task) override;
    // Loads one driver and puts it on its grid slot at once, facing along
    // the track. Null (with the loader's log line) when the car does not
    // load.
    boost::shared_ptr<car::RaycastDriver> LoadDriver(EventLoaderTask& task, const qx::String& name,
                                                     const CarDescriptionPtr& car,
                                                     const boost::shared_ptr<car::Controller>& controller, bool cop,
                                                     bool local, int32_t gridSlot);
    // The single player's driver under a player controller on slot 1.
    void LoadDrivers(EventLoaderTask& task);

    // Free drive sends and reads nothing.
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update) override;
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& step) override;
    // False: the race ends only when the player quits it (answering true
    // would push the results screen on the first frame).
    bool Completed() const override;
    // 0 for every driver.
    int32_t GetRanking(const DriverPtr& driver) const override;
    // Not consumed.
    bool OnEvent(const qx::Event& event) override;
    // Nothing: free drive watches no driver.
    void OnDriverAdded(const DriverPtr& driver) override;

    // The line across the track at the start line; null until set up, or
    // when the event names no line the scene has.
    const boost::shared_ptr<track::CrossableLine>& GetStartLine() const { return m_StartLine; }

private:
    // Replaces the start line from the description's start-line name;
    // false (with a log line) when there is none to use.
    bool InternalCreateStartLine(EventLoaderTask& task);
    // The editor's police car, or the player's own car without one.
    CarDescriptionPtr InternalSinglePlayerCar() const;

    boost::shared_ptr<track::CrossableLine> m_StartLine;
};

}  // namespace event
}  // namespace zarn
