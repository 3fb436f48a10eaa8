#pragma once
// The engine's start-up and ordered shutdown.

#include "qx/SystemShutdown.h"

namespace qx {

class System {
public:
    // Static tables made before main and released at exit.
    static void StaticInit();
    static void StaticShutdown();
    // Debug start-up once launching has finished.
    static void Init();
    // Runs every registered shutdown item, newest first, then empties the
    // list and runs the debug shutdowns.
    static void Shutdown();
    static SystemShutdownList& GetShutdownList();

};

}  // namespace qx
