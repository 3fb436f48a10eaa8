// Loading and validating a large ".sb" image against a bare FNV-1 pass over
// the same bytes: the checksum is the floor of what a load must cost. A
// load from memory is expected to run at least half as fast as that pass;
// the first load of a file in the page cache (each iteration a database of
// its own, as a process's first load of it), mapped where it lies, at least
// 0.8 as fast, and the same file read in (as a writable mount's file, or
// one of a file system that does not map files, is) is measured beside it.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/MemoryInputStream.h"
#include "qx/VFS.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/serialization/Database.h"

namespace {

namespace sb = qx::serialization;

constexpr int kTargetBytes = 50 * 1024 * 1024;
constexpr int kFloatsPerTrack = 12500;  // 50 KB of data per object

// Scene-like content: many objects, each with a few named fields and a
// large float array (the bulk of every real scene and height map).
const std::vector<uint8_t>& GeneratedImage()
{
    static std::vector<uint8_t> image = [] {
        sb::Database db;
        sb::Array tracks = db.CreateArray(sb::FieldType(sb::FieldType::ObjectRef, 0), 0);
        const int count = kTargetBytes / (kFloatsPerTrack * 4);
        tracks.Resize(count);
        for (int i = 0; i < count; ++i) {
            sb::Object o = db.CreateObject();
            const std::wstring name = L"segment" + std::to_wstring(i);
            o.Set(L"Name", qx::String(name.begin(), name.end()));
            o.Set(L"Index", i);
            o.Set(L"Length", 12.5f * static_cast<float>(i));
            sb::Array heights = db.CreateArray(sb::FieldType(sb::FieldType::Float, 0), kFloatsPerTrack);
            for (int k = 0; k < kFloatsPerTrack; ++k)
                sb::internal::TypeConversion::Write(&db, heights.GetData(k), heights.GetElementType(),
                                                    static_cast<float>(k % 977) * 0.25f);
            o.Set(L"Heights", heights);
            sb::internal::TypeConversion::Write(&db, tracks.GetData(i), tracks.GetElementType(), o);
        }
        db.GetRoot().Set(L"Segments", tracks);
        qx::MemoryBuffer buffer(static_cast<size_t>(0));
        qx::MemoryBufferStream out(buffer);
        db.Save(out);
        return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }();
    return image;
}

void BM_DatabaseLoad(benchmark::State& state)
{
    const std::vector<uint8_t>& image = GeneratedImage();
    for (auto _ : state) {
        qx::MemoryInputStream in(image.data(), image.size());
        sb::Database db(in);
        if (!db.IsValid())
            state.SkipWithError("generated image did not load");
        benchmark::DoNotOptimize(db.GetRoot().Get<sb::Array>(L"Segments").Size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_DatabaseLoad)->Unit(benchmark::kMillisecond);

// The image in a file of its own, in the page cache once written, under two
// mounts of its folder: a read-only one, whose files a database maps, and a
// writable one, whose files it reads in.
class ImageFile {
public:
    ImageFile()
    {
        char folder[] = "/tmp/qx-database-bench-XXXXXX";
        if (!mkdtemp(folder))
            return;
        m_Folder = folder;
        const std::vector<uint8_t>& image = GeneratedImage();
        FILE* f = std::fopen((m_Folder + "/image.sb").c_str(), "wb");
        if (!f)
            return;
        const bool whole = std::fwrite(image.data(), 1, image.size(), f) == image.size();
        if (std::fclose(f) != 0 || !whole)
            return;
        const qx::String native(m_Folder.begin(), m_Folder.end());
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), native, L"/mapped", qx::VFS::ReadOnly);
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), native, L"/read", qx::VFS::ReadWrite);
        m_Ready = true;
    }
    ~ImageFile()
    {
        qx::VFS::GetVFS()->Clear();
        if (m_Folder.empty())
            return;
        std::remove((m_Folder + "/image.sb").c_str());
        rmdir(m_Folder.c_str());
    }
    bool IsReady() const { return m_Ready; }

private:
    std::string m_Folder;
    bool m_Ready = false;
};

uint32_t BareFnv1(const std::vector<uint8_t>& bytes)
{
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes)
        h = (h * 16777619u) ^ b;
    return h;
}

// Each timed load has an untimed FNV-1 pass over the image beside it, so
// the counter "of_fnv1" (the load's speed as a share of the pass's) is
// measured side by side under the same machine load.
void LoadFile(benchmark::State& state, const wchar_t* path)
{
    ImageFile file;
    if (!file.IsReady()) {
        state.SkipWithError("the image file could not be written");
        return;
    }
    const std::vector<uint8_t>& image = GeneratedImage();
    typedef std::chrono::steady_clock Clock;
    Clock::duration loads{}, passes{};
    for (auto _ : state) {
        state.PauseTiming();
        const Clock::time_point passStart = Clock::now();
        benchmark::DoNotOptimize(BareFnv1(image));
        passes += Clock::now() - passStart;
        state.ResumeTiming();
        const Clock::time_point loadStart = Clock::now();
        {
            sb::Database db{qx::String(path), false};
            if (!db.IsValid())
                state.SkipWithError("the image file did not load");
            benchmark::DoNotOptimize(db.GetRoot().Get<sb::Array>(L"Segments").Size());
        }
        loads += Clock::now() - loadStart;
    }
    if (loads.count() > 0)
        state.counters["of_fnv1"] =
            std::chrono::duration<double>(passes).count() / std::chrono::duration<double>(loads).count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}

void BM_DatabaseLoadFileMapped(benchmark::State& state)
{
    LoadFile(state, L"/mapped/image.sb");
}
BENCHMARK(BM_DatabaseLoadFileMapped)->Unit(benchmark::kMillisecond);

void BM_DatabaseLoadFileRead(benchmark::State& state)
{
    LoadFile(state, L"/read/image.sb");
}
BENCHMARK(BM_DatabaseLoadFileRead)->Unit(benchmark::kMillisecond);

// The same load with the C heap keeping freed memory (as a running game's
// heap does): shows how much of the cold figure is first-touch page faults
// of the fresh 50 MB image rather than the load itself. The heap keeps
// these settings for the rest of the run: the cold figures come before.
void BM_DatabaseLoadWarmHeap(benchmark::State& state)
{
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    BM_DatabaseLoad(state);
}
BENCHMARK(BM_DatabaseLoadWarmHeap)->Unit(benchmark::kMillisecond);

// A database loaded again from the same stream kind, as a cache that reloads
// one scene does: its image buffer is kept, so the load is the copy and the
// checksum of the bytes, without fresh pages.
void BM_DatabaseReload(benchmark::State& state)
{
    const std::vector<uint8_t>& image = GeneratedImage();
    sb::Database db;
    for (auto _ : state) {
        qx::MemoryInputStream in(image.data(), image.size());
        if (!db.Load(in))
            state.SkipWithError("generated image did not load");
        benchmark::DoNotOptimize(db.GetRoot().Get<sb::Array>(L"Segments").Size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_DatabaseReload)->Unit(benchmark::kMillisecond);

void BM_BareFnv1(benchmark::State& state)
{
    const std::vector<uint8_t>& image = GeneratedImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(BareFnv1(image));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_BareFnv1)->Unit(benchmark::kMillisecond);

}  // namespace
