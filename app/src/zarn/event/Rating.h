#pragma once
// The medal of a race result; a lower number is a better result.

namespace zarn {
namespace event {
namespace Rating {

enum Rating {
    Gold = 0,
    Silver = 1,
    Bronze = 2,
    None = 3,
};

}  // namespace Rating
}  // namespace event
}  // namespace zarn
