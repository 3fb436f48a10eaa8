#include "general/math/PerlinNoise.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "qx/log/Guard.h"

namespace general {
namespace math {

namespace {

qx::log::LogBuffer g_Warn("math/PerlinNoise/warn", &qx::log::warn, true, false);

constexpr int kMask = PerlinNoise::kTableSize - 1;
// Beyond 2^24 a float has no fraction left: every such t is a whole number,
// where the noise is 0 (and the whole part would no longer fit an int).
constexpr float kLargestFractionalFloat = 16777216.0f;

// glibc's random() before any srandom() call: seed 1 over a 128-byte state.
constexpr unsigned int kUnseededSeed = 1;
constexpr int kGeneratorStateBytes = 128;
// Values drawn per table entry: one 1D gradient, then a 2D and a 3D one
// that the one-dimensional noise does not use but that keep their places
// in the sequence.
constexpr int kUnusedGradientDraws = 2 + 3;

class Generator {
public:
    Generator()
    {
        // initstate_r reads the state record before it fills it.
        m_Data = random_data();
        initstate_r(kUnseededSeed, m_State, sizeof m_State, &m_Data);
    }
    int32_t Next()
    {
        int32_t value = 0;
        random_r(&m_Data, &value);
        return value;
    }

private:
    char m_State[kGeneratorStateBytes];
    random_data m_Data;
};

struct Tables {
    int p[PerlinNoise::kTableSize];
    float g1[PerlinNoise::kTableSize];

    Tables()
    {
        const int b = PerlinNoise::kTableSize;
        Generator random;
        for (int i = 0; i < b; ++i) {
            p[i] = i;
            g1[i] = static_cast<float>(random.Next() % (b + b) - b) / b;
            for (int j = 0; j < kUnusedGradientDraws; ++j)
                random.Next();
        }
        for (int i = b - 1; i > 0; --i) {
            const int j = random.Next() % b;
            const int k = p[i];
            p[i] = p[j];
            p[j] = k;
        }
    }
};

const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

}  // namespace

float PerlinNoise::Noise1(float x)
{
    QX_FAIL_NOT_FINITE_V(g_Warn, 0.0f, x);
    const Tables& tables = GetTables();
    const float t = x + static_cast<float>(kOffset);
    if (!(std::fabs(t) < kLargestFractionalFloat))
        return 0.0f;
    const int whole = static_cast<int>(t);
    const int b0 = whole & kMask;
    const int b1 = (b0 + 1) & kMask;
    const float f = t - static_cast<float>(whole);
    const float u = f * tables.g1[tables.p[b0]];
    const float v = (f - 1.0f) * tables.g1[tables.p[b1]];
    const float s = f * f * (3.0f - 2.0f * f);
    return u + s * (v - u);
}

}  // namespace math
}  // namespace general
