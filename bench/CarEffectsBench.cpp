// One frame of the car effect components of 8 airborne box cars: each car's
// shadow (the in-air rectangle search with the default tuning), its two
// brake lights with the tail lights on, its hemisphere map over one body
// mesh and the smoke at its four wheels (the rate and colour work; the
// particle systems' own stepping is the particle benchmark's). The cars
// turn a little every frame so that each search finds a new angle.
// Counters: the time per car and the heap allocations made per frame after
// the first frames (the goal is none; -1 in a sanitised build).

#include <benchmark/benchmark.h>

// The shadow model is built by the tests' model-file builder, in an
// in-memory file system of the test support library.
#if __has_include("support/MemoryFileSystem.h")

#include <cmath>
#include <vector>

#include <boost/make_shared.hpp>

#include "AllocationCount.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "support/MemoryFileSystem.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/CarEffectsRig.h"
#include "zarn/car/CarRig.h"
#include "zarn/car/effects/BrakelightComponent.h"
#include "zarn/car/effects/HemisphereMapComponent.h"
#include "zarn/car/effects/LightsComponent.h"
#include "zarn/car/effects/ShadowComponent.h"
#include "zarn/car/effects/WheelEffectsComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"

// The tests' model-file builder, for the shadow model.
#include "general/models/ModelFileBuilder.cpp"

namespace {

namespace cs = qx::componentsold;
using midp::ReferenceCountedPointer;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

constexpr int kCars = 8;
constexpr int kWarmUpFrames = 30;

// A body mesh of 64 vertices with byte normals and two submeshes.
ReferenceCountedPointer<m3g::Mesh> BodyMesh()
{
    ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    std::vector<float> xyz(3 * 64, 0.0f);
    std::vector<signed char> normals(3 * 64, 0);
    for (int i = 0; i < 64; ++i) {
        xyz[3 * i] = static_cast<float>(i % 8);
        xyz[3 * i + 2] = static_cast<float>(i / 8);
        normals[3 * i + 1] = 127;
    }
    m3g::VertexArray* positions = new m3g::VertexArray(64, 3, m3g::VertexArray::kFloat);
    positions->Set(0, 64, xyz.data());
    vertices->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    m3g::VertexArray* normalArray = new m3g::VertexArray(64, 3, m3g::VertexArray::kByte);
    normalArray->Set(0, 64, normals.data());
    vertices->SetNormals(normalArray);
    ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(2, 0));
    mesh->SetVertexBuffer(vertices.get());
    for (int s = 0; s < 2; ++s) {
        mesh->SetIndexBuffer(s, new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 10, 0));
        mesh->SetAppearance(s, new m3g::Appearance());
    }
    return mesh;
}

