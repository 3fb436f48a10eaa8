#pragma once
// The career points of the two careers as the save root keeps them
// ("CopCareerPoints", "RacerCareerPoints", unsigned 32-bit), and the one
// conversion every rank rule applies before comparing them with a rank's
// signed requirement.

#include <cstdint>

#include "qx/serialization/Object.h"
#include "zarn/gamedata/records/CareerType.h"

namespace zarn {
namespace gamedata {

// "RacerCareerPoints" for career type 2 and "CopCareerPoints" for any other
// value; 0 when the save root is invalid, the field absent or not a number.
uint32_t ReadCareerPoints(const qx::serialization::Object& saveRoot, CareerType::CareerType career);

// Points as the rank rules compare them, signed 32-bit. A count at or above
// 2^31 (no race pays so much, but an edited or damaged save can hold it)
// stays the greatest count instead of turning negative and reaching no rank.
int32_t ClampCareerPoints(uint32_t points);

}  // namespace gamedata
}  // namespace zarn
