// Every game event id, area by area, checked when the game is compiled.
// Listeners pick events by id before they confirm the class, so two events
// of one id are told apart only where the listener thinks of it: an id
// handed out twice by accident is a listener reacting to the wrong event.
// Ids two classes hold on purpose are listed below with their reason; any
// other id is held by one event class only. Each area's ids lie in its own
// ranges, the ranges of two areas never overlap, and game ids stay clear of
// the engine's (1 to 23).
//
// Nothing here runs: the file holds only compile-time checks. It includes
// every area, so it sits with the application.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "multiplayer/event/EventIds.h"
#include "qx/EngineEvents.h"
#include "zarn/car/simulation/EventIds.h"
#include "zarn/common/ApplicationEventIds.h"
#include "zarn/driveractions/events/EventIds.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/physics/EventIds.h"
#include "zarn/powerups/ids/EventIds.h"
#include "zarn/track/EventIds.h"
#include "zarn/ui/EventIds.h"

namespace zarn {
namespace {

// Held by two event classes each, on purpose; each is told apart by class.
// Every one must be held by exactly two, so that a stale entry shows too.
constexpr int32_t kSharedGameEventIds[] = {
    // The police's takedown of the racer in the one-on-one chase and in the
    // Sirenrun chase.
    event::kInterceptorTakedownEventId,
    // A cop wrecked by the racer: the mode's event and the cop-takedown
    // action's plain copy of it, which the achievements count.
    event::kSirenrunCopTakedownEventId,
    // The completion of either chase.
    event::kWinInterceptorEventId,
    // The jammer taking a police player's gadgets, and blanking the player's
    // minimap.
    powerups::kPowerUpDisablePowerUpsEventId,
};
static_assert(event::kSirenrunTakedownEventId == event::kInterceptorTakedownEventId, "shared by both chases");
static_assert(driveractions::kCopTakedownNoticeEventId == event::kSirenrunCopTakedownEventId,
              "the action's plain copy keeps the mode's id");
static_assert(event::kWinSirenrunEventId == event::kWinInterceptorEventId, "shared by both chases");
static_assert(powerups::kPowerUpDisableMiniMapEventId == powerups::kPowerUpDisablePowerUpsEventId,
              "shared by the two jammer effects");

struct Range {
    int32_t first;
    int32_t last;
};

constexpr int32_t Entry(int32_t id)
{
    return id;
}

constexpr Range Entry(const int32_t (&range)[2])
{
    return Range{range[0], range[1]};
}

template <class Out, class List>
constexpr void Append(Out& all, std::size_t& at, const List& list)
{
    for (const auto& each : list)
        all[at++] = Entry(each);
}

// The areas' lists one after the other.
template <class T, class... Lists>
constexpr std::array<T, (std::extent<Lists>::value + ...)> Join(const Lists&... lists)
{
    std::array<T, (std::extent<Lists>::value + ...)> all{};
    std::size_t at = 0;
    (Append(all, at, lists), ...);
    return all;
}

template <class List>
constexpr int Count(const List& ids, int32_t id)
{
    int count = 0;
    for (int32_t each : ids)
        count += each == id ? 1 : 0;
    return count;
}

constexpr bool IsShared(int32_t id)
{
    return Count(kSharedGameEventIds, id) > 0;
}

template <class RangeList>
constexpr bool IsWithin(const RangeList& ranges, int32_t id)
{
    for (const auto& range : ranges) {
        if (range[0] <= id && id <= range[1])
            return true;
    }
    return false;
}

// An area's ids lie in its own ranges; a shared id may lie in the range of
// the area it is shared with (EachIdInSomeRange below still places it).
template <std::size_t N, std::size_t M>
constexpr bool AreaIdsInRange(const int32_t (&ids)[N], const int32_t (&ranges)[M][2])
{
    for (const auto& range : ranges) {
        if (range[0] > range[1])
            return false;
    }
    for (int32_t id : ids) {
        if (!IsWithin(ranges, id) && !IsShared(id))
            return false;
    }
    return true;
}

static_assert(AreaIdsInRange(car::kCarEventIds, car::kCarEventIdRanges), "a car id outside the car's ranges");
static_assert(AreaIdsInRange(::multiplayer::event::kMultiplayerEventIds,
                             ::multiplayer::event::kMultiplayerEventIdRanges),
              "a session id outside the session's range");
static_assert(AreaIdsInRange(driveractions::kDriverActionsEventIds, driveractions::kDriverActionsEventIdRanges),
              "a driver-action id outside the driver actions' range");
static_assert(AreaIdsInRange(powerups::kPowerUpsEventIds, powerups::kPowerUpsEventIdRanges),
              "a gadget id outside the gadgets' ranges");
static_assert(AreaIdsInRange(physics::kPhysicsEventIds, physics::kPhysicsEventIdRanges),
              "a physics id outside the physics' range");
static_assert(AreaIdsInRange(event::kRaceEventIds, event::kRaceEventIdRanges), "a race id outside the race's ranges");
static_assert(AreaIdsInRange(track::kTrackEventIds, track::kTrackEventIdRanges),
              "a track id outside the track's range");
static_assert(AreaIdsInRange(ui::kUIEventIds, ui::kUIEventIdRanges), "a screen id outside the screens' ranges");
static_assert(AreaIdsInRange(qx::app::kApplicationEventIds, qx::app::kApplicationEventIdRanges),
              "an application id outside the application's range");

constexpr auto kGameEventIds = Join<int32_t>(
    car::kCarEventIds, ::multiplayer::event::kMultiplayerEventIds, driveractions::kDriverActionsEventIds,
    powerups::kPowerUpsEventIds, physics::kPhysicsEventIds, event::kRaceEventIds, track::kTrackEventIds,
    ui::kUIEventIds, qx::app::kApplicationEventIds);
constexpr auto kGameEventIdRanges = Join<Range>(
    car::kCarEventIdRanges, ::multiplayer::event::kMultiplayerEventIdRanges,
    driveractions::kDriverActionsEventIdRanges, powerups::kPowerUpsEventIdRanges, physics::kPhysicsEventIdRanges,
    event::kRaceEventIdRanges, track::kTrackEventIdRanges, ui::kUIEventIdRanges,
    qx::app::kApplicationEventIdRanges);

constexpr bool EachIdOnceUnlessShared()
{
    for (int32_t id : kGameEventIds) {
        if (Count(kGameEventIds, id) != (IsShared(id) ? 2 : 1))
            return false;
    }
    for (int32_t id : kSharedGameEventIds) {
        if (Count(kSharedGameEventIds, id) != 1 || Count(kGameEventIds, id) != 2)
            return false;
    }
    return true;
}

constexpr bool RangesApart()
{
    for (std::size_t i = 0; i < kGameEventIdRanges.size(); ++i) {
        for (std::size_t j = i + 1; j < kGameEventIdRanges.size(); ++j) {
            const Range& a = kGameEventIdRanges[i];
            const Range& b = kGameEventIdRanges[j];
            if (a.first <= b.last && b.first <= a.last)
                return false;
        }
    }
    return true;
}

// A shared id outside its own area's ranges still lies in another's.
constexpr bool EachIdInSomeRange()
{
    for (int32_t id : kGameEventIds) {
        int holders = 0;
        for (const Range& range : kGameEventIdRanges)
            holders += range.first <= id && id <= range.last ? 1 : 0;
        if (holders != 1)
            return false;
    }
    return true;
}

constexpr bool ClearOfTheEngine()
{
    for (const Range& range : kGameEventIdRanges) {
        if (range.first < qx::kFirstGameEventId)
            return false;
    }
    return true;
}

static_assert(EachIdOnceUnlessShared(), "two game events hold one id, and it is not listed as shared");
static_assert(RangesApart(), "the id ranges of two areas overlap");
static_assert(EachIdInSomeRange(), "a game id in no area's range");
static_assert(ClearOfTheEngine(), "a game id range reaches into the engine's ids");

}  // namespace
}  // namespace zarn
