#pragma once
// A start or finish line made by race code at run time: its kind and where
// it lies. Nothing here interprets the kind.

#include "qx/componentsold/ComponentPtr.h"

namespace zarn {
namespace track {

class TrackFixedPositionComponent;

class CrossableLine {
public:
    enum LineType { Default = 0 };

    CrossableLine(const qx::componentsold::component_ptr<TrackFixedPositionComponent>& at, LineType type);

    LineType lineType;
    qx::componentsold::component_ptr<TrackFixedPositionComponent> position;
};

}  // namespace track
}  // namespace zarn
