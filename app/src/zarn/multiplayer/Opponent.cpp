/*
 * Builds and updates the record of one player, keeping each career's points and rank name in step.
 * The facts come from one process-wide pair of callbacks, which may be empty. The local player's
 * points are asked from them directly; the same points are packed by CreateSessionInfo for the
 * other device, where ReadSessionInfo unpacks them. Both routes end in the bounty setters, which
 * look the rank name up again.
 */
#include "zarn/multiplayer/Opponent.h"

#include <boost/make_shared.hpp>

#include "multiplayer/Peer.h"
#include "multiplayer/data/SessionInfo.h"
#include "zarn/car/description/CarDescriptionComponent.h"

namespace zarn {
namespace multiplayer {

const wchar_t* const Opponent::kUnknownName = L"Unknown";

namespace {

// A function-local static is built on first use, so a record made during static initialisation
// still finds it.
Opponent::CareerFacts& Facts()
{
    static Opponent::CareerFacts facts;
    return facts;
}

qx::String RankName(int32_t career, int32_t points)
{
    const Opponent::CareerFacts& facts = Facts();
    // Calling an empty boost::function throws, hence the test.
    return facts.rankName ? facts.rankName(career, points) : qx::String();
}

int32_t CareerPoints(int32_t career)
{
    const Opponent::CareerFacts& facts = Facts();
    return facts.careerPoints ? facts.careerPoints(career) : 0;
}

}  // namespace

void Opponent::SetCareerFacts(const CareerFacts& facts)
{
    // Records that already exist keep the rank names they looked up earlier, until a bounty is set
    // again.
    Facts() = facts;
}

const Opponent::CareerFacts& Opponent::GetCareerFacts()
{
    return Facts();
}

Opponent::Opponent()
    : m_Name(kUnknownName),
      m_CarColour(qx::Color::WHITE),
      m_CopRank(RankName(kCopCareer, 0)),
      m_RacerRank(RankName(kRacerCareer, 0))
{
}

// The delegated constructor runs first, so an empty peer leaves a complete default record. Local
// or remote is decided by pointer identity with localPeer.
Opponent::Opponent(const boost::shared_ptr<::multiplayer::Peer>& sessionPeer,
                   const boost::shared_ptr<::multiplayer::Peer>& localPeer)
    : Opponent()
{
    peer = sessionPeer;
    if (!peer)
        return;
    m_Name = peer->GetDisplayName().GetText();
    if (peer == localPeer)
        LoadRankData();
    else
        ReadSessionInfo();
}

bool Opponent::IsValid() const
{
    // The side can change after the car was chosen; a police car on a racer's record is then not
    // valid.
    return m_CarDescription && m_CarDescription->m_IsCop == m_IsCop;
}

void Opponent::SetCopBounty(int32_t bounty)
{
    m_CopBounty = bounty;
    m_CopRank = RankName(kCopCareer, bounty);
}

void Opponent::SetRacerBounty(int32_t bounty)
{
    m_RacerBounty = bounty;
    m_RacerRank = RankName(kRacerCareer, bounty);
}

void Opponent::LoadRankData()
{
    SetCopBounty(CareerPoints(kCopCareer));
    SetRacerBounty(CareerPoints(kRacerCareer));
}

void Opponent::ReadSessionInfo()
{
    if (!peer)
        return;
    const boost::shared_ptr<::multiplayer::data::SessionInfo>& info = peer->GetSessionInfo();
    // Exactly two fields are required before either is read, so the bounties change together or
    // not at all.
    if (!info || info->GetNumberFieldCount() != 2)
        return;
    // The fields travel unsigned; the points are signed as the rank rules
    // take them.
    SetCopBounty(static_cast<int32_t>(info->GetNumberField(0)));
    SetRacerBounty(static_cast<int32_t>(info->GetNumberField(1)));
}

boost::shared_ptr<::multiplayer::data::SessionInfo> Opponent::CreateSessionInfo()
{
    const boost::shared_ptr<::multiplayer::data::SessionInfo> info =
        boost::make_shared<::multiplayer::data::SessionInfo>(0, 2);
    // The field order must match ReadSessionInfo: police 0, racer 1.
    info->SetNumberField(0, static_cast<unsigned int>(CareerPoints(kCopCareer)));
    info->SetNumberField(1, static_cast<unsigned int>(CareerPoints(kRacerCareer)));
    return info;
}

}  // namespace multiplayer
}  // namespace zarn
