/*
 * Gathers the vertex arrays of a mesh with their scales and biases, and can pack them once into a
 * single interleaved block. While the buffer is editable, the setters swap counted references and
 * derive the vertex count again. Commit copies positions, normals, colours and texture coordinates
 * into the block, installs shared views through those same setters and then locks the buffer,
 * after which they return without effect. Skin indices and weights stay outside this scheme: they
 * are not interleaved and can still be set after Commit. DuplicateTo shares the arrays instead of
 * copying their values.
 */
#include "microedition/m3g/VertexBuffer.h"

#include <limits>

#include "qx/log/Guard.h"

namespace m3g {

namespace {
constexpr int kBiasFloats = 3;
constexpr int kTexBiasFloats = 2;

// Rounds up to a multiple of 4: 6 becomes 8, while 8 and 0 stay as they are.
int RoundUp4(int bytes)
{
    return (bytes + 3) & ~3;
}

// An absent attribute counts as 0 bytes, so it takes no room in the interleaved layout.
int DataSize(const VertexArray* array)
{
    return array ? array->GetVertexDataSize() : 0;
}
}  // namespace

VertexBuffer::VertexBuffer()
    : m_VertexCount(0), m_DefaultColor(kOpaqueWhite), m_Positions(nullptr), m_PositionScale(1.0f),
      m_PositionBias{0.0f, 0.0f, 0.0f}, m_Colors(nullptr), m_Normals(nullptr), m_TexCoords(kTextureUnits),
      m_SkinIndices(nullptr), m_SkinWeights(nullptr), m_Editable(true)
{
}

VertexBuffer::~VertexBuffer()
{
    for (int i = 0; i < kTextureUnits; ++i)
        InternalSetUnit(i, nullptr);
    midp::AssignCounted(m_Positions, static_cast<VertexArray*>(nullptr));
    midp::AssignCounted(m_Colors, static_cast<VertexArray*>(nullptr));
    midp::AssignCounted(m_Normals, static_cast<VertexArray*>(nullptr));
    midp::AssignCounted(m_SkinIndices, static_cast<VertexArray*>(nullptr));
    midp::AssignCounted(m_SkinWeights, static_cast<VertexArray*>(nullptr));
}

// Looks at positions, colours, normals and then the texture units, so clearing 30 positions beside
// 24 normals changes the count to 24. An array with no vertices still wins if it comes first. The
// count is taken at this moment; a later SetFormat on the array does not update it.
void VertexBuffer::InternalDeriveVertexCount()
{
    // The first array present wins; nothing checks that they agree.
    const VertexArray* candidates[] = {m_Positions, m_Colors, m_Normals,
                                       m_TexCoords[0] ? m_TexCoords[0]->GetArray() : nullptr,
                                       m_TexCoords[1] ? m_TexCoords[1]->GetArray() : nullptr};
    m_VertexCount = 0;
    for (const VertexArray* a : candidates) {
        if (a) {
            m_VertexCount = a->GetVertexCount();
            return;
        }
    }
}

// Sets the members without the editable and finite checks, which the callers must have made where
// they matter. Null positions are allowed and empty the slot.
void VertexBuffer::InternalSetPositions(VertexArray* positions, float scale, float x, float y, float z)
{
    midp::AssignCounted(m_Positions, positions);
    m_PositionScale = scale;
    m_PositionBias[0] = x;
    m_PositionBias[1] = y;
    m_PositionBias[2] = z;
    InternalDeriveVertexCount();
}

// All tests come before the first assignment, so a refused call leaves array, scale and bias as
// they were. A null bias means zero on all three axes.
void VertexBuffer::SetPositions(VertexArray* positions, float scale, const float* bias)
{
    if (!m_Editable)
        return;
    QX_FAIL_NOT_FINITE(qx::log::warn, scale);
    QX_FAIL_COND(bias && !qx::IsFinite(bias, kBiasFloats), qx::log::warn);
    if (bias)
        InternalSetPositions(positions, scale, bias[0], bias[1], bias[2]);
    else
        InternalSetPositions(positions, scale, 0.0f, 0.0f, 0.0f);
}

void VertexBuffer::SetPositions(VertexArray* positions, float scale, const midp::array<float>& bias)
{
    if (!m_Editable)
        return;
    // Before the length check: a short bias still sets the scale.
    QX_FAIL_NOT_FINITE(qx::log::warn, scale);
    // An empty array means no bias and is not logged. One with more than three values is accepted,
    // and the first three are used.
    if (bias.length() > 0 && bias.length() < kBiasFloats) {
        QX_LOG(qx::log::warn) << "VertexBuffer: position bias of " << bias.length()
                              << " values needs 3; zero bias used\n";
        InternalSetPositions(positions, scale, 0.0f, 0.0f, 0.0f);
        return;
    }
    SetPositions(positions, scale, bias.length() > 0 ? bias.data() : nullptr);
}

// Fills four floats, scale first and then the x, y and z bias, even when there are no positions.
// Pass null to skip them. The returned pointer carries no reference of its own.
VertexArray* VertexBuffer::GetPositions(float* out) const
{
    if (out) {
        out[0] = m_PositionScale;
        out[1] = m_PositionBias[0];
        out[2] = m_PositionBias[1];
        out[3] = m_PositionBias[2];
    }
    return m_Positions;
}

void VertexBuffer::SetNormals(VertexArray* normals)
{
    if (!m_Editable)
        return;
    midp::AssignCounted(m_Normals, normals);
    InternalDeriveVertexCount();
}

void VertexBuffer::SetColors(VertexArray* colors)
{
    if (!m_Editable)
        return;
    midp::AssignCounted(m_Colors, colors);
    InternalDeriveVertexCount();
}

// Takes ownership of replacement, and null empties the slot. The unit index must already be in
// range. The slot is switched before the old unit is deleted, so it never points at a freed unit.
void VertexBuffer::InternalSetUnit(int unit, VertexArrayTextureUnit* replacement)
{
    VertexArrayTextureUnit* old = m_TexCoords[unit];
    m_TexCoords[unit] = replacement;
    delete old;
}

// Replaces the whole unit instead of altering it, so new coordinates always arrive with their own
// scale and bias. Null coords remove the unit, but a scale that is not finite is refused even
// then.
void VertexBuffer::SetTexCoords(int unit, VertexArray* coords, float scale, const float* bias)
{
    if (unit < 0 || unit >= kTextureUnits || !m_Editable)
        return;
    QX_FAIL_NOT_FINITE(qx::log::warn, scale);
    QX_FAIL_COND(bias && !qx::IsFinite(bias, kTexBiasFloats), qx::log::warn);
    // The new unit takes its reference before the old one lets go, so the
    // array the slot already holds survives being set again.
    VertexArrayTextureUnit* replacement = nullptr;
    if (coords)
        replacement = new VertexArrayTextureUnit(coords, scale, bias ? bias[0] : 0.0f, bias ? bias[1] : 0.0f);
    InternalSetUnit(unit, replacement);
    InternalDeriveVertexCount();
}

// A short bias falls back to zero while coords and scale are still applied. The unit index, the
// editable state and the scale are checked in the pointer form, which both paths reach.
void VertexBuffer::SetTexCoords(int unit, VertexArray* coords, float scale, const midp::array<float>& bias)
{
    if (bias.length() > 0 && bias.length() < kTexBiasFloats) {
        QX_LOG(qx::log::warn) << "VertexBuffer: texture bias of " << bias.length()
                              << " values needs 2; no bias used\n";
        SetTexCoords(unit, coords, scale, static_cast<const float*>(nullptr));
        return;
    }
    SetTexCoords(unit, coords, scale, bias.length() > 0 ? bias.data() : nullptr);
}

// For a missing unit or an index out of range the result is null and out is left untouched, so
// callers test the result before reading it.
VertexArray* VertexBuffer::GetTexCoords(int unit, float* out) const
{
    const VertexArrayTextureUnit* u = GetTextureUnit(unit);
    if (!u)
        return nullptr;
    if (out) {
        out[0] = u->GetScale();
        out[1] = u->GetBiasS();
        out[2] = u->GetBiasT();
        // Fills the place of a third bias value, so out has the same four-float layout as in
        // GetPositions.
        out[3] = 0.0f;
    }
    return u->GetArray();
}

const VertexArrayTextureUnit* VertexBuffer::GetTextureUnit(int unit) const
{
    if (unit < 0 || unit >= kTextureUnits)
        return nullptr;
    return m_TexCoords[unit];
}

// Null leaves that slot as it is, so one array can be replaced without naming the other, and this
// call cannot clear either. The vertex count does not depend on these arrays.
void VertexBuffer::SetBoneInfluences(VertexArray* indices, VertexArray* weights)
{
    if (indices)
        midp::AssignCounted(m_SkinIndices, indices);
    if (weights)
        midp::AssignCounted(m_SkinWeights, weights);
}

// Works in three stages: refuse, lay out, install. Every refusal comes before the first setter
// call, so a buffer that returns false is unchanged and still editable. A second Commit also
// returns false.
bool VertexBuffer::Commit()
{
    if (!m_Editable)
        return false;
    if (!m_Positions) {
        QX_LOG(qx::log::warn) << "VertexBuffer: Commit without positions refused\n";
        return false;
    }

    // Noted up front: installing the copies goes through the setters, which
    // replace (and may free) the very arrays and units being copied.
    VertexArray* const normals = m_Normals;
    VertexArray* const colors = m_Colors;
    VertexArray* const units[kTextureUnits] = {m_TexCoords[0] ? m_TexCoords[0]->GetArray() : nullptr,
                                               m_TexCoords[1] ? m_TexCoords[1]->GetArray() : nullptr};
    float unitScale[kTextureUnits] = {1.0f, 1.0f};
    float unitBias[kTextureUnits][kTexBiasFloats] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < kTextureUnits; ++i) {
        if (m_TexCoords[i]) {
            unitScale[i] = m_TexCoords[i]->GetScale();
            unitBias[i][0] = m_TexCoords[i]->GetBiasS();
            unitBias[i][1] = m_TexCoords[i]->GetBiasT();
        }
    }

