/*
 * Turns a car-state record into its fixed-size byte form and back. Both directions walk the same
 * fields in the same order through a cursor that moves four bytes at a time; no tags or lengths
 * are written, so a field's place follows only from what came before it. Adding, dropping or
 * moving a field therefore has to be done in the writer, the reader and the size and offset
 * constants together.
 */
#include "zarn/multiplayer/records/RaycastCarUpdate.h"

#include <cstring>

#include "qx/log/Guard.h"
#include "zarn/multiplayer/MultiplayerLog.h"

namespace zarn {
namespace multiplayer {

namespace {

// Writes 32-bit fields one after another, least significant byte first.
class FieldWriter {
public:
    explicit FieldWriter(uint8_t* out) : m_Out(out) {}

    void U32(uint32_t value)
    {
        // Shifting makes the result independent of the host's byte order: 0x04030201 goes out as
        // 01 02 03 04.
        for (int i = 0; i < 4; ++i)
            m_Out[m_Offset++] = static_cast<uint8_t>(value >> (8 * i));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value)
    {
        uint32_t bits;
        // Copying the bits keeps the float's exact pattern and avoids reading it through an
        // integer pointer, which C++ aliasing rules forbid.
        std::memcpy(&bits, &value, sizeof(bits));
        U32(bits);
    }
    void F32s(const float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            F32(values[i]);
    }
private:
    uint8_t* m_Out;
    size_t m_Offset = 0;
};

class FieldReader {
public:
    explicit FieldReader(const uint8_t* bytes) : m_Bytes(bytes) {}

    uint32_t U32()
    {
        uint32_t value = 0;
        // The cast comes before the shift, so that a byte of 0x80 or more is not shifted into the
        // sign bit of an int.
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(m_Bytes[m_Offset++]) << (8 * i);
        return value;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    void F32s(float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            values[i] = F32();
    }
private:
    const uint8_t* m_Bytes;
    size_t m_Offset = 0;
};

}  // namespace

void WriteRaycastCarUpdate(const RaycastCarUpdate& record, uint8_t* out)
{
    // The cursor checks no bounds, so out must have room for RaycastCarUpdate::kSize bytes.
    FieldWriter writer(out);
    writer.I32(record.timeStamp);

    const InputState& input = record.input;
    for (float value : {input.steering, input.throttle, input.brake, input.handbrake, input.reverse, input.driftFactor})
        writer.F32(value);

    const PhysicsState& physics = record.physics;
    writer.F32s(physics.position, 3);
    writer.F32s(physics.rotation, 4);
    writer.F32s(physics.linearVelocity, 3);
    writer.F32s(physics.angularVelocity, 3);
    writer.F32s(physics.gravityForce, 3);
    writer.F32(physics.angularDamping);

    const EngineState& engine = record.engine;
    writer.I32(engine.clutch.state);
    writer.F32(engine.clutch.value);
    writer.F32(engine.clutch.releaseDelay);
    writer.F32(engine.clutch.duration);
    writer.I32(engine.currentGear);
    writer.I32(engine.targetGear);

    writer.F32(record.scoring.health);

    for (const PowerupStateUpdate& gadget : record.powerups.records) {
        writer.I32(gadget.state);
        // With the state word in front a gadget takes 1 + 5 words, 24 bytes, and four of them fill
        // offsets 124 to 220.
        for (int word = 0; word < RaycastCarUpdate::kPowerupWireWords; ++word)
            writer.U32(gadget.update.words[word]);
    }
}

bool ReadRaycastCarUpdate(const uint8_t* bytes, size_t size, RaycastCarUpdate& out)
{
    // This exact size check is what lets FieldReader go without bounds checks of its own.
    QX_FAIL_COND_V(!bytes || size != RaycastCarUpdate::kSize, g_RaycastCarSyncWarn, false,
                   "car-state record of " << size << " bytes");
    RaycastCarUpdate record;
    FieldReader reader(bytes);
    record.timeStamp = reader.I32();

    InputState& input = record.input;
    for (float* value : {&input.steering, &input.throttle, &input.brake, &input.handbrake, &input.reverse,
                         &input.driftFactor})
        *value = reader.F32();

    PhysicsState& physics = record.physics;
    reader.F32s(physics.position, 3);
    reader.F32s(physics.rotation, 4);
    reader.F32s(physics.linearVelocity, 3);
    reader.F32s(physics.angularVelocity, 3);
    reader.F32s(physics.gravityForce, 3);
    physics.angularDamping = reader.F32();

    EngineState& engine = record.engine;
    engine.clutch.state = reader.I32();
    engine.clutch.value = reader.F32();
    engine.clutch.releaseDelay = reader.F32();
    engine.clutch.duration = reader.F32();
    engine.currentGear = reader.I32();
    engine.targetGear = reader.I32();

    record.scoring.health = reader.F32();

    for (PowerupStateUpdate& gadget : record.powerups.records) {
        gadget.state = reader.I32();
        for (int word = 0; word < RaycastCarUpdate::kPowerupWireWords; ++word)
            gadget.update.words[word] = reader.U32();
    }
    out = record;
    return true;
}

}  // namespace multiplayer
}  // namespace zarn
