#pragma once
// The four kinds of progression, also used as a bit set (a mask of kinds).

namespace zarn {
namespace gamedata {
namespace ProgressionType {

enum ProgressionType {
    Events = 1,
    Tiers = 2,
    Ranks = 4,
    Cars = 8,
};

}  // namespace ProgressionType
}  // namespace gamedata
}  // namespace zarn
