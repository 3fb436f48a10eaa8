#pragma once
// The web toolkit's log channel (strings, requests) and the web queries'.

#include "qx/log/LogBuffer.h"

namespace midp {

// "Web/warn", on: refused toolkit input and failed requests. Never carries
// a URL, a query string, a header value or a body: those may hold
// credentials and session keys.
extern qx::log::LogBuffer g_WebWarn;

}  // namespace midp
