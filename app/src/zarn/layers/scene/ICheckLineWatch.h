#pragma once
// What the race scene runs of the race's check-line watch once a frame,
// after the effects: event::CheckLineManager implements it (it posts each
// driver's crossing of the track's check lines), so that the scene steps it
// without naming the race rules' classes.
//
// Game thread only, from the scene's Update.

#include "qx/Timestep.h"

namespace zarn {
namespace layers {

class ICheckLineWatch {
public:
    virtual ~ICheckLineWatch() = default;

    virtual void OnUpdate(const qx::Timestep& step) = 0;
};

}  // namespace layers
}  // namespace zarn
