// The tracking store with hostile rows in it, as a damaged or foreign
// store file holds them, and the upload body made of what it hands back:
// texts of any bytes (not UTF-8, NULs, JSON's own marks), numbers that are
// no numbers, and rows written past the store's own insert with blobs,
// reals and NULLs in its columns. Whatever the bytes say: nothing crashes,
// every row selected goes into the body, and the body is UTF-8 JSON that
// the library's own reader takes back with the same number of events.
//
// The input: fields separated by 0xFF bytes, nine to a row in the store's
// column order; a row's first byte chosen as 0x00 to 0x07 writes it raw
// (bit 0: the session as a blob, bit 1: the first value as a real, bit 2:
// the second value as NULL) instead of through the store.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "qx/pelio/OrvoMTX_Controller.h"
#include "qx/pelio/ServiceJson.h"
#include "qx/pelio/TrackingStore.h"
#include "support/TempDir.h"

namespace {

using qx::pelio::Dictionary;
using qx::pelio::JsonValue;
using qx::pelio::TrackedEvent;
using qx::pelio::TrackingStore;

const char* const kColumns[9] = {"session",      "eventType",      "step",         "priority",  "eventKeyType01",
                                 "eventValue01", "eventKeyType02", "eventValue02", "timestamp"};

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "trackingstore: %s\n", what);
    std::abort();
}

std::vector<std::vector<std::string>> Rows(const uint8_t* data, size_t size)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF)
            fields.emplace_back();
        else
            fields.back().push_back(static_cast<char>(data[i]));
    }
    std::vector<std::vector<std::string>> rows;
    for (size_t at = 0; at + 9 <= fields.size() && rows.size() < 64; at += 9)
        rows.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(at),
                          fields.begin() + static_cast<std::ptrdiff_t>(at + 9));
    return rows;
}

// A row as a foreign writer puts it, past the store's insert.
void WriteRaw(sqlite3* db, const std::vector<std::string>& row, unsigned how)
{
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO trackingdb (session, eventType, step, priority, eventKeyType01, eventValue01, "
                           "eventKeyType02, eventValue02, timestamp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                           -1, &insert, nullptr) != SQLITE_OK)
        return;
    for (int c = 0; c < 9; ++c) {
        const std::string& text = row[static_cast<size_t>(c)];
        if (c == 0 && (how & 1))
            sqlite3_bind_blob(insert, c + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        else if (c == 5 && (how & 2))
            sqlite3_bind_double(insert, c + 1, text.empty() ? 0.5 : static_cast<double>(text[0]) / 3.0);
        else if (c == 7 && (how & 4))
            sqlite3_bind_null(insert, c + 1);
        else
            sqlite3_bind_text(insert, c + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(insert);
    sqlite3_finalize(insert);
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const std::vector<std::vector<std::string>> rows = Rows(data, size);
    if (rows.empty())
        return false;
    qx::testsupport::TempDir dir;
    TrackingStore store;
    store.Reset(dir.Path(), [] { return 3; });
    Require(store.CreateDB(), "no store in an empty folder");
    std::vector<Dictionary> viaStore;
    std::vector<std::pair<std::vector<std::string>, unsigned>> raw;
    for (const std::vector<std::string>& row : rows) {
        if (!row[0].empty() && static_cast<uint8_t>(row[0][0]) < 8) {
            raw.emplace_back(row, static_cast<uint8_t>(row[0][0]));
            continue;
        }
        Dictionary event;
        for (int c = 0; c < 9; ++c)
            event[kColumns[c]] = row[static_cast<size_t>(c)];
        viaStore.push_back(event);
    }
    store.InsertEvents(viaStore);
    if (!raw.empty()) {
        sqlite3* db = nullptr;
        if (sqlite3_open(store.GetPath().c_str(), &db) == SQLITE_OK)
            for (const auto& row : raw)
                WriteRaw(db, row.first, row.second);
        sqlite3_close(db);
    }

    const std::vector<TrackedEvent> events = store.SelectEvents(1000);
    Require(events.size() <= rows.size(), "more rows than were written");
    JsonValue body = JsonValue::Object();
    body.Set("sellId", JsonValue::Number(3));
    body.Set("events", qx::pelio::OrvoMTX_Controller::UploadEvents(events));
    const std::string text = body.Write();
    Require(qx::pelio::IsValidUTF8(text), "an upload body that is not UTF-8");
    JsonValue again;
    Require(JsonValue::Parse(text, again, "fuzz"), "an upload body our own reader refuses");
    Require(again.Find("events") && again.Find("events")->GetItems().size() == events.size(),
            "an upload body with other events than were selected");
    return !events.empty();
}

std::vector<uint8_t> Row(const std::vector<std::string>& fields)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out.push_back(0xFF);
        out.insert(out.end(), fields[i].begin(), fields[i].end());
    }
    return out;
}

std::vector<uint8_t> Rows(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i)
            out.push_back(0xFF);
        const std::vector<uint8_t> row = Row(rows[i]);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

qx::fuzz::Seeds TrackingStoreSeeds()
{
    const std::vector<std::string> plain = {"s1", "7", "1", "5", "3", "race", "0", "", "2026-12-19 10:00:00"};
    const std::vector<std::string> notText = {"s\xC3", "7", "2", "5", "3", "caf\xE9", "4", "\x80\"\\\n", "\xFE"};
    const std::vector<std::string> notNumbers = {"s2", "seven", "-", "99999999999999999999", "3x", "v", "", "w", "t"};
    std::vector<std::string> blob = plain;
    blob[0] = std::string("\x07sess\0ion", 9);
    return {qx::fuzz::Seed(Row(plain)), qx::fuzz::Seed(Rows({plain, notText, plain})),
            qx::fuzz::Seed(Rows({notNumbers, plain})), qx::fuzz::Seed(Rows({blob, notText}))};
}

}  // namespace

QX_FUZZ_TARGET("trackingstore", ReadInput, TrackingStoreSeeds);
