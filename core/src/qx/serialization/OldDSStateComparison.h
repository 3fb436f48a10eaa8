#pragma once
// The order in which the engine's Flush fills pending records: highest
// priority first.

#include "qx/serialization/OldDeserializerState.h"

namespace qx {
namespace serialization_old {

struct DSStateComparison {
    bool operator()(const DeserializerState* a, const DeserializerState* b) const
    {
        return a->GetPriority() > b->GetPriority();
    }
};

}  // namespace serialization_old
}  // namespace qx
