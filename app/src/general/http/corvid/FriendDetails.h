#pragma once
// One entry of the friend list or of the incoming friend requests. The
// bounties and rank texts are the friends screens' to fill from the
// comparison service's friend data.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "general/http/corvid/PersonaDetails.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace corvid {

enum FriendState : int32_t {
    FRIEND_STATE_REQUEST = 1,  // an incoming request not yet answered
    FRIEND_STATE_FRIEND = 2,   // on the friend list
};

struct FriendDetails {
    // The persona is shared, not copied.
    FriendDetails(const boost::shared_ptr<PersonaDetails>& personaDetails, FriendState friendState)
        : m_PersonaDetails(personaDetails), m_FriendState(friendState)
    {
    }

    boost::shared_ptr<PersonaDetails> m_PersonaDetails;
    FriendState m_FriendState;
    int32_t m_CopBounty = 0;
    int32_t m_RacerBounty = 0;
    qx::String m_CopRankName;
    qx::String m_RacerRankName;
};

}  // namespace corvid
}  // namespace http
}  // namespace general
