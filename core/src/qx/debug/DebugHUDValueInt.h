#pragma once
// A heads-up-display item that would show one whole number.

#include "qx/debug/DebugHUDItem.h"

namespace qx {
namespace debug {

class DebugHUDValueInt : public DebugHUDItem {
};

}  // namespace debug
}  // namespace qx
