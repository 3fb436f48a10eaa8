/*
 * Holds a fixed number of text and number fields, sized once by the constructor and addressed by
 * index. An index out of range is harmless: getters answer with an empty text or 0, setters change
 * nothing and return false.
 */
#include "multiplayer/data/SessionInfo.h"

#include <boost/make_shared.hpp>

namespace multiplayer {
namespace data {

namespace {

const qx::String& EmptyText()
{
    // Never deleted, so a reference handed out by GetStringField stays valid even while static
    // objects are destroyed at exit.
    static const qx::String* empty = new qx::String;
    return *empty;
}

}  // namespace

// A negative count gives no fields; cast directly, it would become an enormous size.
SessionInfo::SessionInfo(int stringCount, int numberCount)
    : m_Strings(stringCount > 0 ? static_cast<size_t>(stringCount) : 0),
      m_Numbers(numberCount > 0 ? static_cast<size_t>(numberCount) : 0, 0u)
{
}

SessionInfo::~SessionInfo() {}

unsigned int SessionInfo::GetNumberField(unsigned int index) const
{
    return index < m_Numbers.size() ? m_Numbers[index] : 0u;
}

const qx::String& SessionInfo::GetStringField(unsigned int index) const
{
    return index < m_Strings.size() ? m_Strings[index] : EmptyText();
}

bool SessionInfo::SetStringField(int index, const qx::String& text)
{
    // A negative index turns into a huge unsigned one (-1 becomes 4294967295), so the single
    // comparison rejects both ends.
    const unsigned int at = static_cast<unsigned int>(index);
    if (at >= m_Strings.size())
        return false;
    m_Strings[at] = text;
    return true;
}

bool SessionInfo::SetNumberField(int index, unsigned int value)
{
    const unsigned int at = static_cast<unsigned int>(index);
    if (at >= m_Numbers.size())
        return false;
    m_Numbers[at] = value;
    return true;
}

boost::shared_ptr<SessionInfo> SessionInfo::Clone() const
{
    return boost::make_shared<SessionInfo>(*this);
}

}  // namespace data
}  // namespace multiplayer
