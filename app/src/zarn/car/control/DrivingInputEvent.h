#pragma once
// What the player does to drive, as events with a fixed id, a name text and
// one amount: the steering angle in degrees for the steering event, 0 for
// every other one. The driving input layer hands each one synchronously to
// its listeners (the player's car controller, the HUD); an event lives on
// the poster's stack for that one delivery and is never copied or queued,
// so Clone keeps the engine's empty answer.
//
// Ids 1001 to 1006 and 1011 to 1020; 1007 to 1010 are not used.

#include "qx/BaseEvent.h"
#include "zarn/car/simulation/EventIds.h"

namespace zarn {
namespace car {

template <int N, auto Name>
class DrivingInputEvent : public qx::BaseEvent<N, Name> {
public:
    explicit DrivingInputEvent(float value = 0.0f) : m_Value(value) {}

    float GetValue() const { return m_Value; }

private:
    float m_Value;
};

inline constexpr wchar_t _StartAcceleratingEventName[] = L"_StartAcceleratingEvent";
inline constexpr wchar_t _StopAcceleratingEventName[] = L"_StopAcceleratingEvent";
inline constexpr wchar_t _StartBrakingEventName[] = L"_StartBrakingEvent";
inline constexpr wchar_t _StopBrakingEventName[] = L"_StopBrakingEvent";
inline constexpr wchar_t _StartHandBrakingEventName[] = L"_StartHandBrakingEvent";
inline constexpr wchar_t _StopHandBrakingEventName[] = L"_StopHandBrakingEvent";
// Nothing in the input layers posts these two; the car controller handles
// them when other code does.
inline constexpr wchar_t _StartNitroEventName[] = L"_StartNitroEvent";
inline constexpr wchar_t _StopNitroEventName[] = L"_StopNitroEvent";
inline constexpr wchar_t _ToggleNitroEventName[] = L"_ToggleNitroEvent";
inline constexpr wchar_t _StartOverdriveEventName[] = L"_StartOverdriveEvent";
inline constexpr wchar_t _StartOilSlickEventName[] = L"_StartOilSlickEvent";
inline constexpr wchar_t _StartJammerEventName[] = L"_StartJammerEvent";
inline constexpr wchar_t _StartRoadblockEventName[] = L"_StartRoadblockEvent";
inline constexpr wchar_t _StartSpikeStripEventName[] = L"_StartSpikeStripEvent";
inline constexpr wchar_t _StartEMPEventName[] = L"_StartEMPEvent";
inline constexpr wchar_t _SteeringEventName[] = L"_SteeringEvent";

using StartAcceleratingEvent = DrivingInputEvent<kStartAcceleratingEventId, &_StartAcceleratingEventName>;
using StopAcceleratingEvent = DrivingInputEvent<kStopAcceleratingEventId, &_StopAcceleratingEventName>;
using StartBrakingEvent = DrivingInputEvent<kStartBrakingEventId, &_StartBrakingEventName>;
using StopBrakingEvent = DrivingInputEvent<kStopBrakingEventId, &_StopBrakingEventName>;
using StartHandBrakingEvent = DrivingInputEvent<kStartHandBrakingEventId, &_StartHandBrakingEventName>;
using StopHandBrakingEvent = DrivingInputEvent<kStopHandBrakingEventId, &_StopHandBrakingEventName>;
using StartNitroEvent = DrivingInputEvent<kStartNitroEventId, &_StartNitroEventName>;
using StopNitroEvent = DrivingInputEvent<kStopNitroEventId, &_StopNitroEventName>;
using ToggleNitroEvent = DrivingInputEvent<kToggleNitroEventId, &_ToggleNitroEventName>;
using StartOverdriveEvent = DrivingInputEvent<kStartOverdriveEventId, &_StartOverdriveEventName>;
using StartOilSlickEvent = DrivingInputEvent<kStartOilSlickEventId, &_StartOilSlickEventName>;
using StartJammerEvent = DrivingInputEvent<kStartJammerEventId, &_StartJammerEventName>;
using StartRoadblockEvent = DrivingInputEvent<kStartRoadblockEventId, &_StartRoadblockEventName>;
using StartSpikeStripEvent = DrivingInputEvent<kStartSpikeStripEventId, &_StartSpikeStripEventName>;
using StartEMPEvent = DrivingInputEvent<kStartEMPEventId, &_StartEMPEventName>;
// The value is the tilt angle in degrees, -90 to 90, as read.
using SteeringEvent = DrivingInputEvent<kSteeringEventId, &_SteeringEventName>;

}  // namespace car
}  // namespace zarn
