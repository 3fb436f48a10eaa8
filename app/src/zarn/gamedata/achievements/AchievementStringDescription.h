#pragma once
// What the career statistics screen shows of an achievement: the tint of a
// level, the title key and the finished description of a level in the
// current language. Descriptions carry the achievement's requirement for the
// level asked; speeds and distances follow the player's unit option.
//
// Stateless but for the sources below, which the game application installs
// once its achievement set and options exist. Game thread only.

#include <functional>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "zarn/gamedata/records/AchievementID.h"
#include "zarn/gamedata/records/CareerType.h"

namespace qx {
class TextManager;
}

namespace zarn {
namespace gamedata {
namespace achievements {

struct AchievementInfo {
    // A string-table key the caller looks up; empty when none applies.
    qx::String m_Title;
    // The finished text, in the current language.
    qx::String m_Description;
    qx::Color m_Color = qx::Color::WHITE;
};

// Where the figures and words of the texts come from. Each part left empty
// reads as: requirement 0, miles (the unit option's default), the amount as
// a grouped number, and the texts of qx::TextManager::GetInstance().
struct AchievementTextSources {
    // The achievement set's requirement of (identifier, level, career); 0
    // when it has no such achievement.
    std::function<float(AchievementID::AchievementID, int, CareerType::CareerType)> m_Requirement;
    // The player's "UseKPH" option: true for kilometres.
    std::function<bool()> m_UseKph;
    // An amount written as bounty in the current language.
    std::function<qx::String(int)> m_BountyText;
    const qx::TextManager* m_Texts = nullptr;
};

class AchievementStringDescription {
public:
    // The title, description and tint of the level, from the installed
    // sources.
    static AchievementInfo GetAchievementInfo(AchievementID::AchievementID identifier,
                                              CareerType::CareerType career, int level);
    // The same from the sources given.
    static AchievementInfo GetAchievementInfo(AchievementID::AchievementID identifier,
                                              CareerType::CareerType career, int level,
                                              const AchievementTextSources& sources);
    // The tint of the level; the identifier does not matter.
    static qx::Color GetAchievementColor(AchievementID::AchievementID identifier, CareerType::CareerType career,
                                         int level);

    // Replaces the installed sources.
    static void SetSources(const AchievementTextSources& sources);
    static const AchievementTextSources& GetSources();
};

// The key's text with its first placeholder of index 0 filled with the
// value as an integer, by the placeholder's format; a text without one is
// returned as it is, a missing key reads as "".
qx::String Format(const qx::String& key, int value);
qx::String Format(const qx::TextManager& texts, const qx::String& key, int value);

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
