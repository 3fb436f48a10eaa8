#pragma once
// The timed messages of one HUD banner. The front message is the one on
// screen: it fades in, stays for its duration and fades out, then the next
// waiting one takes its place. A message of lower priority than the one on
// screen is dropped, not queued; a replacing add (the profile actions)
// throws out everything, the message on screen too.
//
// Game thread only, inside the HUD's update and draw. Held by value by the
// HUD.

#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "zarn/event/race/HUDMessageOptions.h"

namespace zarn {
namespace layers {

// A message as the queue runs it: its options, then where it is in its
// three states.
struct HUDMessage : public HUDMessageOptions {
    static constexpr int32_t kStateFadingIn = 0;
    static constexpr int32_t kStateShown = 1;
    static constexpr int32_t kStateFadingOut = 2;

    HUDMessage() = default;
    explicit HUDMessage(const HUDMessageOptions& options) : HUDMessageOptions(options) {}

    // 0 to 1 over the tuning table's message transition time while fading
    // in, the reverse while fading out, 1 while shown.
    float GetAlphaFactor() const;

    int32_t m_State = kStateFadingIn;
    // Seconds in the current state.
    float m_StateTime = 0.0f;
    // The queue's clock when the message was added.
    float m_StartTime = 0.0f;
    // Finished: the next update removes it.
    bool m_Done = false;
};

class HUDMessageQueue {
public:
    HUDMessageQueue() = default;

    // Every message, the one on screen too.
    void Clear() { m_Messages.clear(); }
    // Advances the clock and the front message by the step, with at most
    // one change of state; a finished front message is removed.
    void Update(const qx::Timestep& step);
    // Dropped when a front message still running has a higher priority.
    // Otherwise stamped with the clock and appended, after every waiting
    // message (append) or in place of all of them (not append).
    void AddMessage(HUDMessage message, bool append);
    // A copy of the front message; a default message when empty.
    HUDMessage GetActiveMessage() const;

    bool IsEmpty() const { return m_Messages.empty(); }
    const orvostl::vector<HUDMessage>& GetMessages() const { return m_Messages; }
    float GetClock() const { return m_Clock; }

private:
    orvostl::vector<HUDMessage> m_Messages;
    // Seconds since construction.
    float m_Clock = 0.0f;
};

}  // namespace layers
}  // namespace zarn
