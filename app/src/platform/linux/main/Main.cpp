// The program on Linux. For now it runs the engine's start-up and ordered
// shutdown; the game grows into it.

#include <cstdio>
#include <cstring>

#include "qx/System.h"
#include "qx/log/LogBuffer.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: %s\n  Starts the engine, then shuts it down in order.\n", argv[0]);
            return 0;
        }
        std::fprintf(stderr, "%s: unknown argument '%s'\n", argv[0], argv[i]);
        return 2;
    }

    qx::System::Init();
    QX_LOG(qx::log::info) << "engine started\n";

    QX_LOG(qx::log::info) << "engine shutting down\n";
    qx::System::Shutdown();
    return 0;
}
