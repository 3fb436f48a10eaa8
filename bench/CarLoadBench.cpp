// Car loading: the sample box car, as make-sample-content writes it, read
// into its actor tree (BM_BoxCarRead: the prefab and model files parsed,
// nothing prepared) and loaded ready to drive on the slowest tier and on
// the fastest (BM_BoxCarLoad/0, /3: the same reading plus paint and the
// mesh merges for the tier), so that the preparation's share shows beside
// the reading it follows; and the join at the heart of the merges,
// CombineMesh of two meshes of 5,000 vertices each.

#include <benchmark/benchmark.h>

#include "zarn/car/CarMeshBuilder.h"
#include "zarn/car/loading/CarLoader.h"

#if defined(QX_SAMPLE_CONTENT_TOOL) && __has_include("support/TempDir.h")

#include <memory>

#include <boost/make_shared.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/SampleContentTool.h"
#include "zarn/car/CarPrefabFiles.h"

namespace {

namespace cs = qx::componentsold;

const wchar_t kBoxCarPath[] = L"/published/cars/models/box_car.prefabs.sb";

// The sample content, written once for every run of these benchmarks and
// mounted as the game mounts it.
class SampleContent {
public:
    static SampleContent& Get()
    {
        static SampleContent content;
        return content;
    }
    bool IsValid() const { return m_Valid; }

private:
    SampleContent()
    {
        if (!m_Dir.IsValid() || zarntest::RunSampleContentTool(m_Dir.Path("content")) != 0)
            return;
        cartest::RegisterCarPrefabTypes();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), m_Dir.WidePath("content/published"),
                                 L"/published", qx::VFS::ReadOnly);
        m_Valid = true;
    }

    qx::testsupport::TempDir m_Dir;
    bool m_Valid = false;
};

void BM_BoxCarRead(benchmark::State& state)
{
    if (!SampleContent::Get().IsValid()) {
        state.SkipWithError("no sample content");
        return;
    }
    for (auto _ : state) {
        // A cache of its own each time: the car's files are read anew, as
        // the first car of a race reads them.
        qx::m3g::ObjectCache cache;
        const boost::shared_ptr<cs::Actor> car =
            cs::SceneDeserializer::DeserializePrefab(kBoxCarPath, L"root", cache, cs::AssetCollection::AssetFilter());
        if (!car)
            state.SkipWithError("the box car does not load");
        benchmark::DoNotOptimize(car.get());
    }
}
BENCHMARK(BM_BoxCarRead)->Unit(benchmark::kMicrosecond);

void BM_BoxCarLoad(benchmark::State& state)
{
    if (!SampleContent::Get().IsValid()) {
        state.SkipWithError("no sample content");
        return;
    }
    zarn::car::CarLoader::OverrideTier(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        qx::m3g::ObjectCache cache;
        const boost::shared_ptr<cs::Actor> car = zarn::car::CarLoader().LoadPrefab(kBoxCarPath, cache, qx::Color::RED);
        if (!car)
            state.SkipWithError("the box car does not load");
        benchmark::DoNotOptimize(car.get());
    }
    zarn::car::CarLoader::OverrideTier(-1);
}
BENCHMARK(BM_BoxCarLoad)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif

namespace {

constexpr int kJoinVertices = 5000;

void BM_CombineMesh(benchmark::State& state)
{
    const cartest::MeshBuilder target = cartest::MeshBuilder::Strip(kJoinVertices);
    const cartest::MeshPtr source = cartest::MeshBuilder::Strip(kJoinVertices, 5.0f).Build();
    const Vectormath::Aos::Matrix4 mirror = Vectormath::Aos::Matrix4::scale(Vectormath::Aos::Vector3(-1.0f, 1.0f, 1.0f));
    for (auto _ : state) {
        // The join replaces the target's buffers: each run joins into a
        // fresh target.
        state.PauseTiming();
        const cartest::MeshPtr mesh = target.Build();
        state.ResumeTiming();
        if (!zarn::car::CarLoader::CombineMesh(mesh.get(), source.get(), &mirror))
            state.SkipWithError("the join was refused");
        benchmark::DoNotOptimize(mesh->GetVertexBuffer());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kJoinVertices);
}
BENCHMARK(BM_CombineMesh)->Unit(benchmark::kMicrosecond);

}  // namespace
