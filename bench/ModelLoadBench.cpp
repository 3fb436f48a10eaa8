// Loading a ~20 MB ".m3g" model from a file against reading the same file's
// bytes into memory: the read is the floor of what a load must cost, and a
// load is expected to stay within twice that.
//
// The model is written here field by field from the file format (sections,
// object records, little-endian values): car-sized meshes, each with float
// positions, byte normals, short texture coordinates and a triangle strip
// array of 16-bit indices, which is what most of a real model's bytes are.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "microedition/m3g/TriangleStripArray.h"
#include "microedition/qx/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/IInputStream.h"
#include "qx/Platform.h"
#include "qx/VFS.h"

namespace {

constexpr int kMeshes = 40;
constexpr int kVertices = 20000;
constexpr int kStripLength = 40;
constexpr int kStrips = 1500;  // 60,000 indices a mesh

class Bytes {
public:
    Bytes& U8(uint32_t v)
    {
        m_Data.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& F32(float f)
    {
        uint32_t v;
        static_assert(sizeof v == sizeof f, "float is 32 bits");
        std::memcpy(&v, &f, sizeof v);
        return U32(v);
    }
    // User id, no animation tracks, no user parameters.
    Bytes& Object3D() { return U32(0).U32(0).U32(0); }
    const std::string& Data() const { return m_Data; }

private:
    std::string m_Data;
};

void Record(std::string& section, uint8_t type, const Bytes& data)
{
    Bytes header;
    header.U8(type).U32(static_cast<uint32_t>(data.Data().size()));
    section += header.Data();
    section += data.Data();
}

Bytes VertexArrayRecord(int componentSize, int components, int salt)
{
    Bytes r;
    r.Object3D().U8(componentSize).U8(components).U8(0).U16(kVertices);
    for (int v = 0; v < kVertices; ++v) {
        for (int c = 0; c < components; ++c) {
            const int value = (v * 7 + c * 13 + salt) % 251;
            if (componentSize == 4)
                r.F32(static_cast<float>(value) * 0.125f);
            else if (componentSize == 2)
                r.U16(static_cast<uint32_t>(value * 97));
            else
                r.U8(static_cast<uint32_t>(value));
        }
    }
    return r;
}

Bytes StripRecord(int salt)
{
    Bytes r;
    r.Object3D().U8(130).U32(kStrips * kStripLength);
    for (int s = 0; s < kStrips; ++s) {
        const int base = (s * 13 + salt) % (kVertices - kStripLength);
        for (int k = 0; k < kStripLength; ++k) {
            // Every strip repeats one index: a degenerate join that the
            // list drops, as stitched strips in real models have.
            const int i = k == kStripLength / 2 ? base + k - 1 : base + k;
            r.U16(static_cast<uint32_t>(i));
        }
    }
    r.U32(kStrips);
    for (int s = 0; s < kStrips; ++s)
        r.U32(kStripLength);
    return r;
}

std::string GeneratedModel()
{
    static const uint8_t kIdentifier[12] = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    std::string file(reinterpret_cast<const char*>(kIdentifier), sizeof kIdentifier);
    for (int m = 0; m < kMeshes; ++m) {
        std::string records;
        if (m == 0) {
            Bytes header;
            header.U8(1).U8(0).U8(0).U32(0).U32(0).U8('b').U8(0);
            Record(records, 0, header);
        }
        Record(records, 20, VertexArrayRecord(4, 3, m));
        Record(records, 20, VertexArrayRecord(1, 3, m));
        Record(records, 20, VertexArrayRecord(2, 2, m));
        Record(records, 11, StripRecord(m));
        Bytes section;
        const uint32_t total = static_cast<uint32_t>(9 + records.size() + 4);
        section.U8(0).U32(total).U32(total);
        file += section.Data();
        file += records;
        Bytes checksum;
        checksum.U32(0);  // read and not verified
        file += checksum.Data();
    }
    return file;
}

// The model in a file of its own, under a VFS mount the loader reads from.
class ModelFile {
public:
    ModelFile()
    {
        // The platform is made at start-up, before the program loads
        // anything; it sets how freed memory is kept.
        qx::Platform::GetPlatform();
        char folder[] = "/tmp/qx-model-bench-XXXXXX";
        if (!mkdtemp(folder))
            return;
        m_Folder = folder;
        const std::string bytes = GeneratedModel();
        m_Bytes = static_cast<int64_t>(bytes.size());
        FILE* f = std::fopen((m_Folder + "/model.m3g").c_str(), "wb");
        if (!f)
            return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(),
                                 qx::String(m_Folder.begin(), m_Folder.end()), L"/bench", qx::VFS::ReadOnly);
    }
    ~ModelFile()
    {
        qx::VFS::GetVFS()->Clear();
        std::remove((m_Folder + "/model.m3g").c_str());
        rmdir(m_Folder.c_str());
    }
    int64_t Bytes() const { return m_Bytes; }

private:
    std::string m_Folder;
    int64_t m_Bytes = 0;
};

const qx::String kPath = L"/bench/model.m3g";

void BM_ModelLoad(benchmark::State& state)
{
    ModelFile file;
    qx::m3g::ObjectCache cache;
    for (auto _ : state) {
        qx::m3g::Loader loader(cache);
        qx::m3g::Loader::ObjectList roots = loader.Load(kPath, true);
        if (roots.size() != static_cast<size_t>(kMeshes) * 4)
            state.SkipWithError("the model did not load whole");
        benchmark::DoNotOptimize(roots.data());
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond);

void BM_ModelFileRead(benchmark::State& state)
{
    ModelFile file;
    for (auto _ : state) {
        qx::InputStreamPtr in = qx::VFS::GetVFS()->OpenInputStream(kPath);
        const int size = in ? in->GetSize() : 0;
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(size > 0 ? size : 1)]);
        if (!in || !qx::ReadExact(*in, bytes.get(), size))
            state.SkipWithError("the model file could not be read");
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_ModelFileRead)->Unit(benchmark::kMillisecond);

// The strips of one mesh of the model made into a triangle list, without
// the file: the part of a load that is the loader's own work.
void BM_ModelStripsToList(benchmark::State& state)
{
    boost::intrusive_ptr<m3g::TriangleStripArray> strips(new m3g::TriangleStripArray());
    midp::array<unsigned short> indices(kStrips * kStripLength);
    midp::array<int> lengths(kStrips);
    for (int s = 0; s < kStrips; ++s) {
        const int base = (s * 13) % (kVertices - kStripLength);
        for (int k = 0; k < kStripLength; ++k)
            indices[s * kStripLength + k] = static_cast<unsigned short>(k == kStripLength / 2 ? base + k - 1 : base + k);
        lengths[s] = kStripLength;
    }
    strips->SetIndices(indices);
    strips->SetStripLengths(lengths);
    for (auto _ : state) {
        boost::intrusive_ptr<m3g::IndexBuffer> list(strips->CommitDuplicate());
        if (!list)
            state.SkipWithError("the strips did not become a list");
        benchmark::DoNotOptimize(list.get());
    }
    state.SetItemsProcessed(state.iterations() * kStrips * (kStripLength - 2));
}
BENCHMARK(BM_ModelStripsToList)->Unit(benchmark::kMicrosecond);

}  // namespace
