#pragma once
// ".m3g" model and texture files for the model tests, record by record from
// the format tables through M3GBuilder, and the clip tables beside them
// through OldFormatTree. Each call appends one record and returns its
// object index.
//
//     ModelFileBuilder file;
//     const uint32_t mesh = file.Mesh("body", file.FloatVertices({0, 0, 0}), {});
//     file.Group("root", {mesh});
//     files.AddFile(L"/models/fx.m3g", file.Build());

#include <cstdint>
#include <string>
#include <vector>

#include "support/M3GBuilder.h"

namespace modeltest {

class ModelFileBuilder {
public:
    ModelFileBuilder();

    uint32_t Group(const std::string& name, const std::vector<uint32_t>& children,
                   const std::vector<uint32_t>& tracks = {});
    // Three-component positions of 32-bit floats, or of 16-bit integers.
    uint32_t FloatPositions(const std::vector<float>& xyz);
    uint32_t ShortPositions(const std::vector<int16_t>& xyz);
    // One component of one byte per vertex (bone indices).
    uint32_t ByteArray(const std::vector<int8_t>& values);
    uint32_t FloatArray(int components, const std::vector<float>& values);
    uint32_t VertexBuffer(uint32_t positions, float scale = 1.0f, const std::vector<float>& bias = {0, 0, 0});
    // A vertex buffer over float positions.
    uint32_t FloatVertices(const std::vector<float>& xyz) { return VertexBuffer(FloatPositions(xyz)); }
    uint32_t Triangles(const std::vector<uint32_t>& indices);
    uint32_t Appearance(const std::string& name = "", const std::vector<uint32_t>& tracks = {});
    uint32_t Submesh(uint32_t indices, uint32_t appearance);
    uint32_t Mesh(const std::string& name, uint32_t vertices, const std::vector<uint32_t>& submeshes,
                  const std::vector<uint32_t>& tracks = {});
    // bones: one palette entry per bone; every vertex moves with entry 0.
    uint32_t SkinnedMesh(const std::string& name, uint32_t vertices, const std::vector<uint32_t>& submeshes,
                         uint32_t skeleton, const std::vector<uint32_t>& bones, int vertexCount);
    uint32_t Controller(const std::string& name);
    // A looping translation sequence from (0, 0, 0) at 0 ms to (to, 0, 0)
    // at 1000 ms.
    uint32_t TranslationTrack(uint32_t controller, float to);
    uint32_t Image(uint8_t value);

    std::string Build() const { return m_File.Build(); }

private:
    qx::testsupport::M3GBuilder m_File;
};

// A clip table: one clip per id, frames 0 to 10 each; blended tables name
// each clip's controller "AC_" + id.
std::string ClipTable(const std::vector<std::string>& clips, bool blended);

}  // namespace modeltest
