/*
 * Supplies the shared half of an achievement: its debug-menu action, its place in the save
 * database and harmless defaults for calls a kind need not answer. The constructor only registers
 * the menu item, and m_Data stays null until Initialize has walked from the achievements object
 * through the career object to the achievement's own. GrantLevel is written purely in terms of the
 * virtual level, requirement and count calls, so a kind gets it by overriding those.
 */
#include "zarn/gamedata/achievements/AchievementLogic.h"

#include "general/DebugMenuNames.h"
#include "qx/debug/DebugMenu.h"
#include "qx/serialization/Database.h"

namespace zarn {
namespace gamedata {

namespace {

const qx::String kCheatsPath = L"Cheats/Achievements/";

// The career's object below "Achievements"; null for a career that has none.
const wchar_t* CareerObjectName(CareerType::CareerType career)
{
    if (career == CareerType::Cop)
        return L"Cop";
    if (career == CareerType::Racer)
        return L"Racer";
    return nullptr;
}

}  // namespace

AchievementLogic::AchievementLogic(IAchievementOwner* owner, CareerType::CareerType career,
                                   AchievementID::AchievementID identifier, const wchar_t* key)
    : m_Career(career), m_Key(key), m_Identifier(identifier), m_Owner(owner), m_MenuTarget(new AchievementLogic*(this))
{
    const qx::String careerPath =
        general::CombineDebugMenuItemNames(kCheatsPath, career == CareerType::Racer ? L"Racer/" : L"Cop/");
    m_DebugMenuPath = general::CombineDebugMenuItemNames(careerPath, key ? qx::String(key) : qx::String());
    // Through the virtual call, so that a kind with its own grant (the
    // bounty) runs that one.
    boost::shared_ptr<AchievementLogic*> target = m_MenuTarget;
    // The lambda holds its own reference to the pointer cell, so the cell outlives the achievement
    // for as long as the menu keeps the action.
    qx::debug::DebugMenu::Add(m_DebugMenuPath, [target]() {
        if (*target)
            (*target)->GrantLevel();
    });
}

AchievementLogic::~AchievementLogic()
{
    *m_MenuTarget = nullptr;
}

void AchievementLogic::StartEvent(event::EventLoaderTask&) {}

void AchievementLogic::Initialize(qx::serialization::Object achievements)
{
    const wchar_t* careerName = CareerObjectName(m_Career);
    qx::serialization::Object careerObject;
    if (careerName)
        careerObject = achievements.Get<qx::serialization::Object>(careerName);
    // Creation needs a database, so without one both objects simply stay null. For a career
    // without a name the new object is not attached to the tree.
    if (careerObject.IsNull() && achievements.GetDatabase()) {
        careerObject = achievements.GetDatabase()->CreateObject();
        if (careerName)
            achievements.Set(careerName, careerObject);
    }
    const qx::String key = m_Key ? qx::String(m_Key) : qx::String();
    m_Data = careerObject.Get<qx::serialization::Object>(key);
    if (m_Data.IsNull() && careerObject.GetDatabase()) {
        m_Data = careerObject.GetDatabase()->CreateObject();
        careerObject.Set(key, m_Data);
    }
}

void AchievementLogic::UpdateEvent(const qx::Timestep&) {}

void AchievementLogic::UpdateProgression() {}

bool AchievementLogic::OnEvent(const qx::Event&)
{
    return false;
}

int AchievementLogic::GetLevel()
{
    return 0;
}

int AchievementLogic::GetMaxLevel()
{
    return 0;
}

int AchievementLogic::GetRequirements(int)
{
    return 0;
}

void AchievementLogic::SetSuccessCount(float) {}

void AchievementLogic::GrantLevel()
{
    // A kind that reads its level from the live count climbs one level per call, even before a
    // Commit. At level 2 the count lands on the requirement of level 3.
    const int level = GetLevel();
    // With the base defaults both sides are 0, so the grant ends here.
    if (level >= GetMaxLevel())
        return;
    SetSuccessCount(static_cast<float>(GetRequirements(level + 1)));
}

}  // namespace gamedata
}  // namespace zarn
