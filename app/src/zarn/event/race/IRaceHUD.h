#pragma once
// The race HUD as the race modes and states use it: the timed event
// messages, the warning message, the speed in the player's units and the
// tutorial overlay. Declared with the rules, implemented by the HUD of the
// presentation (layers::HUDLayer), so that a mode posts to the HUD without
// knowing the layer that draws it.
//
// Game thread only.

#include <cstdint>

#include "qx/QXString.h"
#include "zarn/event/race/HUDMessageOptions.h"
#include "zarn/event/race/ITutorialHUD.h"

namespace zarn {
namespace event {

class IRaceHUD {
public:
    virtual ~IRaceHUD() = default;

    // The conversions the HUD's units use; the rules convert with the same.
    static constexpr float kKilometresPerMile = 1.609344f;
    static constexpr float kMilesPerHourPerMetrePerSecond = 2.2369363f;

    // Appends a timed message to the event-message queue.
    virtual void PostEventMessage(const layers::HUDMessageOptions& options) = 0;
    // The warning message: a text of its own, or one from the string table.
    virtual void SetWarningMessageString(const qx::String& text) = 0;
    virtual void SetWarningMessageStringID(const qx::String& stringID) = 0;
    virtual void SetWarningMessageVisible(bool visible) = 0;
    virtual bool IsWarningMessageVisible() const = 0;
    virtual bool IsWarningMessageOwnText() const = 0;

    // Speeds in the player's units, cut toward zero to a whole number, and
    // the units' text.
    virtual int32_t MphToCurrentUnit(float milesPerHour) const = 0;
    virtual int32_t MetersPerSecToCurrentUnit(float metresPerSecond) const = 0;
    virtual qx::String GetCurrentUnitsString() const = 0;
    virtual bool IsMetric() const = 0;

    virtual ITutorialHUD& GetTutorialHUD() = 0;
    virtual const ITutorialHUD& GetTutorialHUD() const = 0;
};

}  // namespace event
}  // namespace zarn
