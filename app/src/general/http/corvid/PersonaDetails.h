#pragma once
// A persona of the account service: the name friends see and its number
// (the "corvidid" of friend lists, searches and requests).

#include <cstdint>

#include "qx/QXString.h"

namespace general {
namespace http {
namespace corvid {

struct PersonaDetails {
    PersonaDetails(const qx::String& displayName, int64_t personaID)
        : m_DisplayName(displayName), m_PersonaID(personaID)
    {
    }

    qx::String m_DisplayName;
    int64_t m_PersonaID;
};

}  // namespace corvid
}  // namespace http
}  // namespace general
