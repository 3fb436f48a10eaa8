#include "zarn/multiplayer/Settings.h"

namespace zarn {
namespace multiplayer {

Settings& Settings::GetInstance()
{
    // Plain data: nothing to tear down in order at exit.
    static Settings settings;
    return settings;
}

}  // namespace multiplayer
}  // namespace zarn