void BM_CarEffectsFrame(benchmark::State& state)
{
    const boost::shared_ptr<qx::testsupport::MemoryFileSystem> files =
        boost::make_shared<qx::testsupport::MemoryFileSystem>();
    qx::VFS::GetVFS()->Clear();
    qx::VFS::GetVFS()->Mount(files, L"/", L"/", qx::VFS::ReadOnly);
    files->AddFile(zarn::car::ShadowComponent::kShadowModelPath, cartest::ShadowModelFile());
    qx::m3g::ObjectCache cache;
    m3g::Loader::SetDefaultObjectCache(&cache);
    zarn::car::ShadowComponent::SetTrackSource(
        [] { return zarn::car::ShadowComponent::TrackPtr(); });

    {
        // No ground: every car is airborne after its first step.
        cartest::CarRig rig(cartest::BoxCarOptions(), false, L"t_road_asphalt", kCars);
        rig.Step();
        const boost::shared_ptr<zarn::cameras::CameraControllerManager> cameras =
            boost::make_shared<zarn::cameras::CameraControllerManager>();
        std::vector<zarn::car::ShadowComponent*> shadows;
        std::vector<zarn::car::BrakelightComponent*> brakelights;
        std::vector<zarn::car::HemisphereMapComponent*> maps;
        std::vector<zarn::car::WheelEffectsComponent*> smoke;
        for (const cartest::ActorPtr& car : rig.CarActors()) {
            cartest::ActorPtr shadowActor = boost::make_shared<cs::Actor>(L"shadow");
            const cs::component_ptr<zarn::car::ShadowComponent> shadow =
                cartest::Add<zarn::car::ShadowComponent>(shadowActor);
            shadow->SetBounds(Vector3(-0.9f, -0.5f, -2.2f), Vector3(0.9f, 0.5f, 2.2f));
            car->AddChild(shadowActor);
            car->AddChild(cartest::BrakelightActor(L"brakelight_l", Vector3(-0.6f, 0.1f, 2.2f)));
            car->AddChild(cartest::BrakelightActor(L"brakelight_r", Vector3(0.6f, 0.1f, 2.2f)));
            const cs::component_ptr<zarn::car::LightsComponent> lights = cartest::Add<zarn::car::LightsComponent>(car);
            lights->OnActorAddedToScene(car->GetScene());
            lights->EnableLights(true);
            const cs::component_ptr<zarn::car::HemisphereMapComponent> map(new zarn::car::HemisphereMapComponent(
                {BodyMesh()}, ReferenceCountedPointer<m3g::Texture2D>(new m3g::Texture2D()), cameras));
            car->AddComponent(map);
            shadow->Activate();
            shadows.push_back(shadow.get());
            for (const cs::component_ptr<zarn::car::BrakelightComponent>& light : lights->GetBrakelights())
                brakelights.push_back(light.get());
            maps.push_back(map.get());
            for (const auto& wheel : cartest::On<zarn::car::RaycastCarComponent>(car)->GetWheels()) {
                cartest::ActorPtr smokeActor =
                    cartest::NamedActor(zarn::car::WheelEffectsComponent::kSmokeActorName, Vector3(0.0f, -0.3f, 0.0f));
                const cs::component_ptr<zarn::car::WheelEffectsComponent> effects(
                    new zarn::car::WheelEffectsComponent());
                smokeActor->AddComponent(effects);
                wheel->GetActor()->AddChild(smokeActor);
                smoke.push_back(effects.get());
            }
        }
        float yaw = 0.0f;
        const auto frame = [&] {
            yaw += 0.01f;
            for (size_t i = 0; i < rig.CarActors().size(); ++i) {
                const float angle = yaw + 0.3f * static_cast<float>(i);
                rig.CarActors()[i]->GetTransformComponent()->SetLocalRotation(
                    Quat(Vector3(0.0f, std::sin(angle / 2), 0.0f), std::cos(angle / 2)));
            }
            for (zarn::car::ShadowComponent* shadow : shadows)
                shadow->Update(qx::Timestep(33));
            for (zarn::car::BrakelightComponent* light : brakelights)
                light->Update(qx::Timestep(33));
            for (zarn::car::HemisphereMapComponent* map : maps)
                map->Update(qx::Timestep(33));
            for (zarn::car::WheelEffectsComponent* wheel : smoke)
                wheel->Update(qx::Timestep(33));
        };
        for (int i = 0; i < kWarmUpFrames; ++i)
            frame();
        long frames = 0;
        qxbench::StartCountingAllocations();
        for (auto _ : state) {
            frame();
            ++frames;
            benchmark::DoNotOptimize(shadows.front()->GetPreviousInAirAngle());
        }
        const long allocations = qxbench::StopCountingAllocations();
        state.counters["per car"] = benchmark::Counter(
            kCars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["allocations per frame"] = qxbench::AllocationsPer(allocations, frames);
    }
    zarn::car::ShadowComponent::SetTrackSource(zarn::car::ShadowComponent::TrackSource());
    m3g::Loader::SetDefaultObjectCache(nullptr);
    qx::VFS::GetVFS()->Clear();
}
BENCHMARK(BM_CarEffectsFrame);

}  // namespace

#endif
