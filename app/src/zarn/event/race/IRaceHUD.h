#pragma once
// The race HUD as the race modes and states use it: the timed event
// messages, the warning message, the player's speed unit and the tutorial
// overlay. Declared with the rules, implemented by the HUD of the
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

    // The rules' own reading of miles per hour (the speed traps score in
    // it); what the HUD shows goes through SpeedUnits.
    static constexpr float kMilesPerHourPerMetrePerSecond = 2.2369363f;

    // Queues a timed message on the event banner.
    virtual void PostEventMessage(const layers::HUDMessageOptions& options) = 0;
    // The warning line: a text of its own, or one from the string table;
    // either is a race mode's warning, which shows at once and stays until
    // the mode hides it (IsWarningMessageOwnText).
    virtual void SetWarningMessageString(const qx::String& text) = 0;
    virtual void SetWarningMessageStringID(const qx::String& stringID) = 0;
    virtual void SetWarningMessageVisible(bool visible) = 0;
    virtual bool IsWarningMessageVisible() const = 0;
    virtual bool IsWarningMessageOwnText() const = 0;

    // The player's speed unit: true for km/h. The conversions are
    // SpeedUnits' with it.
    virtual bool IsMetric() const = 0;

    // Returns every piece to its start, as a restart wants it.
    virtual void Reset() = 0;

    virtual ITutorialHUD& GetTutorialHUD() = 0;
    virtual const ITutorialHUD& GetTutorialHUD() const = 0;
};

}  // namespace event
}  // namespace zarn