    const VertexArray* attributes[] = {m_Positions, normals, colors, units[0], units[1]};
    // Positions are present here, so m_VertexCount was derived from them. A longer attribute would
    // run past the end of the block; a shorter one is accepted, and its view keeps its own smaller
    // count.
    for (const VertexArray* a : attributes) {
        if (a && a->GetVertexCount() > m_VertexCount) {
            QX_LOG(qx::log::warn) << "VertexBuffer: Commit refused, an attribute of " << a->GetVertexCount()
                                  << " vertices exceeds the " << m_VertexCount << " positions\n";
            return false;
        }
    }

    // Each attribute starts on a multiple of 4. With 6-byte positions, 3-byte normals, 4-byte
    // colours and one 4-byte unit, the offsets are 0, 8, 12 and 16, and the stride is 20; 100
    // vertices then take 2000 bytes.
    const int positionOffset = 0;
    const int normalOffset = RoundUp4(DataSize(m_Positions));
    const int colorOffset = RoundUp4(normalOffset + DataSize(normals));
    const int unit0Offset = RoundUp4(colorOffset + DataSize(colors));
    const int unit1Offset = RoundUp4(unit0Offset + DataSize(units[0]));
    const int stride = RoundUp4(unit1Offset + DataSize(units[1]));

    const int64_t bytes = static_cast<int64_t>(m_VertexCount) * stride;
    if (bytes > std::numeric_limits<int32_t>::max()) {
        QX_LOG(qx::log::warn) << "VertexBuffer: Commit refused, " << bytes << " bytes do not fit in 32 bits\n";
        return false;
    }
    midp::array<signed char> block(static_cast<int32_t>(bytes));
    signed char* base = block.data();

