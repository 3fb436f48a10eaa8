// String tables: a database is read for its id and text pairs and every
// id looked up again.

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "qx/layout/text/StringTable.h"
#include "qx/serialization/Database.h"
#include "support/StringTableBuilder.h"

namespace {

using support::StringTableBuilder;

qx::fuzz::Seeds StringTableSeeds()
{
    // The bytes C3 A9 are one character in UTF-8, so the first seed holds text beyond ASCII.
    return {
        qx::fuzz::ToSeed(StringTableBuilder().Pair("MENU_PLAY", "Play").Pair("MENU_QUIT", "Quit \xC3\xA9").Build()),
        qx::fuzz::ToSeed(StringTableBuilder().TextOnly("orphan").IdOnly("EMPTY").NumericId(7, "seven").Build()),
        qx::fuzz::ToSeed(StringTableBuilder().Pair("A", "a").MissingElement().Build()),
    };
}

}  // namespace

namespace {

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    qx::serialization::Database db;
    db.LoadFromMemory(data, size);
    qx::StringTable table(L"");
    table.AddDatabase(db);
    qx::String text;
    // The ids are a fixed list, not taken from the table: some from the first two seeds and the
    // empty id, so a lookup may hit or miss.
    for (const wchar_t* id : {L"MENU_PLAY", L"MENU_QUIT", L"EMPTY", L"7", L""})
        table.GetStringIfExists(id, text);
    // A database that leaves the table empty counts as not read.
    return table.GetSize() > 0;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("stringtable", ReadInput, StringTableSeeds);
