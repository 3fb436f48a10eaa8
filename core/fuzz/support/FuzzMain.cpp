// libFuzzer's start-up hook, linked only into the QX_FUZZ build's targets.
// With QX_FUZZ_SEED_DIR set the target writes its seeds there and exits:
// scripts/fuzz.sh calls it so before the run, to fill the corpus folder.

#include <cstdio>
#include <cstdlib>

#include "fuzz/support/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    const char* folder = std::getenv("QX_FUZZ_SEED_DIR");
    if (folder && folder[0]) {
        bool written = !qx::fuzz::Targets().empty();
        for (const qx::fuzz::Target& target : qx::fuzz::Targets())
            written = qx::fuzz::WriteSeeds(target, folder) && written;
        std::exit(written ? 0 : 1);
    }
    qx::fuzz::MuteLogs();
    // QX_FUZZ_CPU_SECONDS: the CPU time one input may take (scripts/fuzz.sh).
    if (const char* limit = std::getenv("QX_FUZZ_CPU_SECONDS")) {
        const long seconds = std::strtol(limit, nullptr, 10);
        if (seconds > 0 && seconds <= 3600)
            qx::fuzz::SetInputCpuLimit(static_cast<unsigned>(seconds));
    }
    return 0;
}
