#pragma once
// One story of the recommendations feed: the service's texts about an
// event and that event's wall as the story carries it.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "general/http/duelnet/TimeboardDetails.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

struct StoryDetails {
    StoryDetails(const qx::String& headline, const qx::String& reason, const qx::String& compare,
                 const qx::String& eventName, const qx::String& eventType, int32_t position, int32_t eventID,
                 bool isCop, const boost::shared_ptr<TimeboardDetails>& timeboard)
        : m_Headline(headline),
          m_Reason(reason),
          m_Compare(compare),
          m_EventName(eventName),
          m_EventType(eventType),
          m_Position(position),
          m_EventID(eventID),
          m_IsCop(isCop),
          m_Timeboard(timeboard)
    {
    }

    qx::String m_Headline;
    qx::String m_Reason;
    qx::String m_Compare;
    qx::String m_EventName;
    qx::String m_EventType;
    int32_t m_Position;
    // A DuelnetEventID value (-1 when the answer gave none).
    int32_t m_EventID;
    bool m_IsCop;
    // Never null.
    boost::shared_ptr<TimeboardDetails> m_Timeboard;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general
