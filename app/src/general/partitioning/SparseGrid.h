#pragma once
// A flat list of horizontal rectangles. Piece lookups run many times a
// frame; the entries keep their own copies of the rectangles so a lookup
// never touches the items. Entries stay in the order they were added: of
// equal answers the earlier entry wins. Not locked: owned by one track.
//
// A lookup reads the entries of one cell of a uniform grid over the
// rectangles (each entry listed, in order, in every cell its rectangle
// meets), so that its cost stays the same on a longer track; the grid is
// built at the first lookup after an Add. A point in no cell's rectangle,
// or a nearest entry that does not hold the point, is answered by one pass
// over every entry, as are all lookups where the rectangles are not finite
// or would fill too many cells. The answers are the pass's in every case.
//
// Rectangles the grid cannot hold are refused by it with a log line before
// it allocates anything, and the entries stay in the list (the pass still
// answers for them): an inverted one (a maximum below its minimum on
// either axis) holds no point and is left out of every cell; one that is
// not finite, or rectangles that would fill more than the cells' cap, leave
// every lookup to the pass.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "qx/log/LogBuffer.h"
#include "vectormath/Vector3.h"

namespace general {
namespace partitioning {

// The grid's warning channel ("partitioning/SparseGrid/warn").
qx::log::LogBuffer& SparseGridWarn();

template <class Item>
class SparseGrid {
public:
    struct Entry {
        Vectormath::Aos::Vector3 minimum;
        Vectormath::Aos::Vector3 maximum;
        Item item;
    };

    // The y of both corners is dropped: height plays no part in a lookup.
    void Add(const Vectormath::Aos::Vector3& minimum, const Vectormath::Aos::Vector3& maximum, const Item& item)
    {
        Entry entry{minimum, maximum, item};
        entry.minimum.setY(0.0f);
        entry.maximum.setY(0.0f);
        if (!IsFinite(entry))
            QX_LOG(SparseGridWarn()) << "SparseGrid: rectangle " << m_Entries.size() << " ("
                                     << entry.minimum.getX() << ", " << entry.minimum.getZ() << ") to ("
                                     << entry.maximum.getX() << ", " << entry.maximum.getZ()
                                     << ") is not finite; lookups pass over every entry\n";
        else if (IsInverted(entry))
            QX_LOG(SparseGridWarn()) << "SparseGrid: rectangle " << m_Entries.size() << " ("
                                     << entry.minimum.getX() << ", " << entry.minimum.getZ() << ") to ("
                                     << entry.maximum.getX() << ", " << entry.maximum.getZ()
                                     << ") is inverted; it holds no point and is left out of the grid\n";
        m_Entries.push_back(entry);
        m_GridBuilt = false;
    }

    // Whether lookups go through the grid's cells (built at the first lookup
    // after an Add), for tests.
    bool IsGridUsable() const
    {
        if (!m_GridBuilt)
            InternalBuildGrid();
        return m_GridUsable;
    }

    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    bool IsEmpty() const { return m_Entries.empty(); }

    // The entry nearest p in the X-Z plane, distance 0 inside or on the
    // border; null without entries.
    const Entry* FindNearest(const Vectormath::Aos::Vector3& p) const
    {
        // Away from the axes a distance is 0 only for a rectangle that holds
        // the point (no square of a difference between two floats there is
        // small enough to round to 0), and every such rectangle is in the
        // point's cell: the first of them is the pass's answer.
        if (std::fabs(p.getX()) >= kAwayFromAxes && std::fabs(p.getZ()) >= kAwayFromAxes) {
            bool inGrid = false;
            if (const Entry* holding = InternalFindContainingInGrid(p, inGrid))
                return holding;
        }
        return InternalFindNearestByPass(p);
    }

    // The first entry whose rectangle holds p, borders included; null when
    // none does.
    const Entry* FindContaining(const Vectormath::Aos::Vector3& p) const
    {
        bool inGrid = false;
        const Entry* holding = InternalFindContainingInGrid(p, inGrid);
        return inGrid ? holding : InternalFindContainingByPass(p);
    }

private:
    // Cells along each axis at most, and entries listed per entry on
    // average at most, before lookups go back to the pass.
    static constexpr int kMaxCellsPerAxis = 128;
    static constexpr size_t kMaxListingsPerEntry = 64;
    // Entries a grid indexes at most (its listings are 32-bit).
    static constexpr size_t kMaxGridEntries = size_t(1) << 24;
    static constexpr float kAwayFromAxes = 1e-3f;

