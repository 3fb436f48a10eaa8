/*
 * Keeps tracked events in one SQLite table, with a Connection and its Statements living for the
 * length of a single operation. CreateDB settles the path and makes sure the file holds the table;
 * the counting, selecting and deleting calls run it first when bDBCreated is unset, and inserting
 * gets there through GetCount. Events come in as dictionaries, are bound column by column, and go
 * out again from SelectEvents with the row number that DeleteEvents takes. dbPath and bDBCreated
 * are the state these calls share, and Reset clears both.
 */
#include "qx/pelio/TrackingStore.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

namespace {

// The order must match kInsert and kSelect, since code works by index: column i binds to parameter
// i + 1 and is read from result column i + 1, result column 0 being the rowid. So "step", index 2,
// is ?3 on the way in and result 3 on the way out.
const char* const kColumns[] = {"session",      "eventType",      "step",         "priority", "eventKeyType01",
                                "eventValue01", "eventKeyType02", "eventValue02", "timestamp"};
// Which columns hold integers; the others hold texts.
const bool kIntegerColumn[] = {false, true, true, true, true, false, true, false, false};
const int kColumnCount = 9;

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS trackingdb (session TEXT, eventType INTEGER, step INTEGER, priority INTEGER, "
    "eventKeyType01 INTEGER, eventValue01 TEXT, eventKeyType02 INTEGER, eventValue02 TEXT, timestamp TEXT)";
// Preparing this is the whole test, as SQLite resolves table and column names then and fails if
// one is missing. It is never stepped.
const char* const kCheckTable =
    "SELECT session, eventType, step, priority, eventKeyType01, eventValue01, eventKeyType02, eventValue02, "
    "timestamp FROM trackingdb LIMIT 0";
const char* const kInsert =
    "INSERT INTO trackingdb (session, eventType, step, priority, eventKeyType01, eventValue01, eventKeyType02, "
    "eventValue02, timestamp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
// Lower priority numbers come first, and rowid settles ties. The session is a text and sorts as
// one, so "10" comes before "9".
const char* const kSelect =
    "SELECT rowid, session, eventType, step, priority, eventKeyType01, eventValue01, eventKeyType02, eventValue02, "
    "timestamp FROM trackingdb ORDER BY priority ASC, session ASC, step ASC, rowid ASC LIMIT ?1";
const char* const kDeleteRow = "DELETE FROM trackingdb WHERE rowid = ?1";
const char* const kDeleteType = "DELETE FROM trackingdb WHERE eventType = ?1";

// The integer at the start of a text, as the event dictionaries carry
// numbers; 0 for a text that does not start with one.
int64_t LeadingInteger(const std::string& text)
{
    // strtoll reports overflow through errno and does not clear it on success, so an old ERANGE
    // would turn a good number into 0. "12abc" gives 12, "abc" gives 0, and a number too large for
    // 64 bits gives 0 rather than the clamped limit.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : static_cast<int64_t>(value);
}

// The store is the user's alone: the file is made 0600 (an older one
// narrowed to it) before SQLite opens it, and SQLite gives its journals the
// file's mode. A link is left for SQLite to refuse.
void MakePrivateFile(const std::string& path)
{
    // Without O_TRUNC an existing store keeps its contents. O_NOFOLLOW makes the open fail on a
    // link, and the quiet return leaves the refusal to SQLITE_OPEN_NOFOLLOW in Connection.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st;
    // The mode given to open applies to new files alone, so an older file is narrowed here. 0644 &
    // 0077 is 0044, so it is changed; 0600 & 0077 is 0, so it is left.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) != 0 &&
        ::fchmod(fd, 0600) != 0)
        QX_LOG(g_PELIOWarn) << "TrackingStore: cannot make the store private: " << std::strerror(errno) << "\n";
    ::close(fd);
}

// One connection, open for one operation.
class Connection {
public:
    // Does not throw on a failed open: m_Db stays null, and Get, Execute and Error each have an
    // answer for that.
    explicit Connection(const std::string& path)
    {
        if (path.empty())
            return;  // SQLite would make a temporary database of its own
        MakePrivateFile(path);
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
        if (sqlite3_open_v2(path.c_str(), &m_Db, flags, nullptr) != SQLITE_OK) {
            QX_LOG(g_PELIOWarn) << "Error while opening Database: '" << (m_Db ? sqlite3_errmsg(m_Db) : "no memory")
                                << "'\n";
            // SQLite can hand back a handle even when the open fails, and it must still be closed.
            // The message above is read first because it belongs to that handle.
            sqlite3_close(m_Db);
            m_Db = nullptr;
            return;
        }
        // Another connection's lock is waited for, up to 1000 ms, before a statement fails as
        // busy.
        sqlite3_busy_timeout(m_Db, 1000);
        // Sorts and journals of statements stay in memory, never in the
        // system's shared temporary folder.
        sqlite3_exec(m_Db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    }
    ~Connection() { sqlite3_close(m_Db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Get() const { return m_Db; }
    bool Execute(const char* sql) const { return m_Db && sqlite3_exec(m_Db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    const char* Error() const { return m_Db ? sqlite3_errmsg(m_Db) : "not open"; }

private:
    sqlite3* m_Db = nullptr;
};

// One prepared statement; Get is null when the connection is not open or the SQL does not compile.
// Declare it after its Connection, so that it is finalized first: sqlite3_close refuses to close a
// connection that still has statements.
class Statement {
public:
    Statement(const Connection& connection, const char* sql)
    {
        if (connection.Get() && sqlite3_prepare_v2(connection.Get(), sql, -1, &m_Statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_Statement);
            m_Statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_Statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* Get() const { return m_Statement; }

private:
    sqlite3_stmt* m_Statement = nullptr;
};

// Copies a column out, since SQLite's buffer lasts only until the next step or conversion. The
// text must be asked for before the byte count, because that call turns an integer into its
// decimal text and the count then refers to it: integer 42 gives "42", 2 bytes. NULL gives an
// empty string.
std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int bytes = sqlite3_column_bytes(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)) : std::string();
}

}  // namespace

// Touches no file and does not call sellId yet; CreateDB asks it when it builds the path.
void TrackingStore::Reset(const std::string& documentPath, const boost::function<int32_t()>& sellId)
{
    dbPath.clear();
    bDBCreated = false;
    m_DocumentPath = documentPath;
    m_SellId = sellId;
}

// Sorts what lies at the path into four cases: nothing there, so a store is made; an empty file,
// removed and made anew; a file with the expected columns, kept; any other regular file, renamed
// and replaced. Something that is not a regular file is left alone and the call fails.
bool TrackingStore::CreateDB()
{
    if (m_DocumentPath.empty()) {
        // Never a store at the file system's root.
        QX_LOG(g_PELIOWarn) << "Error!!!!! Not able to create tracking dabase -- no documents folder\n";
        bDBCreated = true;
        return false;
    }
    if (dbPath.empty()) {
        // Asked while dbPath is empty, so a sell id that changes later does not move the store
        // before the next Reset. Id 7 gives "7_trackingdb.sqlite"; -1, or no callback, gives the
        // plain name.
        const int32_t sellId = m_SellId ? m_SellId() : -1;
        if (sellId == -1) {
            QX_LOG(g_PELIOWarn) << "Warning!!!!Creating DB: App Sell Id is Not Set.\n";
            dbPath = m_DocumentPath + "/trackingdb.sqlite";
        } else {
            dbPath = m_DocumentPath + "/" + std::to_string(sellId) + "_trackingdb.sqlite";
        }
    }
    // Set before the outcome is known: the flag says that preparation was tried, and the other
    // operations do not run it again until Reset.
    bDBCreated = true;

    struct stat info;
    // lstat looks at a link itself rather than its target, so a link fails the regular-file test
    // below.
    if (lstat(dbPath.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            QX_LOG(g_PELIOWarn) << "Error!!!!! Not able to create tracking dabase -- " << dbPath
                                << " is no plain file\n";
            return false;
        }
        // SQLite takes an empty file for a valid database without tables. The check would fail on
        // it and there is nothing in it worth setting aside.
        if (info.st_size == 0) {
            QX_LOG(g_PELIOTrace) << "DB File Exists but contents are exmpty\n";
            std::remove(dbPath.c_str());
        } else {
            bool good = false;
            {
                // The inner scope ends the statement and the connection before the rename, so the
                // file is not moved while SQLite has it open.
                Connection connection(dbPath);
                Statement check(connection, kCheckTable);
                good = check.Get() != nullptr;
            }
            if (good) {
                QX_LOG(g_PELIOTrace) << "DB File Exists and contents are good.\n";
                return true;
            }
            const std::string aside = dbPath + ".bad";
            QX_LOG(g_PELIOWarn) << "Tracking store: " << dbPath << " holds no event table; moved to " << aside
                                << " and a new store made\n";
            // rename replaces an earlier ".bad" file, so just the latest one set aside is kept.
            if (std::rename(dbPath.c_str(), aside.c_str()) != 0) {
                QX_LOG(g_PELIOWarn) << "Error!!!!! Not able to create tracking dabase -- " << std::strerror(errno)
                                    << "\n";
                return false;
            }
        }
    }
    Connection connection(dbPath);
    if (!connection.Execute(kCreateTable)) {
        QX_LOG(g_PELIOWarn) << "Error!!!!! Not able to create tracking dabase -- " << connection.Error() << "\n";
        std::remove(dbPath.c_str());
        return false;
    }
    return true;
}

// Returns 0 for an empty table and equally when the store cannot be opened or read.
int TrackingStore::GetCount()
{
    if (!bDBCreated)
        CreateDB();
    Connection connection(dbPath);
    Statement count(connection, "SELECT COUNT(*) FROM trackingdb");
    if (!count.Get() || sqlite3_step(count.Get()) != SQLITE_ROW)
        return 0;
    return static_cast<int>(sqlite3_column_int64(count.Get(), 0));
}

int TrackingStore::InsertEvents(const std::vector<Dictionary>& events)
{
    // GetCount also prepares the store when needed, which is why there is no bDBCreated test here.
    int stored = GetCount();
    QX_LOG(g_PELIOTrace) << "Events in DB Store: " << stored << "\n";
    if (stored >= kMaxRows || events.empty()) {
        QX_LOG(g_PELIOTrace) << "Events Array Count: " << static_cast<int>(events.size()) << "\n";
        return 0;
    }
    Connection connection(dbPath);
    Statement insert(connection, kInsert);
    if (!insert.Get()) {
        QX_LOG(g_PELIOWarn) << "Failed to create insert statement '" << connection.Error() << "'\n";
        return 0;
    }
    // One transaction spares a commit for each row. If BEGIN fails, the inserts still run, each
    // committing by itself, and the COMMIT below is skipped.
    const bool inTransaction = connection.Execute("BEGIN");
    int inserted = 0;
    sqlite3_int64 lastRow = 0;
    for (const Dictionary& event : events) {
        for (int column = 0; column < kColumnCount; ++column) {
            // A key the event lacks is stored as an empty text, or as 0 in an integer column.
            const auto it = event.find(kColumns[column]);
            const std::string value = it == event.end() ? std::string() : it->second;
            // SQLite numbers parameters from 1, hence column + 1. SQLITE_TRANSIENT has it copy the
            // text, because `value` is gone before the statement is stepped.
            if (kIntegerColumn[column])
                sqlite3_bind_int64(insert.Get(), column + 1, LeadingInteger(value));
            else
                sqlite3_bind_text(insert.Get(), column + 1, value.c_str(), static_cast<int>(value.size()),
                                  SQLITE_TRANSIENT);
        }
        // A row that fails is logged and left out of the count, and the loop goes on with the next
        // event.
        if (sqlite3_step(insert.Get()) == SQLITE_DONE) {
            ++inserted;
            ++stored;
            lastRow = sqlite3_last_insert_rowid(connection.Get());
        } else {
            QX_LOG(g_PELIOWarn) << "Error while inserting data '" << connection.Error() << "'\n";
        }
        // A stepped statement must be reset before it can take new values.
        sqlite3_reset(insert.Get());
        sqlite3_clear_bindings(insert.Get());
        // Tested after the insert and with >, so the store can end one row above the limit: from
        // 9999 rows, the first insert gives 10000 and goes on, the second gives 10001 and stops.
        if (stored > kMaxRows)
            break;
    }
    // When the commit fails the rows are rolled back, so 0 is returned whatever was counted.
    if (inTransaction && !connection.Execute("COMMIT")) {
        QX_LOG(g_PELIOWarn) << "Error while inserting data '" << connection.Error() << "'\n";
        connection.Execute("ROLLBACK");
        return 0;
    }
    QX_LOG(g_PELIOTrace) << "Last ROW Inserted at '" << static_cast<int>(lastRow) << "'\n";
    return inserted;
}

// Reads without removing: the events stay stored until DeleteEvents gets their rowids. SQLite
// takes a negative limit as no limit.
std::vector<TrackedEvent> TrackingStore::SelectEvents(int limit)
{
    std::vector<TrackedEvent> events;
    if (!bDBCreated)
        CreateDB();
    QX_LOG(g_PELIOTrace) << "Selecting Events Count '" << limit << "'\n";
    Connection connection(dbPath);
    Statement select(connection, kSelect);
    if (!select.Get())
        return events;
    sqlite3_bind_int(select.Get(), 1, limit);
    // Stops at the first result that is not a row, so an error midway returns the events read so
    // far.
    while (sqlite3_step(select.Get()) == SQLITE_ROW) {
        TrackedEvent event;
        event.rowid = sqlite3_column_int64(select.Get(), 0);
        for (int column = 0; column < kColumnCount; ++column) {
            if (column == 3)
                continue;  // the priority orders the rows; it does not go out
            event.fields[kColumns[column]] = ColumnText(select.Get(), column + 1);
        }
        events.push_back(event);
    }
    QX_LOG(g_PELIOTrace) << "Selected Events Count '" << static_cast<int>(events.size()) << "'\n";
    return events;
}

int TrackingStore::DeleteEvents(const std::vector<int64_t>& rowids)
{
    if (!bDBCreated)
        CreateDB();
    Connection connection(dbPath);
    Statement remove(connection, kDeleteRow);
    // Unlike the inserts, a delete does not go ahead without its transaction, because -1 promises
    // that nothing was deleted.
    if (!remove.Get() || !connection.Execute("BEGIN")) {
        QX_LOG(g_PELIOWarn) << "Error while deleting data '" << connection.Error() << "'\n";
        return -1;
    }
    int deleted = 0;
    for (const int64_t rowid : rowids) {
        sqlite3_bind_int64(remove.Get(), 1, rowid);
        if (sqlite3_step(remove.Get()) != SQLITE_DONE) {
            QX_LOG(g_PELIOWarn) << "Error while deleting data '" << connection.Error() << "'\n";
            connection.Execute("ROLLBACK");
            return -1;
        }
        // Counts rows really removed: a rowid that is absent or repeated adds 0. With rows 5 and 9
        // stored, the list 5, 5, 9 returns 2.
        deleted += sqlite3_changes(connection.Get());
        sqlite3_reset(remove.Get());
    }
    if (!connection.Execute("COMMIT")) {
        QX_LOG(g_PELIOWarn) << "Error while deleting data '" << connection.Error() << "'\n";
        connection.Execute("ROLLBACK");
        return -1;
    }
    QX_LOG(g_PELIOTrace) << "'" << deleted << "' events deleted\n";
    return deleted;
}

// Collects the rejected types from the scanned rows, then deletes by type, which also reaches rows
// beyond the scan. A rejected type that occurs solely beyond the scan stays for a later call.
void TrackingStore::RemoveDisabledEvents(const boost::function<bool(int32_t eventType)>& allow)
{
    if (!bDBCreated || !allow)
        return;
    // A set, so a type found in many rows is deleted once, though `allow` is asked for each row.
    std::set<int64_t> disabled;
    for (const TrackedEvent& event : SelectEvents(kPurgeScanRows)) {
        const auto it = event.fields.find("eventType");
        const int64_t type = it == event.fields.end() ? 0 : LeadingInteger(it->second);
        if (!allow(static_cast<int32_t>(type)))
            disabled.insert(type);
    }
    QX_LOG(g_PELIOTrace) << "Removing " << static_cast<int>(disabled.size()) << " Disabled Events\n";
    if (disabled.empty())
        return;
    Connection connection(dbPath);
    Statement remove(connection, kDeleteType);
    if (!remove.Get()) {
        QX_LOG(g_PELIOWarn) << "Remove Disabled Events : Unable to prepare statement.\n";
        return;
    }
    // There is no enclosing transaction: each type's delete commits by itself, and those done
    // before a failure stand.
    for (const int64_t type : disabled) {
        sqlite3_bind_int64(remove.Get(), 1, type);
        if (sqlite3_step(remove.Get()) != SQLITE_DONE) {
            QX_LOG(g_PELIOWarn) << "Remove Disabled Events : Unable to execute statement.\n";
            return;
        }
        sqlite3_reset(remove.Get());
    }
}

}  // namespace pelio
}  // namespace qx
