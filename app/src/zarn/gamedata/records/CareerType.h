#pragma once
// The two careers. Used as one career (1 cop, 2 racer) and as a set (bit 1
// the cop career, bit 2 the racer career; lists built for both put the cop
// items first). Operations on one career differ in which value they test
// for, as each operation documents: some take 1 as cop and anything else as
// racer, others 2 as racer and anything else as cop.

namespace zarn {
namespace gamedata {
namespace CareerType {

enum CareerType : int {
    Cop = 1,
    Racer = 2,
    Both = 3,
};

}  // namespace CareerType
}  // namespace gamedata
}  // namespace zarn