    static bool IsFinite(const Entry& entry)
    {
        return std::isfinite(entry.minimum.getX()) && std::isfinite(entry.minimum.getZ()) &&
               std::isfinite(entry.maximum.getX()) && std::isfinite(entry.maximum.getZ());
    }
    // A finite rectangle with a maximum below its minimum: it holds no point.
    static bool IsInverted(const Entry& entry)
    {
        return entry.maximum.getX() < entry.minimum.getX() || entry.maximum.getZ() < entry.minimum.getZ();
    }

    const Entry* InternalFindNearestByPass(const Vectormath::Aos::Vector3& p) const
    {
        const Entry* best = nullptr;
        float bestDistance = FLT_MAX;
        for (const Entry& entry : m_Entries) {
            float dx = entry.minimum.getX() - p.getX();
            if (p.getX() - entry.maximum.getX() > dx)
                dx = p.getX() - entry.maximum.getX();
            float dz = entry.minimum.getZ() - p.getZ();
            if (p.getZ() - entry.maximum.getZ() > dz)
                dz = p.getZ() - entry.maximum.getZ();
            if (dx < 0.0f)
                dx = 0.0f;
            if (dz < 0.0f)
                dz = 0.0f;
            const float distance = dx * dx + dz * dz;
            if (distance < bestDistance) {
                best = &entry;
                bestDistance = distance;
                if (distance == 0.0f)
                    break;
            }
        }
        return best;
    }

    static bool Holds(const Entry& entry, const Vectormath::Aos::Vector3& p)
    {
        return entry.minimum.getX() <= p.getX() && p.getX() <= entry.maximum.getX() &&
               entry.minimum.getZ() <= p.getZ() && p.getZ() <= entry.maximum.getZ();
    }

    const Entry* InternalFindContainingByPass(const Vectormath::Aos::Vector3& p) const
    {
        for (const Entry& entry : m_Entries)
            if (Holds(entry, p))
                return &entry;
        return nullptr;
    }

    // The first entry of p's cell that holds p; inGrid false (and null)
    // where the grid cannot answer. A point outside every rectangle's
    // bounds is in none of them.
    const Entry* InternalFindContainingInGrid(const Vectormath::Aos::Vector3& p, bool& inGrid) const
    {
        if (!m_GridBuilt)
            InternalBuildGrid();
        inGrid = false;
        if (!m_GridUsable || !std::isfinite(p.getX()) || !std::isfinite(p.getZ()))
            return nullptr;
        inGrid = true;
        if (p.getX() < m_MinX || p.getX() > m_MaxX || p.getZ() < m_MinZ || p.getZ() > m_MaxZ)
            return nullptr;
        const size_t cell = static_cast<size_t>(CellZ(p.getZ())) * m_CellsX + CellX(p.getX());
        for (uint32_t k = m_CellStarts[cell]; k < m_CellStarts[cell + 1]; ++k) {
            const Entry& entry = m_Entries[m_CellEntries[k]];
            if (Holds(entry, p))
                return &entry;
        }
        return nullptr;
    }

    // Monotonic in the coordinate, so that a rectangle holding a point
    // spans the point's cell.
    int CellX(float x) const { return CellOf(x, m_MinX, m_CellsX); }
    int CellZ(float z) const { return CellOf(z, m_MinZ, m_CellsZ); }
    int CellOf(float v, float minimum, int cells) const
    {
        const float cell = std::floor((v - minimum) / m_CellSize);
        if (!(cell > 0.0f))
            return 0;
        return cell >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(cell);
    }