    auto shared = [&](const VertexArray* source, int offset) {
        VertexArray* copy = CreateSharedVertexArray(source, base, offset, stride);
        // Each view holds the block itself, so an array that a user keeps after the buffer is gone
        // still has its storage.
        copy->HoldBlock(block);
        return copy;
    };

    const float scale = m_PositionScale;
    const float bias[3] = {m_PositionBias[0], m_PositionBias[1], m_PositionBias[2]};
    // The view is filled from the old positions before the setter releases them. The other
    // attributes follow the same order, each old array staying referenced by its slot until its
    // copy exists.
    InternalSetPositions(shared(m_Positions, positionOffset), scale, bias[0], bias[1], bias[2]);
    if (normals)
        SetNormals(shared(normals, normalOffset));
    if (colors)
        SetColors(shared(colors, colorOffset));
    const int unitOffsets[kTextureUnits] = {unit0Offset, unit1Offset};
    for (int i = 0; i < kTextureUnits; ++i) {
        if (units[i])
            SetTexCoords(i, shared(units[i], unitOffsets[i]), unitScale[i], unitBias[i]);
    }

    m_InterleavedData = block;
    // Must stay last, because SetNormals, SetColors and SetTexCoords above do nothing once the
    // buffer is locked.
    m_Editable = false;
    return true;
}

// The copy refers to the same arrays, so values later written through one buffer's array show in
// both. A duplicate of a committed buffer receives the shared views, which keep the block alive,
// while its own editable state is not changed.
void VertexBuffer::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Object3D::DuplicateTo(copy, context);
    VertexBuffer* target = static_cast<VertexBuffer*>(copy);
    target->m_DefaultColor = m_DefaultColor;
    // InternalSetPositions does not test the flag itself, so the guard here keeps a locked
    // target's positions in place.
    if (target->m_Editable) {
        target->InternalSetPositions(m_Positions, m_PositionScale, m_PositionBias[0], m_PositionBias[1],
                                     m_PositionBias[2]);
        target->SetColors(m_Colors);
        target->SetNormals(m_Normals);
    }
    for (int i = 0; i < kTextureUnits; ++i) {
        const VertexArrayTextureUnit* u = m_TexCoords[i];
        if (u) {
            const float bias[kTexBiasFloats] = {u->GetBiasS(), u->GetBiasT()};
            target->SetTexCoords(i, u->GetArray(), u->GetScale(), bias);
        } else {
            // Clears a unit the target may already have, so that the two buffers end up with the
            // same units.
            target->SetTexCoords(i, nullptr, 1.0f, static_cast<const float*>(nullptr));
        }
    }
    // Being unable to clear, this leaves the target's own skin arrays in place wherever the source
    // has none.
    target->SetBoneInfluences(m_SkinIndices, m_SkinWeights);
    target->InternalDeriveVertexCount();
}

}  // namespace m3g
