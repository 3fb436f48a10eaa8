#pragma once
// Posted to every driver of the race scene when driver actions add to the
// bounty total: the points just added, combo multiplier included.

#include <cstdint>

#include "qx/BaseEvent.h"
#include "zarn/driveractions/events/EventIds.h"

namespace zarn {
namespace driveractions {

inline constexpr wchar_t _DriverActionPointsRewarded[] = L"";

class DriverActionPointsRewardedEvent : public qx::BaseEvent<kPointsRewardedEventId, &_DriverActionPointsRewarded> {
public:
    explicit DriverActionPointsRewardedEvent(int32_t points) : m_Points(points) {}
    int32_t GetPoints() const { return m_Points; }

private:
    int32_t m_Points;
};

}  // namespace driveractions
}  // namespace zarn
