#pragma once
// The two-player result record the host sends the client when its race
// ends (the result packet): four 32-bit words, of which the race end fills
// and reads the last two, the result type and the rating of the receiving
// client's local driver. The first two are the session's.

#include <cstdint>

namespace zarn {
namespace multiplayer {

struct HostResult {
    static constexpr int kWordCount = 4;
    static constexpr int kResultTypeWord = 2;
    static constexpr int kRatingWord = 3;

    int32_t m_Words[kWordCount] = {0, 0, 0, 0};

    int32_t GetResultType() const { return m_Words[kResultTypeWord]; }
    void SetResultType(int32_t type) { m_Words[kResultTypeWord] = type; }
    int32_t GetRating() const { return m_Words[kRatingWord]; }
    void SetRating(int32_t rating) { m_Words[kRatingWord] = rating; }
};

}  // namespace multiplayer
}  // namespace zarn
