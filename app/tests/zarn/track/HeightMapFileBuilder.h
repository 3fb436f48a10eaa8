#pragma once
// Builds height-map collection files byte by byte from the format tables,
// independently of the game's reader: a root bag with
// "HeightMapResourceDatabase" / "HeightMapResourceEntries", each entry a
// "TrackPieceName" and a "HeightMapResource" grid whose "GridSquares" are
// records of the struct "HeightMapGridSquare" (corner heights stored as
// integers in the embedded "CornerHeights"; the reader converts them).
//
//   HeightMapFileBuilder file;
//   file.Add({"piece_a", 2, 1, 0.0f, 0.0f, {{0, 0, {1, 2, 3, 4}}}});
//   files.AddFile(L"/heights.sb", file.BuildString());

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/SbObjectBuilder.h"

namespace zarn {
namespace track {
namespace testing {

class HeightMapFileBuilder {
public:
    struct Square {
        int32_t x;
        int32_t z;
        std::array<int32_t, 4> corners;
    };
    struct Piece {
        std::string name;
        int32_t width;
        int32_t height;
        float offsetX = 0.0f;
        float offsetZ = 0.0f;
        std::vector<Square> squares = {};
        // False: the entry has no "HeightMapResource" object.
        bool hasGrid = true;
    };

    HeightMapFileBuilder& Add(const Piece& piece);
    support::SbObjectBuilder::Bytes Build() const;
    std::string BuildString() const;

private:
    std::vector<Piece> m_Pieces;
};

}  // namespace testing
}  // namespace track
}  // namespace zarn
