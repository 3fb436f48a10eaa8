#pragma once
// Switches every log channel of one name on for a test, as its debug-menu
// switch would, and back off when the object goes:
//     qx::testsupport::LogChannelSwitch on(L"renderer/trace");

#include "qx/QXString.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace testsupport {

class LogChannelSwitch {
public:
    explicit LogChannelSwitch(const String& name) : m_Name(name) { Set(true); }
    ~LogChannelSwitch() { Set(false); }

    LogChannelSwitch(const LogChannelSwitch&) = delete;
    LogChannelSwitch& operator=(const LogChannelSwitch&) = delete;

private:
    void Set(bool enabled) const
    {
        const String& name = m_Name;
        log::LogBuffer::ForEachChannel([&name, enabled](log::LogBuffer& channel) {
            if (channel.GetName() == name)
                channel.SetEnabled(enabled);
        });
    }

    String m_Name;
};

}  // namespace testsupport
}  // namespace qx
