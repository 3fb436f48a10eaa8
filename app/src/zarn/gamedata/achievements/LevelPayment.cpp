/*
 * Pays one reward by reading the career's points from the save root, adding to them and writing
 * the sum back.
 */
#include "zarn/gamedata/achievements/LevelPayment.h"

#include <cstdint>
#include <limits>

#include "qx/serialization/Database.h"
#include "zarn/gamedata/records/CareerPoints.h"

namespace zarn {
namespace gamedata {
namespace achievements {

void PayReward(const AchievementLogic& achievement, int reward)
{
    qx::serialization::Database* database = achievement.GetData().GetDatabase();
    // A level without a reward gives 0 and leaves the save untouched.
    if (!database || reward <= 0)
        return;
    qx::serialization::Object root = database->GetRoot();
    const CareerType::CareerType career = achievement.GetCareer();
    // Added in 64 bits so that the cap sees the true sum: 4294967290 points plus 10 are stored as
    // 4294967295.
    const uint64_t sum = static_cast<uint64_t>(ReadCareerPoints(root, career)) + static_cast<uint64_t>(reward);
    const uint64_t most = std::numeric_limits<uint32_t>::max();
    const unsigned int points = static_cast<unsigned int>(sum < most ? sum : most);
    root.Set(career == CareerType::Racer ? qx::String(L"RacerCareerPoints") : qx::String(L"CopCareerPoints"), points);
}

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
