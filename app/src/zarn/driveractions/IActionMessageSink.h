#pragma once
// Where the driver action manager shows the message of a paying action: the
// HUD of the current race layer. Game thread only.

#include "qx/QXString.h"

namespace zarn {
namespace driveractions {

class IActionMessageSink {
public:
    virtual ~IActionMessageSink() = default;
    // textID is a string-table key, points what to show beside it.
    virtual void PostProfileActionMessage(const qx::String& textID, int points) = 0;
};

}  // namespace driveractions
}  // namespace zarn
