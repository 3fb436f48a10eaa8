#include "qx/Color.h"

#include <cmath>
#include <cstring>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// The single-precision float nearest 1/255; the results below are truncated,
// so the exact factor decides which byte comes out.
const float kOneOver255 = 0.003921569f;

// Beyond this factor a channel difference of 255 no longer fits an int once
// scaled, and converting it would be undefined.
const float kLargestInterpolationFactor = 8388608.0f;

uint8_t LowByte(float truncated)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(truncated)) & 0xFFu);
}

}  // namespace

uint32_t Color::GetPremultipliedABGR() const
{
    uint8_t out[4] = {m_Channels[0], m_Channels[1], m_Channels[2], m_Channels[3]};
    if (m_Channels[kAlpha] != 255) {
        const float f = static_cast<float>(m_Channels[kAlpha]) * kOneOver255;
        for (int i = kRed; i <= kBlue; ++i)
            out[i] = static_cast<uint8_t>(static_cast<float>(m_Channels[i]) * f);
    }
    uint32_t word;
    std::memcpy(&word, out, sizeof word);
    return word;
}

Color Color::Interpolate(const Color& a, const Color& b, float t)
{
    if (!(std::fabs(t) <= kLargestInterpolationFactor)) {
        QX_LOG(qx::log::warn) << "Color: interpolation factor " << t << " out of range, keeping the first colour\n";
        return a;
    }
    Color c;
    for (int i = 0; i < 4; ++i) {
        const float ca = static_cast<float>(a.m_Channels[i]);
        const float cb = static_cast<float>(b.m_Channels[i]);
        c.m_Channels[i] = LowByte(ca + (cb - ca) * t);
    }
    return c;
}

Color Color::Modulate(const Color& a, const Color& b)
{
    Color c;
    for (int i = 0; i < 4; ++i) {
        const float product = static_cast<float>(a.m_Channels[i]) * static_cast<float>(b.m_Channels[i]);
        c.m_Channels[i] = static_cast<uint8_t>(product * kOneOver255);
    }
    return c;
}

}  // namespace qx
