/*
 * Reads one career's points from the save root and narrows them to the signed range.
 */
#include "zarn/gamedata/records/CareerPoints.h"

#include <limits>

namespace zarn {
namespace gamedata {

uint32_t ReadCareerPoints(const qx::serialization::Object& saveRoot, CareerType::CareerType career)
{
    const wchar_t* key = career == CareerType::Racer ? L"RacerCareerPoints" : L"CopCareerPoints";
    return saveRoot.Get<unsigned int>(key, 0u);
}

int32_t ClampCareerPoints(uint32_t points)
{
    constexpr uint32_t kMost = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    // Capped before the cast: 3000000000 becomes 2147483647 instead of turning negative.
    return static_cast<int32_t>(points > kMost ? kMost : points);
}

}  // namespace gamedata
}  // namespace zarn
