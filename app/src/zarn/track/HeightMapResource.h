#pragma once
// One track piece's road heights: a dense grid of three-unit cells over the
// piece's local X-Z plane, each cell holding the height at its four corners.
// Built once while the track loads (loader thread), then only read by height
// queries on the game thread; nothing changes afterwards, so no lock.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "vectormath/Vector3.h"

namespace qx {
namespace serialization {
class BoundStructLayout;
class Object;
class StructLayout;
}  // namespace serialization
}  // namespace qx

namespace zarn {
namespace track {

// Corners run 1, 2, 3, 4 around the cell: 1 at (x0, z0), 2 at (x0, z0 + 3),
// 3 at (x0 + 3, z0 + 3), 4 at (x0 + 3, z0).
struct HeightMapCornerHeights {
    float CornerHeight1;
    float CornerHeight2;
    float CornerHeight3;
    float CornerHeight4;
};

// A stored cell as read from the file; used only while a grid is built.
struct HeightMapGridSquare {
    int32_t XIndex;
    int32_t ZIndex;
    HeightMapCornerHeights CornerHeights;
};

class HeightMapResource {
public:
    static constexpr float kCellSize = 3.0f;
    // Bounds the grid a file may ask for before anything is allocated: the
    // largest piece is well under a kilometre a side.
    static constexpr int32_t kMaxCellsPerSide = 4096;

    // The in-memory record the stored "HeightMapGridSquare" struct binds to.
    static qx::serialization::StructLayout GridSquareLayout();

    // A grid whose size is out of bounds is logged and left empty, and a
    // square outside the grid (or not readable through the layout) is logged
    // and skipped: such a grid answers false wherever it has no data.
    HeightMapResource(const qx::serialization::Object& grid, const qx::serialization::BoundStructLayout& layout);

    // Local position; true with the height written when the cell under it
    // has data, false (height untouched) otherwise.
    bool get(const Vectormath::Aos::Vector3& position, float& height) const;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

private:
    struct GridSquareEntry {
        bool hasData = false;
        HeightMapCornerHeights heights = {0.0f, 0.0f, 0.0f, 0.0f};
    };

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    float m_GridOffsetX = 0.0f;
    float m_GridOffsetY = 0.0f;
    float m_GridOffsetZ = 0.0f;
    orvostl::vector<GridSquareEntry> m_Cells;
};

}  // namespace track
}  // namespace zarn
