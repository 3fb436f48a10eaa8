#pragma once
// The police AI's log channel: "AI/Cop/warn" (refused values).

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace car {

extern qx::log::LogBuffer g_CopAIWarn;

}  // namespace car
}  // namespace zarn
