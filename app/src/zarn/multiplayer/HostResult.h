#pragma once
// The two-player result record the host sends the client when its race
// ends (the result packet): four 32-bit words, in order the host's result
// type and rating, then the receiving client's. The race end fills and
// reads the last two; the session adds both result types to the players'
// records.

#include <cstddef>
#include <cstdint>

namespace zarn {
namespace multiplayer {

struct HostResult {
    static constexpr int kWordCount = 4;
    static constexpr size_t kSize = 16;
    static constexpr int kHostResultTypeWord = 0;
    static constexpr int kHostRatingWord = 1;
    static constexpr int kResultTypeWord = 2;
    static constexpr int kRatingWord = 3;

    int32_t m_Words[kWordCount] = {0, 0, 0, 0};

    int32_t GetHostResultType() const { return m_Words[kHostResultTypeWord]; }
    void SetHostResultType(int32_t type) { m_Words[kHostResultTypeWord] = type; }
    int32_t GetHostRating() const { return m_Words[kHostRatingWord]; }
    void SetHostRating(int32_t rating) { m_Words[kHostRatingWord] = rating; }
    int32_t GetResultType() const { return m_Words[kResultTypeWord]; }
    void SetResultType(int32_t type) { m_Words[kResultTypeWord] = type; }
    int32_t GetRating() const { return m_Words[kRatingWord]; }
    void SetRating(int32_t rating) { m_Words[kRatingWord] = rating; }

    // The record's 16 bytes, little-endian words.
    void Write(uint8_t (&bytes)[kSize]) const
    {
        for (int w = 0; w < kWordCount; ++w)
            for (int i = 0; i < 4; ++i)
                bytes[w * 4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(m_Words[w]) >> (8 * i));
    }
    // False, with a log line and out untouched, unless size is exactly 16.
    // The words are taken as they come: the race end checks the result
    // types and ratings it is given.
    static bool Read(const uint8_t* bytes, size_t size, HostResult& out);
};

}  // namespace multiplayer
}  // namespace zarn
