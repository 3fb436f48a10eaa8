#pragma once
// A text setting of the web services (an address, the language code) that
// the game thread may set while query threads read it: every read is a copy
// taken under the lock, which a query keeps from its construction on.

#include "qx/QXString.h"
#include "qx/ThreadLock.h"

namespace general {
namespace http {

class SharedSetting {
public:
    explicit SharedSetting(const qx::String& value = qx::String()) : m_Value(value) {}
    SharedSetting(const SharedSetting&) = delete;
    SharedSetting& operator=(const SharedSetting&) = delete;

    qx::String Get() const
    {
        qx::ThreadLockGuard guard(m_Lock);
        return m_Value;
    }
    void Set(const qx::String& value)
    {
        qx::ThreadLockGuard guard(m_Lock);
        m_Value = value;
    }

private:
    mutable qx::ThreadLock m_Lock;
    qx::String m_Value;
};

}  // namespace http
}  // namespace general
