#pragma once
// Calls the turns for a driver outside the program: a log line, ten times a
// second of game time, with the steering that would take the local
// player's car back towards the road's centre line ("drive hints: steer
// S", S from -1, full right, to 1, full left, as a share of the tyres' best
// angle; the sign of the driving input's steering angle). It sends nothing to the car: whoever holds the keys steers. A
// window's scripted player (scripts/window-route.sh) steers by it with the
// arrow keys, as a player steers by the road seen.
//
// Off unless the environment's ZARN_DRIVE_HINTS is "1" when the game
// starts (IsWanted). Game thread only, called once a frame before the race
// updates. Holds the player weakly, as Autodrive does.

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace zarn {
namespace car {

class RaycastDriver;
class SteeringAssistController;

class DriveHints {
public:
    static constexpr int32_t kIntervalMilliseconds = 100;

    DriveHints();
    ~DriveHints();
    DriveHints(const DriveHints&) = delete;
    DriveHints& operator=(const DriveHints&) = delete;

    // Whether the environment asks for the hints.
    static bool IsWanted();

    // One frame of stepMilliseconds; logs a hint when one is due. False
    // when there is no player with a car on a track.
    bool Update(const boost::shared_ptr<RaycastDriver>& player, int32_t stepMilliseconds);
    // The last hint given (0 before any).
    float GetLastSteer() const { return m_LastSteer; }

private:
    boost::weak_ptr<RaycastDriver> m_Player;
    std::unique_ptr<SteeringAssistController> m_Steering;
    int32_t m_SinceHint = 0;
    float m_LastSteer = 0.0f;
};

}  // namespace car
}  // namespace zarn
