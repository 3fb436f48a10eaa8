#pragma once
// What a host publishes about itself with its announcement: numbered text
// fields and numbered number fields, their counts fixed when the record is
// made. Once handed to a peer or an event a record is not changed again (a
// change is published as a new record), which is what lets copies of a peer
// share one.
//
// Reads past a count give an empty text or 0; writes past it are refused.
// One thread at a time until published; read-only after.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace multiplayer {
namespace data {

class SessionInfo {
public:
    // The string count comes first.
    SessionInfo(int stringCount, int numberCount);
    virtual ~SessionInfo();

    // 0 past the count.
    unsigned int GetNumberField(unsigned int index) const;
    // An empty text past the count.
    const qx::String& GetStringField(unsigned int index) const;
    // False, changing nothing, for an index (taken unsigned) at or past the
    // count, negative ones included.
    virtual bool SetStringField(int index, const qx::String& text);
    virtual bool SetNumberField(int index, unsigned int value);
    // A new record with copies of every field.
    virtual boost::shared_ptr<SessionInfo> Clone() const;

    size_t GetStringFieldCount() const { return m_Strings.size(); }
    size_t GetNumberFieldCount() const { return m_Numbers.size(); }

private:
    orvostl::vector<qx::String> m_Strings;
    orvostl::vector<uint32_t> m_Numbers;
};

}  // namespace data
}  // namespace multiplayer
