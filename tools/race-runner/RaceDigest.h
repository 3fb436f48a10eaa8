#pragma once
// The determinism digest of a headless race: FNV-1a (64 bits) over what a
// replay must reproduce bit for bit. Reals go in quantised (positions and
// velocities to 1e-4 m and 1e-4 m/s), so that a digest names a state, not
// the last bits of a float's printing; a NaN or an infinity goes in as a
// marker of its own instead of an undefined conversion.

#include <cstdint>
#include <string>

namespace racerunner {

class RaceDigest {
public:
    static constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
    static constexpr uint64_t kPrime = 1099511628211ull;
    // Quanta per unit of the quantised reals.
    static constexpr double kQuantaPerMetre = 10000.0;

    void AddByte(uint8_t byte)
    {
        m_Hash ^= byte;
        m_Hash *= kPrime;
    }
    // Little-endian, whatever the host.
    void AddInt(int64_t value);
    void AddBool(bool value) { AddByte(value ? 1 : 0); }
    // Rounded to the nearest quantum; a value past the int64 range, a NaN
    // and each infinity have markers of their own.
    void AddQuantised(double value, double quantaPerUnit = kQuantaPerMetre);

    uint64_t Get() const { return m_Hash; }
    // Sixteen lower-case hex digits.
    std::string GetHex() const;

private:
    uint64_t m_Hash = kOffsetBasis;
};

}  // namespace racerunner