    void InternalBuildGrid() const
    {
        m_GridBuilt = true;
        m_GridUsable = false;
        m_CellStarts.clear();
        m_CellEntries.clear();
        if (m_Entries.empty())
            return;
        if (m_Entries.size() > kMaxGridEntries) {
            QX_LOG(SparseGridWarn()) << "SparseGrid: " << m_Entries.size() << " entries, more than the grid's "
                                     << kMaxGridEntries << "; lookups pass over every entry\n";
            return;
        }
        // The bounds and sizes of the rectangles the grid holds: a corner
        // that is not finite refuses the grid (Add said so), an inverted
        // rectangle is left out.
        m_MinX = m_MinZ = FLT_MAX;
        m_MaxX = m_MaxZ = -FLT_MAX;
        double sizes = 0.0;
        size_t held = 0;
        for (const Entry& entry : m_Entries) {
            if (!IsFinite(entry))
                return;
            if (IsInverted(entry))
                continue;
            ++held;
            m_MinX = std::min(m_MinX, entry.minimum.getX());
            m_MinZ = std::min(m_MinZ, entry.minimum.getZ());
            m_MaxX = std::max(m_MaxX, entry.maximum.getX());
            m_MaxZ = std::max(m_MaxZ, entry.maximum.getZ());
            // In double: two finite floats far apart overflow a float.
            sizes += std::max(static_cast<double>(entry.maximum.getX()) - entry.minimum.getX(),
                              static_cast<double>(entry.maximum.getZ()) - entry.minimum.getZ());
        }
        if (held == 0)
            return;
        // About an entry's size a cell, and no more cells than the cap.
        const double extent = std::max(static_cast<double>(m_MaxX) - m_MinX, static_cast<double>(m_MaxZ) - m_MinZ);
        const double cellSize = std::max(sizes / static_cast<double>(held), extent / kMaxCellsPerAxis);
        if (!(cellSize > 0.0) || !(cellSize <= FLT_MAX))
            return;
        m_CellSize = static_cast<float>(cellSize);
        if (!(m_CellSize > 0.0f))
            return;
        m_CellsX = static_cast<int>(std::min<double>(
            kMaxCellsPerAxis, std::floor((static_cast<double>(m_MaxX) - m_MinX) / m_CellSize) + 1.0));
        m_CellsZ = static_cast<int>(std::min<double>(
            kMaxCellsPerAxis, std::floor((static_cast<double>(m_MaxZ) - m_MinZ) / m_CellSize) + 1.0));
        if (m_CellsX < 1 || m_CellsZ < 1)
            return;
        const size_t cells = static_cast<size_t>(m_CellsX) * static_cast<size_t>(m_CellsZ);
        // The listings counted before anything is allocated: cell indices
        // are monotonic, so a held rectangle spans at least its own cell.
        size_t listings = 0;
        for (const Entry& entry : m_Entries) {
            if (IsInverted(entry))
                continue;
            const int across = CellX(entry.maximum.getX()) - CellX(entry.minimum.getX()) + 1;
            const int down = CellZ(entry.maximum.getZ()) - CellZ(entry.minimum.getZ()) + 1;
            if (across < 1 || down < 1)
                return;
            listings += static_cast<size_t>(across) * static_cast<size_t>(down);
        }
        if (listings > kMaxListingsPerEntry * held) {
            QX_LOG(SparseGridWarn()) << "SparseGrid: " << held << " rectangles would fill " << listings
                                     << " cell listings, more than " << kMaxListingsPerEntry
                                     << " each; lookups pass over every entry\n";
            return;
        }
        // Each cell's count, then its start, then the entries in order.
        std::vector<uint32_t> counts(cells + 1, 0);
        for (const Entry& entry : m_Entries) {
            if (IsInverted(entry))
                continue;
            for (int z = CellZ(entry.minimum.getZ()); z <= CellZ(entry.maximum.getZ()); ++z)
                for (int x = CellX(entry.minimum.getX()); x <= CellX(entry.maximum.getX()); ++x)
                    ++counts[static_cast<size_t>(z) * m_CellsX + x];
        }
        m_CellStarts.assign(cells + 1, 0);
        for (size_t c = 0; c < cells; ++c)
            m_CellStarts[c + 1] = m_CellStarts[c] + counts[c];
        m_CellEntries.assign(listings, 0);
        std::vector<uint32_t> next(m_CellStarts.begin(), m_CellStarts.end() - 1);
        for (size_t i = 0; i < m_Entries.size(); ++i) {
            const Entry& entry = m_Entries[i];
            if (IsInverted(entry))
                continue;
            for (int z = CellZ(entry.minimum.getZ()); z <= CellZ(entry.maximum.getZ()); ++z)
                for (int x = CellX(entry.minimum.getX()); x <= CellX(entry.maximum.getX()); ++x)
                    m_CellEntries[next[static_cast<size_t>(z) * m_CellsX + x]++] = static_cast<uint32_t>(i);
        }
        m_GridUsable = true;
    }

    std::vector<Entry> m_Entries;
    // The grid, made from the entries on demand.
    mutable bool m_GridBuilt = false;
    mutable bool m_GridUsable = false;
    mutable float m_MinX = 0.0f;
    mutable float m_MinZ = 0.0f;
    mutable float m_MaxX = 0.0f;
    mutable float m_MaxZ = 0.0f;
    mutable float m_CellSize = 1.0f;
    mutable int m_CellsX = 0;
    mutable int m_CellsZ = 0;
    // Cell c's entries are m_CellEntries[m_CellStarts[c] .. m_CellStarts[c + 1]).
    mutable std::vector<uint32_t> m_CellStarts;
    mutable std::vector<uint32_t> m_CellEntries;
};

}  // namespace partitioning
}  // namespace general
