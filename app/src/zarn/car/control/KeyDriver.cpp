#include "zarn/car/control/KeyDriver.h"

#include <algorithm>
#include <cmath>

#include "vectormath/Vector3.h"
#include "zarn/car/control/GameAccelerometer.h"

namespace zarn {
namespace car {

namespace {

constexpr float kKeyDriverRadiansPerDegree = 0.017453293f;
// The last stretch before a bend point the car should be slow by, metres.
constexpr float kKeyDriverBrakeMargin = 8.0f;

}  // namespace

constexpr float KeyDriver::kLookDistances[KeyDriverView::kPointCount];

KeyDriver::KeyDriver(const qx::KeyLean::Settings& lean) : KeyDriver(lean, KeyDriverTuning()) {}

KeyDriver::KeyDriver(const qx::KeyLean::Settings& lean, const KeyDriverTuning& tuning) : m_Tuning(tuning), m_Lean(lean)
{
}

float KeyDriver::SteeringOf(const qx::KeyLean& lean)
{
    double x = 0.0, y = 0.0, z = 0.0;
    // Upright: the device's axes are the screen's.
    lean.Reading(0, x, y, z);
    return zarn::car::GameAccelerometer::RollDegrees(
        Vectormath::Aos::Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
}

float KeyDriver::GetSteeringDegrees() const
{
    return SteeringOf(m_Lean);
}

void KeyDriver::Update(const KeyDriverView& view, int32_t stepMilliseconds)
{
    const int64_t end = m_Now + std::max<int32_t>(stepMilliseconds, 0);
    int64_t t = m_Now;
    while (!m_Pending.empty() && m_Pending.front().at <= end) {
        Decision decision = m_Pending.front();
        m_Pending.pop_front();
        // A key let go no sooner than its shortest hold.
        const bool steeringChanges = decision.keys != m_Keys;
        const bool brakeChanges = decision.brake != m_Brake;
        int64_t at = std::max(decision.at, t);
        if (steeringChanges && m_Keys != 0)
            at = std::max(at, m_KeysSince + kMinimumHoldMilliseconds);
        if (brakeChanges && m_Brake)
            at = std::max(at, m_BrakeSince + kMinimumHoldMilliseconds);
        if (at > end) {
            decision.at = at;
            m_Pending.push_front(decision);
            break;
        }
        m_Lean.Advance(m_Keys, static_cast<double>(at - t) * 0.001);
        t = at;
        if (steeringChanges) {
            if (decision.keys != 0)
                ++m_Presses;
            m_Keys = decision.keys;
            m_KeysSince = at;
        }
        if (brakeChanges) {
            if (decision.brake)
                ++m_Presses;
            m_Brake = decision.brake;
            m_BrakeSince = at;
        }
    }
    m_Lean.Advance(m_Keys, static_cast<double>(end - t) * 0.001);
    m_Now = end;
    if (m_Now >= m_NextDecision) {
        InternalDecide(view);
        // Every 100 ms: the first moment at or after each tenth of a second.
        while (m_NextDecision <= m_Now)
            m_NextDecision += kDecideMilliseconds;
    }
}

void KeyDriver::InternalDecide(const KeyDriverView& view)
{
    // Where it wants the steering: toward the road a little ahead, leaning
    // into the road further on.
    const float full = static_cast<float>(m_Lean.GetSettings().fullDegrees);
    const float near = std::isfinite(view.bearings[0]) ? view.bearings[0] : 0.0f;
    const float far = std::isfinite(view.bearings[1]) ? view.bearings[1] : 0.0f;
    // The road's swing across the view since the last look, degrees a
    // second: where the near point will be a moment on.
    const float swing = m_Seen ? (near - m_LastNear) * 1000.0f / kDecideMilliseconds : 0.0f;
    m_LastNear = near;
    m_Seen = true;
    const float ahead = near + swing * m_Tuning.lead;
    const float wanted = std::clamp(m_Tuning.nearGain * ahead + m_Tuning.farGain * (far - near), -full, full);

    // Where the hand will be when this decision acts: the decisions still
    // to act played out on a copy of the lean.
    qx::KeyLean hand = m_Lean;
    int keys = m_Keys;
    int64_t t = m_Now;
    const int64_t act = m_Now + kReactionMilliseconds;
    for (const Decision& decision : m_Pending) {
        const int64_t at = std::min(std::max(decision.at, t), act);
        hand.Advance(keys, static_cast<double>(at - t) * 0.001);
        t = at;
        keys = decision.keys;
    }
    hand.Advance(keys, static_cast<double>(act - t) * 0.001);

    // The key (or none) that keeps the steering nearest the wanted over
    // the next decision's span, on average; none unless a key does better
    // by the band.
    const int choices[] = {0, qx::KeyLean::kLeft, qx::KeyLean::kRight};
    constexpr int kSamples = 4;
    int best = 0;
    float bestMiss = 0.0f;
    for (int i = 0; i < 3; ++i) {
        qx::KeyLean tried = hand;
        float miss = 0.0f;
        for (int sample = 0; sample < kSamples; ++sample) {
            tried.Advance(choices[i], kDecideMilliseconds * 0.001 / kSamples);
            miss += std::fabs(SteeringOf(tried) - wanted) / kSamples;
        }
        if (choices[i] != 0)
            miss += m_Tuning.leanBand;
        if (i == 0 || miss < bestMiss) {
            best = choices[i];
            bestMiss = miss;
        }
    }

    // Braking: for each point of the road further ahead, the speed it can be taken
    // at (the circle from the car along its heading through the point),
    // and whether the car can still slow to it before it.
    bool brake = false;
    const float speed = std::isfinite(view.speed) ? std::max(view.speed, 0.0f) : 0.0f;
    // The nearest point shows where the car points more than how the road
    // bends: the bend is read from the points beyond it.
    for (int i = 1; i < KeyDriverView::kPointCount; ++i) {
        const float bearing = std::isfinite(view.bearings[i]) ? std::fabs(view.bearings[i]) : 0.0f;
        const float curvature = 2.0f * std::sin(std::min(bearing, 90.0f) * kKeyDriverRadiansPerDegree) / kLookDistances[i];
        if (!(curvature > 0.0f))
            continue;
        const float fastest = std::sqrt(m_Tuning.bendGrip / curvature);
        // Less what the car covers before the foot is down.
        const float room = std::max(kLookDistances[i] - kKeyDriverBrakeMargin -
                                        speed * kReactionMilliseconds * 0.001f, 0.0f);
        if (speed > fastest && (speed * speed - fastest * fastest) / (2.0f * m_Tuning.braking) > room)
            brake = true;
    }
    m_Pending.push_back(Decision{act, best, brake});
}

}  // namespace car
}  // namespace zarn
