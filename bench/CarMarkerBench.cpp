// The race HUD's car markers for seven opponents, one frame's update and
// draw: cars ahead at several distances (one beyond reach), beside and
// behind the camera, each with its race position, drawn by the sprite
// renderer into a headless OpenGL ES 1.1 context and flushed, as the HUD's
// draw is. BM_CarMarkers reports the CPU time of the frame;
// BM_CarMarkersDrawCalls counts its GL draw calls.

#include <benchmark/benchmark.h>

#if __has_include("support/GLRendererTarget.h")

#include <memory>
#include <vector>

#include <boost/make_shared.hpp>

#include "DrawCallCounter.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"
#include "support/TexturePackBuilder.h"
#include "zarn/carmarkers/CarMarker.h"

namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;
using zarn::carmarkers::CarMarker;

// Each benchmark builds its own set of seven cars and markers before its loop, then hands one
// frame of them to the sprite layer helper on every iteration. The markers get their camera from a
// callback that fills in the same values each time, and the cars stay where they were placed, so
// every iteration has the same input. One benchmark leaves the frame bare for timing, while the
// other installs a call counter around it. Without a GL context both report an error and stop
// before building anything.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

Matrix4 Lens()
{
    const float n = 0.1f, f = 1000.0f, focal = 2.4142135f;
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    return Matrix4(Vector4(focal / aspect, 0.0f, 0.0f, 0.0f), Vector4(0.0f, focal, 0.0f, 0.0f),
                   Vector4(0.0f, 0.0f, (f + n) / (n - f), -1.0f), Vector4(0.0f, 0.0f, 2.0f * f * n / (n - f), 0.0f));
}

struct Markers {
    Markers()
    {
        support::TexturePackBuilder builder;
        builder.Solid("hud/hud_car_marker_behind.tif", 28, 24, 0xFFFFFFFFu);
        for (const char* n : {"1", "2", "3", "4"})
            builder.Solid(std::string("hud/hud_car_marker_number") + n + ".tif", 28, 24, 0xFFFFFFFFu);
        pack = builder.Build();
        const Vector3 places[] = {{0, 0, -12}, {3, 0, -40}, {-4, 0, -90}, {2, 0, -170},
                                  {-6, 0, -25}, {1, 0, 15},  {-30, 0, 60}};
        int rank = 0;
        for (const Vector3& place : places) {
            const auto car = boost::make_shared<cs::Actor>(L"car");
            car->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
            car->GetTransformComponent()->SetLocalPosition(place);
            cars.push_back(car);
            markers.emplace_back(new CarMarker(
                [](CarMarker::Frame& frame) {
                    frame.inRace = true;
                    frame.hasCamera = true;
                    frame.viewProjection = Lens();
                    frame.width = kWidth;
                    frame.height = kHeight;
                    return true;
                },
                CarMarker::kBehindImage, CarMarker::kBehindImage,
                CarMarker::TransformPtr(car->GetTransformComponent(), car), pack));
            // The remainder keeps the index within four values, as many as the number images built
            // above: the seven cars get 0, 1, 2, 3, 0, 1, 2.
            markers.back()->SetRankingIndex(rank++ % 4);
        }
    }
    void Frame(qx::SpriteGraphics& graphics)
    {
        for (const auto& marker : markers)
            marker->OnUpdate(qx::Timestep(33));
        for (const auto& marker : markers)
            marker->OnDraw(graphics);
        // Flushing here keeps the draw calls of batched sprites inside the measured frame, and
        // before the caller reads its counter.
        graphics.Flush();
    }

    // Members are destroyed in reverse order, so the markers go before the actors and the pack
    // they were built from.
    boost::shared_ptr<qx::TexturePack> pack;
    std::vector<boost::shared_ptr<cs::Actor>> cars;
    std::vector<std::unique_ptr<CarMarker>> markers;
};

void BM_CarMarkers(benchmark::State& state)
{
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(kWidth, kHeight);
    if (!target) {
        state.SkipWithError("no headless GL context");
        return;
    }
    Markers markers;
    for (auto _ : state)
        support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) { markers.Frame(graphics); });
}
BENCHMARK(BM_CarMarkers)->Unit(benchmark::kMicrosecond);

void BM_CarMarkersDrawCalls(benchmark::State& state)
{
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(kWidth, kHeight);
    if (!target) {
        state.SkipWithError("no headless GL context");
        return;
    }
    Markers markers;
    int64_t draws = 0;
    for (auto _ : state) {
        support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) {
            // Lives only inside the callback, so GL calls the helper makes before or after it are
            // not counted.
            benchcontent::DrawCallCounter counter;
            markers.Frame(graphics);
            draws += counter.GetCount();
        });
    }
    // The total is divided by the iterations: 30 draws over 10 frames would report 3.
    state.counters["gl_draw_calls"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CarMarkersDrawCalls)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif
