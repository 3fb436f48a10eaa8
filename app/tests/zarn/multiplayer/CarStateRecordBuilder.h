#pragma once
// Car-state records (game packet 1001) built byte by byte from the record's
// table, apart from the game's own writer, so the reader and writer are
// checked against the layout rather than against each other. Header-only:
// the benchmarks share it.
//
//   CarStateRecordBuilder().TimeStamp(40).Position(1, 2, 3).Gears(2, 3).Bytes()

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace mptest {

class CarStateRecordBuilder {
public:
    static constexpr size_t kSize = 220;

    CarStateRecordBuilder() : m_Bytes(kSize, 0)
    {
        // A valid record by default: an upright car at rest in neutral.
        Rotation(0.0f, 0.0f, 0.0f, 1.0f);
        Clutch(0, 0.0f, 0.0f, 0.0f);
        Gears(1, 1);
    }

    CarStateRecordBuilder& TimeStamp(int32_t milliseconds) { return I32(0, milliseconds); }
    // 0 steering, 1 throttle, 2 brake, 3 handbrake, 4 reverse, 5 drift.
    CarStateRecordBuilder& Input(int index, float value) { return F32(4 + 4 * index, value); }
    CarStateRecordBuilder& Position(float x, float y, float z) { return F32s(28, {x, y, z}); }
    CarStateRecordBuilder& Rotation(float x, float y, float z, float w) { return F32s(40, {x, y, z, w}); }
    CarStateRecordBuilder& LinearVelocity(float x, float y, float z) { return F32s(56, {x, y, z}); }
    CarStateRecordBuilder& AngularVelocity(float x, float y, float z) { return F32s(68, {x, y, z}); }
    CarStateRecordBuilder& GravityForce(float x, float y, float z) { return F32s(80, {x, y, z}); }
    CarStateRecordBuilder& AngularDamping(float value) { return F32(92, value); }
    CarStateRecordBuilder& Clutch(int32_t state, float value, float releaseDelay, float duration)
    {
        I32(96, state);
        return F32s(100, {value, releaseDelay, duration});
    }
    CarStateRecordBuilder& Gears(int32_t current, int32_t target)
    {
        I32(112, current);
        return I32(116, target);
    }
    CarStateRecordBuilder& Health(float value) { return F32(120, value); }
    // Record 0 to 3: the state word, then the gadget's first five words.
    CarStateRecordBuilder& Gadget(int record, int32_t state, const std::vector<uint32_t>& words)
    {
        const size_t base = 124 + 24 * static_cast<size_t>(record);
        I32(base, state);
        for (size_t i = 0; i < words.size() && i < 5; ++i)
            U32(base + 4 + 4 * i, words[i]);
        return *this;
    }
    // Any float field by its byte offset (a corrupt value where the table
    // has a float).
    CarStateRecordBuilder& F32(size_t offset, float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return U32(offset, bits);
    }
    CarStateRecordBuilder& I32(size_t offset, int32_t value) { return U32(offset, static_cast<uint32_t>(value)); }
    CarStateRecordBuilder& U32(size_t offset, uint32_t value)
    {
        for (size_t i = 0; i < 4; ++i)
            m_Bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return *this;
    }

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    // The bytes cut to, or padded with zeros to, another length.
    std::vector<uint8_t> Resized(size_t size) const
    {
        std::vector<uint8_t> bytes = m_Bytes;
        bytes.resize(size, 0);
        return bytes;
    }

private:
    CarStateRecordBuilder& F32s(size_t offset, std::initializer_list<float> values)
    {
        for (float value : values) {
            F32(offset, value);
            offset += 4;
        }
        return *this;
    }

    std::vector<uint8_t> m_Bytes;
};

}  // namespace mptest
