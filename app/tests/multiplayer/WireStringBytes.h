#pragma once
// A 132-byte wire string written from its table, apart from the string's own
// writer: the 32-bit count of units used, then 32 UTF-32 units, every value
// little-endian, unused units zero. The count defaults to the units given;
// Length sets another (a hostile one). Header-only: the fuzz seeds share it.
//
//   WireStringBytes().Unit('H').Unit('i').Bytes()

#include <cstdint>
#include <vector>

namespace mptest {

class WireStringBytes {
public:
    WireStringBytes& Unit(uint32_t unit)
    {
        if (m_Units.size() < 32)
            m_Units.push_back(unit);
        return *this;
    }
    WireStringBytes& Text(const wchar_t* text)
    {
        for (; *text; ++text)
            Unit(static_cast<uint32_t>(*text));
        return *this;
    }
    WireStringBytes& Length(uint32_t length)
    {
        m_Length = length;
        m_LengthSet = true;
        return *this;
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        Put(bytes, m_LengthSet ? m_Length : static_cast<uint32_t>(m_Units.size()));
        for (size_t i = 0; i < 32; ++i)
            Put(bytes, i < m_Units.size() ? m_Units[i] : 0);
        return bytes;
    }

private:
    static void Put(std::vector<uint8_t>& out, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    std::vector<uint32_t> m_Units;
    uint32_t m_Length = 0;
    bool m_LengthSet = false;
};

}  // namespace mptest
