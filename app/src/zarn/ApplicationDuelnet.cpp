#include "zarn/ApplicationDuelnet.h"

#include "zarn/Application.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/save/SaveGame.h"

namespace qx {
namespace app {

zarn::ui::DuelnetQueryMachine::Services MakeDuelnetQueryServices(Application& application)
{
    Application* app = &application;
    zarn::ui::DuelnetQueryMachine::Services s;
    s.progression = app->GetProgressionManager().get();
    s.save = [app] {
        const boost::shared_ptr<zarn::save::SaveGame>& save = app->GetSaveGame();
        return save && save->Save(zarn::save::SaveGame::s_FilepathBin);
    };
    s.updateProgression = [app] {
        if (const boost::shared_ptr<zarn::gamedata::ProgressionManager>& progression = app->GetProgressionManager())
            progression->UpdateProgression();
    };
    s.useKPH = [app] { return app->GetOptions() ? app->GetOptions()->m_UseKPH.GetValue() : true; };
    s.returnScreen = [app] { return app->GetDuelnetReturnScreen(); };
    s.locale = [app] { return app->GetOptions() ? app->GetOptions()->m_Locale.GetValue() : 0; };
    s.rankTitle = [app](int career, int32_t points) {
        const auto& game = app->GetGameDescription();
        if (!game)
            return qx::String();
        const auto& rank = game->GetCurrentRank(static_cast<zarn::gamedata::CareerType::CareerType>(career), points);
        return rank ? rank->m_RankTitle : qx::String();
    };
    return s;
}

void InstallDuelnetQueryServices(Application& application)
{
    Application* app = &application;
    zarn::ui::DuelnetQueryMachine::SetServicesProvider([app] { return MakeDuelnetQueryServices(*app); });
}

}  // namespace app
}  // namespace qx
