#pragma once

namespace zarn {
namespace track {
namespace TrackCarDirection {

// Which way an actor faces along the spline it is on.
enum CarDirection { Forwards = 1, Backwards = 2 };

}  // namespace TrackCarDirection
}  // namespace track
}  // namespace zarn
