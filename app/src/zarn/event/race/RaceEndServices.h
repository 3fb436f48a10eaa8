#pragma once
// What the race end reaches outside the race scene: the career progression
// and achievements, the race's driver actions, the save file and the
// two-player session. The race component asks the race's host for each by
// default (RaceComponent::GetApplicationRaceEndServices); a test hands in
// its own. An empty function leaves its step out and reads as nothing
// there: no rating yet (none), no points, no bounty, no session.
//
// Threads: game thread only, inside the race layer's update.

#include <cstdint>

#include <boost/function.hpp>

#include "qx/QXString.h"
#include "zarn/event/records/Rating.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/multiplayer/HostResult.h"

namespace zarn {
namespace event {

struct RaceEndServices {
    // ProgressionManager: the selected career, a career's points, an
    // event's best rating so far (none when never rated), recording a
    // rating, whether a career is complete with at least a rating, and the
    // unlock pass (which may pay career points).
    boost::function<gamedata::CareerType::CareerType()> m_GetSelectedCareer;
    boost::function<uint32_t(gamedata::CareerType::CareerType)> m_GetCareerPoints;
    boost::function<void(uint32_t, gamedata::CareerType::CareerType)> m_SetCareerPoints;
    boost::function<Rating::Rating(const qx::String&)> m_GetEventRating;
    boost::function<void(const qx::String&, Rating::Rating)> m_SetEventRating;
    boost::function<bool(gamedata::CareerType::CareerType, Rating::Rating)> m_IsCareerComplete;
    boost::function<void()> m_UpdateProgression;
    // Achievements::UpdateProgression and Achievements::Commit (which may
    // pay career points).
    boost::function<void()> m_UpdateAchievements;
    boost::function<void()> m_CommitAchievements;
    // DriverActionManager::OnRaceEnded of the race's driver actions, then
    // their bounty total.
    boost::function<int32_t()> m_EndDriverActions;
    // SaveGame::Save with SaveGame::s_FilepathBin.
    boost::function<void()> m_Save;
    // The two-player session: whether there is one, ZARNMultiplayer's
    // SendResult and SetState.
    boost::function<bool()> m_HasMultiplayerSession;
    boost::function<void(const multiplayer::HostResult&)> m_SendResult;
    boost::function<void(int)> m_SetMultiplayerState;
};

}  // namespace event
}  // namespace zarn
