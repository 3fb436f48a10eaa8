#include "SampleMenusSave.h"

#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

#include "DatabaseBytes.h"
#include "SampleSaveDefaults.h"

namespace samplecontent {

const char kSampleMenusSavePath[] = "saves/menus/zarn_save.sb";

std::string MakeSampleMenusSave()
{
    qx::serialization::Database db;
    const qx::serialization::Object root = db.GetRoot();
    // The progression's key for the finished tutorial.
    if (!SetSampleSaveOptions(root) || !root.Set(qx::String(L"TutorialComplete"), true))
        return std::string();
    // The car select screens' pop-up tips were seen: the run's car select
    // block looks at the screens themselves.
    const qx::serialization::Object tips = db.CreateObject();
    if (tips.IsNull() || !root.Set(qx::String(L"Tips"), tips))
        return std::string();
    for (const wchar_t* key : {L"TUTORIAL_CAR SELECT_COP", L"TUTORIAL_CAR CUSTOMIZE_RACER"})
        if (!tips.Set(qx::String(key), true))
            return std::string();
    // Some bounty in each career, short of its second rank (2000 police,
    // 1500 racer) and of every unlock: the career select bars stand at 0.6
    // and 0.5.
    if (!root.Set(qx::String(L"CopCareerPoints"), kSampleMenusCopPoints) ||
        !root.Set(qx::String(L"RacerCareerPoints"), kSampleMenusRacerPoints))
        return std::string();
    return SaveDatabase(db);
}

}  // namespace samplecontent
