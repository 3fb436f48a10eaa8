#pragma once
// What a race mode posts to the player's driver when one of its races ends
// won: the mode's completion event id and the rating achieved. Modes that
// share an id differ by their name, and so by their class.

#include "qx/Event.h"
#include "zarn/event/records/Rating.h"

namespace zarn {
namespace event {

extern const wchar_t* const _WinInterceptorEventName;
extern const wchar_t* const _WinSirenrunEventName;
extern const wchar_t* const _WinRoadRaceEventName;
extern const wchar_t* const _WinEliminatorEventName;
extern const wchar_t* const _WinCrackdownEventName;
extern const wchar_t* const _WinCheckpointEventName;

template <int N, const wchar_t* const* Name>
class RaceCompletionEvent : public qx::Event {
public:
    explicit RaceCompletionEvent(Rating::Rating rating) : qx::Event(N), m_Rating(rating) {}

    Rating::Rating GetRating() const { return m_Rating; }
    static const wchar_t* GetName() { return *Name; }

private:
    Rating::Rating m_Rating;
};

}  // namespace event
}  // namespace zarn
