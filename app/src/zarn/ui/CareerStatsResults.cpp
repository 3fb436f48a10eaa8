// The career results screens 44 and 45 of CareerStatsLayoutLayer.

#include "zarn/ui/CareerStatsLayoutLayer.h"

namespace zarn {
namespace ui {

// Does nothing when called, like the six members after it: no state changes and no event is used.
// Parameters stay unnamed where the body has no use for them.
void CareerStatsLayoutLayer::InternalTransitionInResults() {}

void CareerStatsLayoutLayer::InternalUpdateResults(float) {}

void CareerStatsLayoutLayer::InternalBindResultsButtons(int) {}

void CareerStatsLayoutLayer::InternalResultsReturnFromDialog() {}

void CareerStatsLayoutLayer::InternalResultsFinishedTransitionIn() {}

void CareerStatsLayoutLayer::InternalResultsRemoved() {}

void CareerStatsLayoutLayer::InternalResultsPointerRelease(const qx::Event&) {}

}  // namespace ui
}  // namespace zarn
