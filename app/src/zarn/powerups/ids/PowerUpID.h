#pragma once
// The gadgets by number, as the HUD's buttons, the gadget manager and the
// driving input layer name them.

namespace zarn {
namespace powerups {

enum PowerUpID : int {
    Overdrive = 0,
    OilSlick = 1,
    Jammer = 2,
    Nitro = 3,
    Roadblock = 4,
    SpikeStrip = 5,
    EMP = 6,
};

}  // namespace powerups
}  // namespace zarn
