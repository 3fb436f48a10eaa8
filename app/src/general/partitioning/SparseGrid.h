#pragma once
// A flat list of horizontal rectangles with linear lookup. Piece lookups
// run many times a frame; one pass over contiguous fixed-size entries with
// a two-axis test beats a tree for the few hundred pieces of a track, and
// the entries keep their own copies of the rectangles so a scan never
// touches the items. Entries stay in the order they were added: of equal
// answers the earlier entry wins. Not locked: owned by one track.

#include <cfloat>
#include <vector>

#include "vectormath/Vector3.h"

namespace general {
namespace partitioning {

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
        m_Entries.push_back(entry);
    }

    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    bool IsEmpty() const { return m_Entries.empty(); }

    // The entry nearest p in the X-Z plane, distance 0 inside or on the
    // border; null without entries.
    const Entry* FindNearest(const Vectormath::Aos::Vector3& p) const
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

    // The first entry whose rectangle holds p, borders included; null when
    // none does.
    const Entry* FindContaining(const Vectormath::Aos::Vector3& p) const
    {
        for (const Entry& entry : m_Entries)
            if (entry.minimum.getX() <= p.getX() && p.getX() <= entry.maximum.getX() &&
                entry.minimum.getZ() <= p.getZ() && p.getZ() <= entry.maximum.getZ())
                return &entry;
        return nullptr;
    }

private:
    std::vector<Entry> m_Entries;
};

}  // namespace partitioning
}  // namespace general
