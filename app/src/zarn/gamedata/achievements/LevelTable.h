#pragma once
// Rewards and requirements of an achievement with L levels, and the level
// a live value reaches over them.

#include <cstddef>
#include <initializer_list>

namespace zarn {
namespace gamedata {
namespace achievements {

// A level set from a count: NaN and negatives give 0, anything beyond the
// top gives the top, so no float reaches an undefined conversion.
inline int ClampedLevel(float x, int maxLevel)
{
    if (!(x >= 0.0f))
        return 0;
    return x > static_cast<float>(maxLevel) ? maxLevel : static_cast<int>(x);
}

template <typename T, int L>
class LevelTable {
public:
    LevelTable() : m_Rewards(), m_Requirements() {}

    // Extra entries are ignored, missing ones stay 0.
    void SetRewards(std::initializer_list<int> rewards) { InternalCopy(rewards, m_Rewards); }
    void SetRequirements(std::initializer_list<T> requirements) { InternalCopy(requirements, m_Requirements); }

    // Level n counts from 1; 0 outside 1 to L.
    int GetReward(int level) const { return level >= 1 && level <= L ? m_Rewards[level - 1] : 0; }
    T GetRequirement(int level) const { return level >= 1 && level <= L ? m_Requirements[level - 1] : T(); }

    // The largest level whose requirement value reaches, 0 below level 1.
    int GetThresholdLevel(T value) const {
        int level = 0;
        for (int n = 1; n <= L; ++n) {
            if (value >= m_Requirements[n - 1]) {
                level = n;
            }
        }
        return level;
    }

private:
    template <typename V>
    static void InternalCopy(std::initializer_list<V> from, V (&to)[L]) {
        std::size_t i = 0;
        for (const V& value : from) {
            if (i >= static_cast<std::size_t>(L)) {
                break;
            }
            to[i++] = value;
        }
    }

    int m_Rewards[L];
    T m_Requirements[L];
};

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
