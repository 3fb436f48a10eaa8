#pragma once
// The arrays that make up the vertices of a mesh: positions with a uniform
// scale and bias, normals, colours or one default colour, two texture units
// and the two skinning arrays. Commit interleaves every attribute into one
// block with one stride and freezes the buffer.

#include <cstdint>

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexArrayTextureUnit.h"

namespace m3g {

class VertexBuffer : public Object3D {
public:
    static constexpr int kTextureUnits = 2;
    static constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

    VertexBuffer();
    ~VertexBuffer() override;

    // Each setter below does nothing once the buffer is committed. A NaN or
    // an infinity in the scale or the bias refuses the whole call with a log
    // line: the arrays, scale and bias stay as they were.
    // bias: three floats, or null for none.
    void SetPositions(VertexArray* positions, float scale, const float* bias);
    // The array's first three elements as bias; none when it is empty. A
    // shorter array is refused as a bias with a log line (zero bias).
    void SetPositions(VertexArray* positions, float scale, const midp::array<float>& bias);
    // When out is not null, writes scale, bias x, bias y, bias z.
    VertexArray* GetPositions(float* out) const;
    void SetNormals(VertexArray* normals);
    void SetColors(VertexArray* colors);
    // Units 0 and 1 only. A null array empties the unit. bias: two floats
    // or null.
    void SetTexCoords(int unit, VertexArray* coords, float scale, const float* bias);
    void SetTexCoords(int unit, VertexArray* coords, float scale, const midp::array<float>& bias);
    // For a present unit: its array, and through out (when not null) scale,
    // bias s, bias t and 0. Otherwise null and nothing written.
    VertexArray* GetTexCoords(int unit, float* out) const;

    // ARGB, alpha in the top byte. Also after Commit.
    void SetDefaultColor(int argb) { m_DefaultColor = static_cast<uint32_t>(argb); }
    int GetDefaultColor() const { return static_cast<int>(m_DefaultColor); }

    // Each non-null argument replaces its skinning array; also after Commit.
    void SetBoneInfluences(VertexArray* indices, VertexArray* weights);
    VertexArray* GetSkinIndices() const { return m_SkinIndices; }
    VertexArray* GetSkinWeights() const { return m_SkinWeights; }

    VertexArray* GetNormals() const { return m_Normals; }
    VertexArray* GetColors() const { return m_Colors; }
    float GetPositionScale() const { return m_PositionScale; }
    const float* GetPositionBias() const { return m_PositionBias; }
    const VertexArrayTextureUnit* GetTextureUnit(int unit) const;
    int GetVertexCount() const { return m_VertexCount; }
    bool IsEditable() const { return m_Editable; }
    // The block made by Commit (empty before).
    const midp::array<signed char>& GetInterleavedData() const { return m_InterleavedData; }

    // Interleaves positions, normals, colours and the texture units into one
    // block (each attribute on a 4-byte boundary, stride a multiple of 4) and
    // freezes the buffer. Refused with a log line, leaving the buffer as it
    // was, without positions or when an attribute has more vertices than the
    // positions (its copy would not fit the block).
    bool Commit();

    Object3D* NewInstance() const override { return new VertexBuffer(); }
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    int GetM3GUniqueClassID() const override { return kClassVertexBuffer; }

private:
    void InternalDeriveVertexCount();
    void InternalSetUnit(int unit, VertexArrayTextureUnit* replacement);
    void InternalSetPositions(VertexArray* positions, float scale, float x, float y, float z);

    int32_t m_VertexCount;
    uint32_t m_DefaultColor;
    VertexArray* m_Positions;
    float m_PositionScale;
    float m_PositionBias[3];
    VertexArray* m_Colors;
    VertexArray* m_Normals;
    midp::array<VertexArrayTextureUnit*> m_TexCoords;
    VertexArray* m_SkinIndices;
    VertexArray* m_SkinWeights;
    bool m_Editable;
    // Counted, so that the views Commit installs (and any buffer that shares
    // them through duplication) keep the block alive after this buffer goes.
    midp::array<signed char> m_InterleavedData;
};

}  // namespace m3g
