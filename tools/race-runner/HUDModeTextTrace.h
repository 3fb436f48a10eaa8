#pragma once
// What a race mode's own HUD shows of its own in the race's trace: a "hud"
// entry whenever one of its texts changes, by the name of the piece that
// shows it, e.g.
//
//     {"frame":130,"hud":"text","name":"position","text":"4/4"}
//     {"frame":812,"hud":"text","name":"bonus","text":"+15"}
//
// Every piece starts empty; a piece the HUD leaves out for a while (the
// eliminator's lap while its panel shows the position) is written again
// only when it comes back changed, and one the HUD gives as empty (the
// time attack's bonus once its time is over) is written empty. Game
// thread, once a frame after the HUD's update.

#include <string>
#include <utility>
#include <vector>

#include "JsonWriter.h"
#include "qx/QXString.h"

namespace zarn {
namespace layers {
class HUDLayer;
}  // namespace layers
}  // namespace zarn

namespace racerunner {

class HUDModeTextTrace {
public:
    void Write(JsonWriter& trace, int frame, const zarn::layers::HUDLayer& hud);

private:
    // Each piece's text last written.
    std::vector<std::pair<std::string, qx::String>> m_Shown;
};

}  // namespace racerunner
