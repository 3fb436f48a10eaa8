// The model loader: a ".m3g" stream is read into objects, textures taken
// from the file itself so that no other file is asked for.

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "microedition/qx/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/MemoryInputStream.h"
#include "support/M3GBuilder.h"
#include "support/ParticleEffectRecords.h"

namespace {

using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;

// Record types of the format's table.
enum : uint8_t {
    kAppearance = 3,
    kImage = 10,
    kStrips = 11,
    kMesh = 14,
    kTexture = 17,
    kVertexArray = 20,
    kVertexBuffer = 21,
    kSubmesh = 100,
};

// A textured triangle over two sections: vertex and index data, an image
// with its pixels, a texture, an appearance, a submesh and a named mesh.
std::string TexturedTriangle()
{
    M3GBuilder file;
    file.AddHeader();
    const uint32_t positions = file.Add(
        kVertexArray, M3GRecord().Object3D().U8(4).U8(3).U8(0).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}));
    const uint32_t vertices = file.Add(
        kVertexBuffer,
        M3GRecord().Object3D().U8(1).U8(2).U8(3).U8(4).Ref(positions).Floats({0, 0, 0}).F32(1).Ref(0).Ref(0).U32(0));
    const uint32_t strips =
        file.Add(kStrips, M3GRecord().Object3D().U8(130).U32(3).U16(0).U16(1).U16(2).U32(1).I32(3));
    const uint32_t image = file.Add(
        kImage, M3GRecord().Object3D().U8(100).Bool(false).U32(2).U32(2).U32(0).U32(16).Bytes(std::string(16, '\x40')));
    file.NewSection();
    const uint32_t texture = file.Add(
        kTexture, M3GRecord().Object3D().NoTransform().Ref(image).U8(0).U8(0).U8(0).U8(228).U8(241).U8(241).U8(208).U8(210));
    const uint32_t appearance =
        file.Add(kAppearance, M3GRecord().Object3D().I8(0).Ref(0).Ref(0).Ref(0).Ref(0).U32(1).Ref(texture));
    const uint32_t submesh = file.Add(kSubmesh, M3GRecord().Object3D().Ref(strips).Ref(appearance));
    file.Add(kMesh, M3GRecord()
                        .Object3D(0, {}, {M3GRecord::Name("model")})
                        .NoTransform()
                        .NodeFields()
                        .Ref(vertices)
                        .U32(1)
                        .Ref(submesh));
    return file.Build();
}

qx::fuzz::Seeds ModelSeeds()
{
    return {qx::fuzz::ToSeed(TexturedTriangle()),
            qx::fuzz::ToSeed(qx::testsupport::particlerecords::SolidTextureFile(2, 2, 255, 128, 0, 255))};
}

}  // namespace

namespace {

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    qx::m3g::ObjectCache cache;
    qx::m3g::Loader loader(cache);
    return !loader
                .Load(qx::InputStreamPtr(new qx::MemoryInputStream(data, static_cast<unsigned long>(size))), L"/fuzz",
                      false)
                .empty();
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithM3GChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("m3gloader", ReadInput, ModelSeeds);
