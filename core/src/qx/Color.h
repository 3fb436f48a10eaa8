#pragma once
// A colour of four 8-bit channels held as one 32-bit word. The bytes sit in
// memory in the order red, green, blue, alpha: that is what the sprite
// batch's colour array takes directly (four unsigned bytes per vertex, red
// first), so a vector of colours is handed to the renderer as it is.

#include <cstdint>

namespace qx {

class alignas(4) Color {
public:
    // Transparent black, so that a default colour draws nothing.
    constexpr Color() : m_Channels{0, 0, 0, 0} {}
    constexpr Color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : m_Channels{red, green, blue, alpha}
    {
    }

    // Alpha in bits 24-31, red 16-23, green 8-15, blue 0-7: the packing the
    // 3D object model takes for its colours.
    constexpr uint32_t GetARGB() const
    {
        return (static_cast<uint32_t>(m_Channels[kAlpha]) << 24) | (static_cast<uint32_t>(m_Channels[kRed]) << 16) |
               (static_cast<uint32_t>(m_Channels[kGreen]) << 8) | static_cast<uint32_t>(m_Channels[kBlue]);
    }
    void GetARGB(unsigned char& alpha, unsigned char& red, unsigned char& green, unsigned char& blue) const
    {
        alpha = m_Channels[kAlpha];
        red = m_Channels[kRed];
        green = m_Channels[kGreen];
        blue = m_Channels[kBlue];
    }

    // The colour with red, green and blue scaled by alpha, as a word whose
    // bytes in memory are red, green, blue, alpha (the stored order). An
    // opaque colour comes back unchanged.
    uint32_t GetPremultipliedABGR() const;

    // Per channel a + (b - a) * t, truncated toward zero and kept to its low
    // 8 bits; t is not clamped (callers pass 0 to 1).
    static Color Interpolate(const Color& a, const Color& b, float t);
    // Per channel a * b / 255, truncated toward zero.
    static Color Modulate(const Color& a, const Color& b);

    constexpr bool operator==(const Color& o) const
    {
        return m_Channels[0] == o.m_Channels[0] && m_Channels[1] == o.m_Channels[1] &&
               m_Channels[2] == o.m_Channels[2] && m_Channels[3] == o.m_Channels[3];
    }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }

    static const Color INVISIBLE;
    static const Color BLACK;
    static const Color GRAY;
    static const Color LIGHT_GRAY;
    static const Color DARK_GRAY;
    static const Color WHITE;
    static const Color RED;
    static const Color YELLOW;
    static const Color BLUE;
    static const Color MAGENTA;
    static const Color DARK_RED;
    static const Color DARK_YELLOW;
    static const Color DARK_GREEN;
    static const Color DARK_CYAN;
    static const Color DARK_BLUE;
    static const Color GREEN;
    static const Color CYAN;
    static const Color DARK_MAGENTA;

private:
    enum { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };

    uint8_t m_Channels[4];
};

static_assert(sizeof(Color) == 4, "a colour is one 32-bit word");

// Defined here as constants so that they are ready before any static
// initialiser of another file reads them.
inline constexpr Color Color::INVISIBLE{0, 0, 0, 0};
inline constexpr Color Color::BLACK{0, 0, 0, 255};
inline constexpr Color Color::GRAY{128, 128, 128, 255};
inline constexpr Color Color::LIGHT_GRAY{192, 192, 192, 255};
inline constexpr Color Color::DARK_GRAY{64, 64, 64, 255};
inline constexpr Color Color::WHITE{255, 255, 255, 255};
inline constexpr Color Color::RED{255, 0, 0, 255};
inline constexpr Color Color::YELLOW{255, 255, 0, 255};
inline constexpr Color Color::BLUE{0, 0, 255, 255};
inline constexpr Color Color::MAGENTA{255, 0, 255, 255};
inline constexpr Color Color::DARK_RED{128, 0, 0, 255};
inline constexpr Color Color::DARK_YELLOW{128, 128, 0, 255};
inline constexpr Color Color::DARK_GREEN{0, 128, 0, 255};
inline constexpr Color Color::DARK_CYAN{0, 128, 128, 255};
inline constexpr Color Color::DARK_BLUE{0, 0, 128, 255};
inline constexpr Color Color::GREEN{0, 255, 0, 255};
inline constexpr Color Color::CYAN{0, 255, 255, 255};
inline constexpr Color Color::DARK_MAGENTA{128, 0, 128, 255};

}  // namespace qx
