#pragma once
// The inner loop of software skinning: blends float positions (or normals)
// of a run of vertices by up to four bone matrices each, weighted, into a
// float buffer. The GLES back end drives it for skinned vertex buffers with
// float triples as positions, signed-byte bone indices and float weights:
//
//   SetMatrixPalette(&bones);            // when the bone list changed
//   SetInput(positions, indices, weights);
//   ProcessSkin(out, outFloats, first, count, influences);   // per range
//
// Vertex v of the input is written to out[3v .. 3v + 2]; other vertices of
// the output are left as they were, so a caller can skin only the ranges
// a draw uses.
//
// All state is static: the engine serves one caller at a time, the renderer
// on the game thread. It keeps no lock because one skinned draw spans
// several calls (palette, input, ranges), which a lock per call would not
// keep together.
//
// Bad input (missing or mistyped arrays, a range past the vertex count or
// the output, an influence count the arrays do not hold, a bone index
// outside the palette) is refused with a log line and a false result before
// anything is written.

#include <cstdint>

#include "microedition/array.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "qx/OrvoSTL.h"

namespace qx {

class OptimizedSkinningEngine {
public:
    // Floats of one palette matrix, stored column by column (12, 13 and 14
    // are the translation).
    static constexpr unsigned kMatrixFloats = 16;
    // Matrices the palette has room for before its first growth.
    static constexpr unsigned kInitialPaletteMatrices = 24;
    // Influences per vertex the loop reads at most.
    static constexpr unsigned kMaxInfluences = 4;
    // Components of an input vector and of an output vertex.
    static constexpr unsigned kVectorComponents = 3;

    OptimizedSkinningEngine() = delete;

    // The arrays the following Process calls read: vectors (float triples),
    // bone indices (one signed byte per influence) and bone weights (one
    // float per influence). Only the pointers are kept; the caller keeps
    // the arrays alive while it skins.
    static void SetInput(const ::m3g::VertexArray* vectors, const ::m3g::VertexArray* boneIndices,
                         const ::m3g::VertexArray* boneWeights);

    // Copies the bone transforms into the palette; bone index i of the
    // input selects transforms[i]. The palette grows to fit and never
    // shrinks, so steady frames do not allocate. A null list is refused.
    static bool SetMatrixPalette(const orvostl::vector<::m3g::Transform>* transforms);

    // Skinned positions of vertices [firstVertex, firstVertex + vertexCount):
    // the sum over the vertex's influences of weight x M(bone) x (x, y, z, 1).
    // influences is the number of bone indices and weights stored per
    // vertex; four at most are used. output holds outputFloats floats.
    //
    // Influence 1 is always applied; each later influence is applied only
    // while the ones before it were, and only when its weight is not zero.
    // A weight counts as zero when its magnitude is below 2^-95: the test
    // looks at the three highest exponent bits only, which is cheaper than
    // a float comparison in this loop.
    static bool ProcessSkin(float* output, unsigned outputFloats, unsigned firstVertex, unsigned vertexCount,
                            unsigned influences);
    // The same blend of normals: the translation is not added (each matrix's
    // upper-left 3x3 applies) and the sum is not renormalised.
    static bool ProcessSkinNormal(float* output, unsigned outputFloats, unsigned firstVertex, unsigned vertexCount,
                                  unsigned influences);

    // Matrices loaded by the last SetMatrixPalette: bone indices must be
    // below this.
    static unsigned GetMatrixCount() { return s_MatrixCount; }
    // The palette storage (its length only grows).
    static const midp::array<float>& GetMatrixPalette() { return s_MatrixPalette; }

private:
    template <bool kTranslate>
    static bool InternalProcess(float* output, unsigned outputFloats, unsigned firstVertex, unsigned vertexCount,
                                unsigned influences, const char* what);
    static bool InternalCheckInput(float* output, unsigned outputFloats, unsigned firstVertex, unsigned vertexCount,
                                   unsigned influences, const char* what);
    static bool InternalCheckBones(unsigned firstVertex, unsigned vertexCount, unsigned influences, const char* what);
    // Bone indices are checked once per state of the input: while the same
    // index and weight arrays (by their revision), palette size and
    // influence count come back, vertices inside the run already checked
    // are not walked again.
    struct CheckedBones {
        const ::m3g::VertexArray* indices;
        const ::m3g::VertexArray* weights;
        uint64_t indicesRevision;
        uint64_t weightsRevision;
        unsigned matrices;
        unsigned influences;
        uint64_t first;
        uint64_t end;
    };
    static bool InternalSameBoneInput(unsigned influences);
    static bool InternalBonesChecked(unsigned firstVertex, unsigned vertexCount, unsigned influences);
    static void InternalRememberBones(unsigned firstVertex, unsigned vertexCount, unsigned influences);

    static const ::m3g::VertexArray* s_SourcePositions;
    static const ::m3g::VertexArray* s_SourceIndices;
    static const ::m3g::VertexArray* s_SourceWeights;
    static midp::array<float> s_MatrixPalette;
    static unsigned s_MatrixCount;
    static CheckedBones s_CheckedBones;
};

}  // namespace qx
