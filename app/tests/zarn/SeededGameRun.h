// A headless run of the game as the program's own run makes it: every
// race's draws from the run's seed (also those the loader makes on its
// thread, whenever on the virtual clock that is), and the draws the process
// keeps from run to run started as a fresh program's; the AI's draws are
// each application's own.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/qx/HeadlessHost.h"
#include "qx/GlyphBuffer.h"
#include "qx/SpriteGraphics.h"
#include "support/Captured.h"
#include "zarn/Application.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/event/simulation/RaceSeedSource.h"

namespace zarntest {

// Runs the host on the options with the game `make` gives when the host
// first asks for it; the host's status, and what the run logged in `log`.
inline int RunSeededGame(qx::HeadlessHost::Options options, const std::function<qx::app::Application*()>& make,
                         std::string& log)
{
    const uint32_t seed = static_cast<uint32_t>(options.engineSeed);
    zarn::event::RepeatableRaceSeedSource seeds(seed);
    std::unique_ptr<qx::app::Application> app;
    options.services.getApplication = [&]() -> qx::IApplication* {
        if (!app) {
            app.reset(make());
            app->SetRaceSeedSource(&seeds);
        }
        return app.get();
    };
    options.services.systemShutdown = [&] { app.reset(); };
    options.loadEvent = [&](const std::string& name) { return app && app->ChooseEvent(name); };
    qx::app::Application::GetRandomFast()->Seed(seed);
    Orvo::StdC::RandomLinearCongruential::ResetClockSeeds();
    qx::HeadlessHost host(options);
    int result = -1;
    log = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
    qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
    return result;
}

}  // namespace zarntest
