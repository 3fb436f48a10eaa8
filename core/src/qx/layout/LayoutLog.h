#pragma once
// The channel of screen layouts and their entities: values refused where a
// screen hands them in (a NaN size or angle, a vertex that is not there, a
// layout that contains itself). Loading writes nothing here.

#include "qx/log/LogBuffer.h"

namespace qx {
namespace layout {

// "layout", passing to the engine's trace channel; off until its switch
// under "Core/Logs/" turns it on.
extern log::LogBuffer traceLayout;

}  // namespace layout
}  // namespace qx
