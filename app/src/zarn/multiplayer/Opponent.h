#pragma once
// One player of a two-player session as the race knows it: the session
// peer whose packets describe that player's car, the name, the chosen car
// and colour, the side chosen in the lobby, the bounties (career points) of
// both careers with the rank names they reach, and the tally of this
// session's results.
//
// A record made from a peer takes the peer's display name; the local
// player's record takes this device's career points, another's the points
// its host published in its session info (number fields 0 and 1, police
// then racer, and no string field). The career facts (rank names, this
// device's points) come from what the application installs; without it
// every rank name is empty and the points are 0.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"

namespace multiplayer {
class IConnectionManager;
class Peer;
namespace data {
class SessionInfo;
}  // namespace data
}  // namespace multiplayer

namespace zarn {
namespace car {
class CarDescriptionComponent;
}  // namespace car
namespace multiplayer {

struct Opponent {
    // Career types of the rank rules and the career points.
    static constexpr int32_t kCopCareer = 1;
    static constexpr int32_t kRacerCareer = 2;
    static const wchar_t* const kUnknownName;  // "Unknown"

    struct CareerFacts {
        // The string-table key of the rank the points reach in the career.
        boost::function<qx::String(int32_t career, int32_t points)> rankName;
        // This device's career points in the career.
        boost::function<int32_t(int32_t career)> careerPoints;
    };
    // Process-wide; the application installs them at start-up. Game thread.
    static void SetCareerFacts(const CareerFacts& facts);
    static const CareerFacts& GetCareerFacts();

    // Named "Unknown", white, racer side, no car, both rank names for 0
    // points.
    Opponent();
    // From the peer (may be empty): its display name; the local peer of
    // the session (the process's connection manager when empty) takes this
    // device's bounties, any other the ones of its session info.
    explicit Opponent(const boost::shared_ptr<::multiplayer::Peer>& sessionPeer,
                      const boost::shared_ptr<::multiplayer::IConnectionManager>& connection =
                          boost::shared_ptr<::multiplayer::IConnectionManager>());
    // The same with the session's local peer given.
    Opponent(const boost::shared_ptr<::multiplayer::Peer>& sessionPeer,
             const boost::shared_ptr<::multiplayer::Peer>& localPeer);
    virtual ~Opponent() = default;
    Opponent(const Opponent&) = default;
    Opponent& operator=(const Opponent&) = default;

    // A car is chosen and its side is the record's.
    bool IsValid() const;
    void SetCopBounty(int32_t bounty);
    void SetRacerBounty(int32_t bounty);
    // This device's career points as the bounties.
    void LoadRankData();
    // The peer's session info's two number fields as the bounties; any
    // other session info, or none, changes nothing.
    void ReadSessionInfo();
    // What a host publishes: no string field, this device's police and
    // racer career points as number fields 0 and 1.
    static boost::shared_ptr<::multiplayer::data::SessionInfo> CreateSessionInfo();

    // The connection manager's record of the player's device.
    boost::shared_ptr<::multiplayer::Peer> peer;
    qx::String m_Name;
    qx::componentsold::component_ptr<car::CarDescriptionComponent> m_CarDescription;
    qx::Color m_CarColour;
    bool m_IsCop = false;
    // Career points of the two careers.
    int32_t m_CopBounty = 0;
    int32_t m_RacerBounty = 0;
    // The string ids of the player's rank names in the two careers.
    qx::String m_CopRank;
    qx::String m_RacerRank;
    // Results of type 0 (won) and 1 (lost) in this session, and the latest
    // result of any type (3 until the first).
    int32_t m_Wins = 0;
    int32_t m_Losses = 0;
    int32_t m_LastResult = kNoResult;

    static constexpr int32_t kWon = 0;
    static constexpr int32_t kLost = 1;
    static constexpr int32_t kNoResult = 3;

    // Another type than won or lost is kept as the latest but counts in
    // neither tally.
    void AddResult(int32_t type)
    {
        m_LastResult = type;
        if (type == kWon)
            ++m_Wins;
        else if (type == kLost)
            ++m_Losses;
    }
};

}  // namespace multiplayer
}  // namespace zarn
