/*
 * Builds a dense grid of cells from a stored list of squares, which need not cover it, and
 * interpolates heights from it. The constructor reads size and offsets, allocates the cells, then
 * has ReadSquare copy each square into a plain struct and files it by its indices. For a query,
 * get picks the cell with CellIndex and blends its corners. Both compute the cell's place in the
 * vector with the same formula, so they must change together.
 */
#include "zarn/track/HeightMapResource.h"

#include <cstddef>

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/BoundStructLayout.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/StructLayout.h"

namespace zarn {
namespace track {

namespace {

namespace sb = qx::serialization;

qx::log::LogBuffer g_Warn("HeightMapResource/warn", &qx::log::warn, true, false);

// The lookup multiplies by the single-precision value nearest one third
// rather than dividing by the cell size; heights were authored against it.
constexpr float kInverseCellSize = 0.33333334f;

// Scales a local coordinate to cells and truncates it toward zero, so that
// the strip just below zero still falls into the first cell, when the side
// has one. The range is checked on the float, before the cast, which also
// turns NaN away.
bool CellIndex(float scaled, int32_t cells, int32_t& index)
{
    // Both bounds are exclusive. With 4 cells, -0.5 truncates to cell 0 and 3.9 to cell 3, while
    // -1.0 and 4.0 are refused.
    if (cells <= 0 || !(scaled > -1.0f && scaled < static_cast<float>(cells)))
        return false;
    index = static_cast<int32_t>(scaled);
    return true;
}

// A writer may repeat the struct definition for each square instead of
// sharing one; a square of another definition of the same name is bound on
// its own rather than lost.
bool ReadSquare(const sb::Object& stored, const sb::BoundStructLayout& layout, HeightMapGridSquare& square)
{
    if (stored.IsNull() || !stored.IsStructured())
        return false;
    // The shared layout fits only squares stored under the definition it was bound to, and the
    // struct index tells whether this is one.
    if (stored.GetStructIndex() == layout.GetStructIndex())
        return layout.Deserialize(stored, &square);
    if (stored.GetStruct().GetName() != qx::String(L"HeightMapGridSquare"))
        return false;
    const sb::BoundStructLayout own(HeightMapResource::GridSquareLayout(), stored.GetStruct());
    return own.Deserialize(stored, &square);
}

}  // namespace

sb::StructLayout HeightMapResource::GridSquareLayout()
{
    // The strings name the fields as stored, while offsetof gives their place in memory. A member
    // may move within its struct freely, but a string changed here no longer matches existing
    // files.
    sb::StructLayout corners;
    corners.AddField(L"CornerHeight1", sb::FieldType::Float, 0,
                     static_cast<int>(offsetof(HeightMapCornerHeights, CornerHeight1)));
    corners.AddField(L"CornerHeight2", sb::FieldType::Float, 0,
                     static_cast<int>(offsetof(HeightMapCornerHeights, CornerHeight2)));
    corners.AddField(L"CornerHeight3", sb::FieldType::Float, 0,
                     static_cast<int>(offsetof(HeightMapCornerHeights, CornerHeight3)));
    corners.AddField(L"CornerHeight4", sb::FieldType::Float, 0,
                     static_cast<int>(offsetof(HeightMapCornerHeights, CornerHeight4)));

    sb::StructLayout square;
    square.AddField(L"XIndex", sb::FieldType::Int32, 0, static_cast<int>(offsetof(HeightMapGridSquare, XIndex)));
    square.AddField(L"ZIndex", sb::FieldType::Int32, 0, static_cast<int>(offsetof(HeightMapGridSquare, ZIndex)));
    square.AddStruct(L"CornerHeights", corners, static_cast<int>(offsetof(HeightMapGridSquare, CornerHeights)));
    return square;
}

HeightMapResource::HeightMapResource(const sb::Object& grid, const sb::BoundStructLayout& layout)
{
    const int32_t width = grid.Get<int32_t>(L"Width", 0);
    const int32_t height = grid.Get<int32_t>(L"Height", 0);
    m_GridOffsetX = grid.Get<float>(L"GridOffsetX", 0.0f);
    m_GridOffsetY = grid.Get<float>(L"GridOffsetY", 0.0f);
    m_GridOffsetZ = grid.Get<float>(L"GridOffsetZ", 0.0f);

    // Refusal leaves the constructor before the size is set, so both sides stay 0 and CellIndex
    // turns every query away. It also keeps a negative side from becoming a huge size_t in the
    // resize below.
    QX_FAIL_COND(width < 0 || height < 0 || width > kMaxCellsPerSide || height > kMaxCellsPerSide, g_Warn,
                 "height map of " << width << " x " << height << " cells is out of bounds, left empty");
    m_Width = width;
    m_Height = height;
    m_Cells.resize(static_cast<size_t>(width) * static_cast<size_t>(height));

    const sb::Array squares = grid.Get<sb::Array>(L"GridSquares");
    const int count = squares.Size();
    for (int i = 0; i < count; ++i) {
        // The indices start at -1 so that a square whose indices were left unwritten fails the
        // range check below instead of landing in cell (0, 0).
        HeightMapGridSquare square = {-1, -1, {0.0f, 0.0f, 0.0f, 0.0f}};
        const sb::Object stored = squares.Get<sb::Object>(i);
        if (!ReadSquare(stored, layout, square)) {
            QX_LOG(g_Warn) << "HeightMapResource: grid square " << i << " is not readable, skipped\n";
            continue;
        }
        if (square.XIndex < 0 || square.XIndex >= m_Width || square.ZIndex < 0 || square.ZIndex >= m_Height) {
            QX_LOG(g_Warn) << "HeightMapResource: grid square " << i << " at (" << square.XIndex << ", "
                           << square.ZIndex << ") lies outside " << m_Width << " x " << m_Height << ", skipped\n";
            continue;
        }
        // Cells lie row after row along X: in a grid 10 wide, square (3, 2) is entry 3 + 10 * 2 =
        // 23. A second square with the same indices overwrites the first.
        GridSquareEntry& entry =
            m_Cells[static_cast<size_t>(square.XIndex) + static_cast<size_t>(m_Width) * static_cast<size_t>(square.ZIndex)];
        entry.hasData = true;
        entry.heights = square.CornerHeights;
    }
}

bool HeightMapResource::get(const Vectormath::Aos::Vector3& position, float& height) const
{
    // The offsets shift the local position so that cell (0, 0) starts at zero. With an offset of
    // 15, a local X of -8 becomes 7, about 2.33 cells, and falls into cell 2. The position's Y
    // plays no part.
    const float a = m_GridOffsetX + position.getX();
    const float b = m_GridOffsetZ + position.getZ();
    int32_t ix = 0;
    int32_t iz = 0;
    if (!CellIndex(a * kInverseCellSize, m_Width, ix) || !CellIndex(b * kInverseCellSize, m_Height, iz))
        return false;
    const GridSquareEntry& entry =
        m_Cells[static_cast<size_t>(ix) + static_cast<size_t>(m_Width) * static_cast<size_t>(iz)];
    // A cell no square filled holds zero heights, which would otherwise pass for road at height 0.
    if (!entry.hasData)
        return false;

    // Fractions of the way across the cell: 7 in cell 2 gives (7 - 6) / 3, about 0.33. In the
    // strip just below zero the index is 0 and the fraction negative, so the first cell's slope is
    // carried on outward.
    const float fz = (b - kCellSize * static_cast<float>(iz)) * kInverseCellSize;
    const float fx = (a - kCellSize * static_cast<float>(ix)) * kInverseCellSize;
    const HeightMapCornerHeights& c = entry.heights;
    // Blends along Z on the cell's two X sides, then along X between them; corner 4 shares its Z
    // with corner 1, so the far side runs from 4 to 3. With corners 0, 2, 4, 2 and both fractions
    // 0.5, low is 1, high is 3 and the height 2.
    const float low = c.CornerHeight1 + fz * (c.CornerHeight2 - c.CornerHeight1);
    const float high = c.CornerHeight4 + fz * (c.CornerHeight3 - c.CornerHeight4);
    height = low + fx * (high - low);
    return true;
}

}  // namespace track
}  // namespace zarn
