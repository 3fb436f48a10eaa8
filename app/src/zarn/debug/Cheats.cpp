#include "zarn/debug/Cheats.h"

namespace zarn {
namespace debug {

Cheats* Cheats::GetInstance()
{
    static Cheats instance;
    return &instance;
}

}  // namespace debug
}  // namespace zarn
