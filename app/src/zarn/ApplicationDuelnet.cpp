/*
 * Links the friends screens to the application and turns a finished race into an update of the
 * driver's comparison record. The screens get callbacks that hold the application's address, so
 * the application must outlive them. After a race, UpdateCurrentEventDetails has the race
 * component flattened into a plain summary and gives it to the progression manager, along with a
 * lookup into the friends service's database. A missing race, account service or options object
 * gives a default answer instead of an error.
 */
#include "zarn/ApplicationDuelnet.h"

#include <cmath>

#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "qx/log/LogBuffer.h"
#include "zarn/Application.h"
#include "zarn/debug/Cheats.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/event/strings/EventStringDescription.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/ui/FriendsEntrance.h"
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
    // Unlike the callbacks below, this is a plain pointer read once, when the set is built, and it
    // keeps nothing alive.
    s.progression = app->GetProgressionManager().get();
    s.save = [app] {
        const boost::shared_ptr<zarn::save::SaveGame>& save = app->GetSaveGame();
        // False means either that there is no save game or that the write failed.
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
        // The career arrives as a plain int and is cast unchecked, so the caller must pass a valid
        // CareerType value.
        const auto& rank = game->GetCurrentRank(static_cast<zarn::gamedata::CareerType::CareerType>(career), points);
        return rank ? rank->m_RankTitle : qx::String();
    };
    return s;
}

void InstallDuelnetQueryServices(Application& application)
{
    Application* app = &application;
    // The provider captures the application and not a finished set, so each call builds a new one
    // with the progression pointer of that moment.
    zarn::ui::DuelnetQueryMachine::SetServicesProvider([app] { return MakeDuelnetQueryServices(*app); });
    // The friends entrances of the main menu and the event maps read the
    // account service's state when tapped.
    zarn::ui::FriendsAccount account;
    account.isLoggedIn = [] {
        const general::http::corvid::Corvid* corvid = general::http::corvid::Corvid::GetInstance();
        return corvid && corvid->IsLoggedIn();
    };
    account.friendCount = [] {
        const general::http::corvid::Corvid* corvid = general::http::corvid::Corvid::GetInstance();
        return corvid ? static_cast<int>(corvid->GetFriendCount()) : 0;
    };
    zarn::ui::SetFriendsAccount(account);
}

bool ReadFinishedRaceSummary(Application& application, zarn::gamedata::FinishedRaceSummary& summary)
{
    // Holding the view by value keeps it alive while the raw pointers reached through it are in
    // use.
    const boost::shared_ptr<zarn::event::IRaceView> view = application.GetRaceView();
    const zarn::event::RaceComponentAdapter* adapter =
        view ? dynamic_cast<const zarn::event::RaceComponentAdapter*>(view->GetRaceComponent().get()) : nullptr;
    zarn::event::RaceComponent* race = adapter ? adapter->GetRaceComponent() : nullptr;
    // The summary is left untouched on this path, so callers must check the result before reading
    // it.
    if (!race)
        return false;
    const qx::componentsold::component_ptr<zarn::event::RaceComponent> pointer(race);
    summary.m_EventType = zarn::event::EventStringDescription::GetEventType(pointer);
    summary.m_PlayingTime = race->GetRacePlayingTime();
    const boost::shared_ptr<zarn::event::EventResult> result = race->GetEventResult(race->GetLocalDriver());
    summary.m_ResultType = result ? static_cast<int32_t>(result->GetResultType()) : 1;
    const auto* rated = dynamic_cast<const zarn::event::RatedEventResult*>(result.get());
    // Set only for a rated result of exactly 0; a missing or unrated result leaves it false.
    summary.m_RatedZero = rated && rated->GetRating() == 0;
    summary.m_SpeedtrapValue = 0;
    if (const auto* trap = dynamic_cast<const zarn::event::SpeedTrapComponent*>(race)) {
        const float value = trap->GetSpeedTrapValue(race->GetLocalDriver());
        // Converting an out-of-range float to int32_t is undefined, so the value is checked first,
        // with a limit just under 2147483647. For example 187.9 is stored as 187, while NaN or
        // 3.0e9 is stored as 0.
        summary.m_SpeedtrapValue = std::isfinite(value) && std::fabs(value) < 2.0e9f ? static_cast<int32_t>(value) : 0;
    }
    return true;
}

void UpdateCurrentEventDetails(Application& application)
{
    const boost::shared_ptr<zarn::gamedata::ProgressionManager>& progression = application.GetProgressionManager();
    general::http::duelnet::Duelnet* service = general::http::duelnet::Duelnet::GetInstance();
    // The driver details are dereferenced in the call below, so they are required here as well.
    if (!progression || !service || !service->GetDriverDetails())
        return;
    // A race driven with a cheat switch on marks the session.
    zarn::debug::Cheats::GetInstance()->NoteRaceEnded();
    zarn::gamedata::FinishedRaceSummary summary;
    const bool hasRace = ReadFinishedRaceSummary(application, summary);
    boost::shared_ptr<general::http::duelnet::EventDetails> record;
    // The call is made even without a race, with a null summary. The lookup also keeps the record
    // it returns, so that the log line can use it afterwards.
    progression->UpdateCurrentEventDetails(
        hasRace ? &summary : nullptr,
        [service, &record](general::http::duelnet::DuelnetEventID id) {
            record = service->GetEventDetailsFromDatabase(id);
            return record;
        },
        *service->GetDriverDetails());
    // The playing time is widened to double before scaling, so 83.25 is logged as 83250 ms.
    if (hasRace && record)
        QX_LOG(qx::log::info) << "friends: event " << static_cast<int32_t>(record->m_EventID) << " driven in "
                              << static_cast<int64_t>(static_cast<double>(summary.m_PlayingTime) * 1000.0)
                              << " ms (result " << summary.m_ResultType << "); its best "
                              << record->m_RaceValue << (record->m_Uploaded ? ", known to the service\n"
                                                                             : ", to be reported\n");
}

}  // namespace app
}  // namespace qx
