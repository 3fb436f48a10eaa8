#include "multiplayer/data/Status.h"

namespace multiplayer {
namespace data {

Status::~Status() {}

void Status::Initialise(uint64_t now)
{
    m_LastDataTime = now;
    m_LastAcknowledgementTime = now;
    m_Level = kGood;
}

bool Status::OnDataReceived(bool acknowledgement, uint64_t now)
{
    const int32_t before = m_Level;
    if (acknowledgement) {
        m_LastAcknowledgementTime = now;
        if (m_Level == kLost)
            m_Level = kWeak;
    } else {
        m_LastDataTime = now;
        m_Level = kGood;
    }
    return m_Level != before;
}

bool Status::OnTicked(uint64_t now, int32_t timeout)
{
    // The timeout widened with its sign: a negative one is a huge unsigned
    // bound, as the difference it is compared with.
    const uint64_t limit = static_cast<uint64_t>(static_cast<int64_t>(timeout));
    if (now - m_LastDataTime <= limit)
        return false;
    const int32_t before = m_Level;
    if (now - m_LastAcknowledgementTime <= limit) {
        if (m_Level == kGood)
            m_Level = kWeak;
    } else if (m_Level == kGood || m_Level == kWeak) {
        m_Level = kLost;
    }
    return m_Level != before;
}

}  // namespace data
}  // namespace multiplayer
