#pragma once
// One newly unlocked item waiting for a screen to announce it.

#include "qx/QXString.h"
#include "zarn/gamedata/ProgressionType.h"

namespace zarn {
namespace gamedata {

class UnlockInfo {
public:
    UnlockInfo(const qx::String& id, ProgressionType::ProgressionType type) : m_ID(id), m_Type(type) {}
    virtual ~UnlockInfo() {}

    const qx::String& GetID() const { return m_ID; }
    ProgressionType::ProgressionType GetProgressionType() const { return m_Type; }

private:
    qx::String m_ID;
    ProgressionType::ProgressionType m_Type;
};

}  // namespace gamedata
}  // namespace zarn
