#pragma once
// A headless run of the engine's application frame with one layer of the
// test's on its stack: the layer's updates run on the game thread, its
// frames (with the views laid over them) are kept as the player sees them,
// and what the run wrote to the log is kept as well.
//
//     support::HeadlessLayerRun run;
//     run.Run(layer, "frames 10\nat 6 done\n");
//     ASSERT_EQ(run.result, 0) << run.log;
//
// Header only: it is used by tests that link the Linux layer.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/FrameSink.h"
#include "platform/linux/qx/HeadlessHost.h"
#include "qx/IApplication.h"
#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "qx/M3GApplication.h"
#include "support/Captured.h"

namespace support {

class LayerApplication : public qx::M3GApplication {
public:
    explicit LayerApplication(const boost::shared_ptr<qx::Layer>& layer) : m_Layer(layer) {}
    void OnCreate() override
    {
        qx::M3GApplication::OnCreate();
        GetLayerStack()->Push(m_Layer);
    }

private:
    boost::shared_ptr<qx::Layer> m_Layer;
};

struct HeadlessLayerRun {
    // The screen in points, upright (the tablet's unless changed).
    float screenWidthPoints = 768.0f;
    float screenHeightPoints = 1024.0f;

    qx::MemoryFrameSink sink;
    int result = -1;
    std::string log;

    void Run(const boost::shared_ptr<qx::Layer>& layer, const std::string& script)
    {
        qx::HeadlessHost::Options options;
        options.screenWidthPoints = screenWidthPoints;
        options.screenHeightPoints = screenHeightPoints;
        ASSERT_TRUE(options.script.Parse(script));
        options.sinks.push_back(&sink);
        std::unique_ptr<LayerApplication> app;
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app)
                app.reset(new LayerApplication(layer));
            return app.get();
        };
        options.services.systemShutdown = [&] { app.reset(); };
        qx::HeadlessHost host(options);
        log = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
        EXPECT_FALSE(app) << "the application outlived termination";
    }
};

}  // namespace support
