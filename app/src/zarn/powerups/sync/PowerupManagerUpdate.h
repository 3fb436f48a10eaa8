#pragma once
// The gadget part of the two-player car-state record. A racer carries
// gadgets 0 to 3 and a cop 3 to 6, so four records cover either side:
// record 0 for gadgets 0 and 4, 1 for 1 and 5, 2 for 2 and 6, 3 for 3.
//
// In memory a gadget's own part keeps all seven 32-bit words the gadgets
// fill; on the wire each record is 24 bytes: the state word and the first
// five words of the gadget's part (activation count, the flag word and the
// three values the gadgets use). The last two words do not travel and read
// 0 on the receiving side. Plain data.
//
// Named as a part of the two-player record but the gadgets' own value, so it
// sits with them: each gadget fills and takes its words. The wire form is
// zarn/multiplayer/records/RaycastCarUpdate's.

#include <cstdint>
#include <cstring>

namespace zarn {
namespace multiplayer {

// One gadget's own sync data: word 0 the activation count, the rest as each
// gadget defines them (floats are kept as their bits).
struct PowerupUpdate {
    static constexpr int kWordCount = 7;

    uint32_t words[kWordCount] = {};

    int32_t GetActivationCount() const { return static_cast<int32_t>(words[0]); }
    void SetActivationCount(int32_t count) { words[0] = static_cast<uint32_t>(count); }
    float GetFloat(int word) const
    {
        float value;
        std::memcpy(&value, &words[word], sizeof(value));
        return value;
    }
    void SetFloat(int word, float value) { std::memcpy(&words[word], &value, sizeof(value)); }
};

struct PowerupStateUpdate {
    // 0 to 3 (the gadget's use state); the charge phase is not sent.
    int32_t state = 0;
    PowerupUpdate update;
};

struct PowerupManagerUpdate {
    static constexpr int kRecordCount = 4;

    PowerupStateUpdate records[kRecordCount];

    // The record that carries a gadget id (0 to 6).
    static int GetRecordIndex(int powerUp) { return powerUp % kRecordCount; }
};

}  // namespace multiplayer
}  // namespace zarn
