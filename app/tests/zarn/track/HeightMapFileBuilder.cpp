/*
 * Turns the added pieces into the object tree of a collection file and serialises it. The tree is
 * built from the leaves up, because an object is linked by the number its creation returned:
 * squares, then grid, then entry, then the collection under the root. Build and BuildString each
 * fill a new object builder, so they leave the pieces as they are and can be called repeatedly.
 */
#include "HeightMapFileBuilder.h"

namespace zarn {
namespace track {
namespace testing {

namespace {

// Writes the values unchecked, which lets tests store a width of -1 or a square outside its grid.
// Pieces of the same name each get their own entry, in the order they were added.
support::SbObjectBuilder Fill(const std::vector<HeightMapFileBuilder::Piece>& pieces)
{
    support::SbObjectBuilder db;
    std::vector<int> entries;
    for (const HeightMapFileBuilder::Piece& piece : pieces) {
        const int entry = db.Bag();
        db.String(entry, "TrackPieceName", piece.name);
        // Without a grid the entry still carries its name, but has no "HeightMapResource" key.
        if (piece.hasGrid) {
            const int grid = db.Bag();
            // Width counts the cells along x, Height those along z.
            db.Int(grid, "Width", piece.width).Int(grid, "Height", piece.height);
            db.Float(grid, "GridOffsetX", piece.offsetX).Float(grid, "GridOffsetY", 0.0f);
            db.Float(grid, "GridOffsetZ", piece.offsetZ);
            std::vector<int> squares;
            for (const HeightMapFileBuilder::Square& square : piece.squares) {
                const int record = db.Record("HeightMapGridSquare");
                db.Int(record, "XIndex", square.x).Int(record, "ZIndex", square.z);
                db.Embedded(record, "CornerHeights", "HeightMapCornerHeights",
                            {{"CornerHeight1", square.corners[0]},
                             {"CornerHeight2", square.corners[1]},
                             {"CornerHeight3", square.corners[2]},
                             {"CornerHeight4", square.corners[3]}});
                squares.push_back(record);
            }
            db.Ref(grid, "GridSquares", db.Array(squares));
            db.Ref(entry, "HeightMapResource", grid);
        }
        entries.push_back(entry);
    }
    const int collection = db.Bag();
    db.Ref(collection, "HeightMapResourceEntries", db.Array(entries));
    db.Ref(support::SbObjectBuilder::kRoot, "HeightMapResourceDatabase", collection);
    return db;
}

}  // namespace

HeightMapFileBuilder& HeightMapFileBuilder::Add(const Piece& piece)
{
    m_Pieces.push_back(piece);
    return *this;
}

support::SbObjectBuilder::Bytes HeightMapFileBuilder::Build() const
{
    return Fill(m_Pieces).Build();
}

std::string HeightMapFileBuilder::BuildString() const
{
    return Fill(m_Pieces).BuildString();
}

}  // namespace testing
}  // namespace track
}  // namespace zarn
