#pragma once
// The medal of a race result; a lower number is a better result. 32-bit,
// as results and saves carry it; a value past none is no rating.

#include <cstdint>

namespace zarn {
namespace event {
namespace Rating {

enum Rating : int32_t {
    Gold = 0,
    Silver = 1,
    Bronze = 2,
    None = 3,
};

}  // namespace Rating
}  // namespace event
}  // namespace zarn
