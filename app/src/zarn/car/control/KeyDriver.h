#pragma once
// A person at the keys of the window (the race runner's --driver keys, the
// window route's keys by ZARN_DRIVE_KEYS): sees what a player
// sees of the road, the track's centre line ahead of the car over the next
// 15 to 60 metres (as bearings from the car's heading) and the car's speed,
// decides every 100 ms, acts 150 ms after deciding, keeps a key down at
// least 80 ms once pressed, and presses only the steering keys and the
// brake. What it presses goes through the window's own key lean (KeyLean)
// into the steering the car is given, so it steers as a player at the
// keys can, no better.
//
// Pure: the caller gives the view and the time; the same views give the
// same keys.

#include <cstdint>
#include <deque>

#include "qx/KeyLean.h"

namespace zarn {
namespace car {

struct KeyDriverView {
    // Bearings (degrees, the steering sign: + to the left) from the car's
    // heading to the centre line at kLookDistances ahead.
    static constexpr int kPointCount = 4;
    float bearings[kPointCount] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Forwards, metres a second.
    float speed = 0.0f;
};

// What the key model steers for: the lean (degrees, the steering sign) it
// wants for each degree of bearing to the near point and to the next one
// beyond, the miss it lets pass rather than press a key, the side grip
// (m/s^2) it takes a bend at and the braking (m/s^2) it counts on.
// It reads how fast the road swings across its view, and steers for where
// the road will be that many seconds on (lead): a player's feel for the car
// turning.
// The defaults are tuned on the first events of both careers.
struct KeyDriverTuning {
    float nearGain = 0.7f;
    float farGain = 0.8f;
    float leanBand = 2.5f;
    float bendGrip = 20.0f;
    float braking = 10.0f;
    float lead = 0.25f;
};

class KeyDriver {
public:
    static constexpr float kLookDistances[KeyDriverView::kPointCount] = {15.0f, 30.0f, 45.0f, 60.0f};
    static constexpr int32_t kDecideMilliseconds = 100;
    static constexpr int32_t kReactionMilliseconds = 150;
    static constexpr int32_t kMinimumHoldMilliseconds = 80;

    explicit KeyDriver(const qx::KeyLean::Settings& lean);
    KeyDriver(const qx::KeyLean::Settings& lean, const KeyDriverTuning& tuning);

    // Advances by stepMilliseconds (>= 0) with what the player sees now;
    // the keys held after the step.
    void Update(const KeyDriverView& view, int32_t stepMilliseconds);

    // qx::KeyLean key bits (left and right only).
    int GetSteeringKeys() const { return m_Keys; }
    bool IsBraking() const { return m_Brake; }
    // The lean the keys have given, and the steering (degrees, the steering
    // sign) it reads as.
    const qx::KeyLean& GetLean() const { return m_Lean; }
    float GetSteeringDegrees() const;
    // Key presses so far (each steering key or the brake going down).
    int GetPresses() const { return m_Presses; }

    // The steering (degrees, the steering sign) of a lean as the game reads
    // the device: the roll of the reading, the window holding the screen
    // upright.
    static float SteeringOf(const qx::KeyLean& lean);

private:
    struct Decision {
        int64_t at;  // milliseconds
        int keys;
        bool brake;
    };

    void InternalDecide(const KeyDriverView& view);

    KeyDriverTuning m_Tuning;
    qx::KeyLean m_Lean;
    // The model's own sense of where its hand will be: the lean ahead of
    // the decisions still to act.
    int64_t m_Now = 0;
    int64_t m_NextDecision = 0;
    std::deque<Decision> m_Pending;
    int m_Keys = 0;
    bool m_Brake = false;
    int64_t m_KeysSince = 0;
    int64_t m_BrakeSince = 0;
    int m_Presses = 0;
    // The near bearing at the last decision, and whether there was one.
    float m_LastNear = 0.0f;
    bool m_Seen = false;
};

}  // namespace car
}  // namespace zarn
