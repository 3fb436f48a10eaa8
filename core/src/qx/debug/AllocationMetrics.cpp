/*
 * Keeps a table of live block records and four groups of counters, and prints them as text tables
 * on a log channel. GetAllocationMetrics builds the single instance on first use; Shutdown writes
 * the closing report, after which no new one is built. A summary copies the table under m_Lock,
 * merges records that agree on the chosen fields, sorts the result and prints it, with
 * CompareFields giving both orders. Counters and string texts are read with m_Lock held
 * throughout. Where both locks are needed, m_Lock comes before the channel's write lock.
 */
#include "qx/debug/AllocationMetrics.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <boost/bind/bind.hpp>

#include "qx/debug/DebugMenu.h"

namespace qx {
namespace debug {

// Set once by Shutdown. It tells "not built yet" apart from "already shut down", since the
// instance pointer is null in both states.
bool s_CRTCleanup = false;
AllocationMetrics* AllocationMetrics::s_AllocationMetrics = nullptr;

namespace {

// A plain flag made before any code runs: Shutdown reads it from a static
// destructor.
bool s_FinalReportEnabled = true;
bool s_FinalReportSkippedWhenEmpty = false;

// Text cells: a record without a label shows an empty one.
const char* Text(const char* s)
{
    return s ? s : "";
}

// Only the part of a source path after its last "/".
const char* FileName(const char* path)
{
    // "core/src/A.cpp" gives "A.cpp"; a path without a slash is shown whole, and a null one as an
    // empty cell.
    const char* text = Text(path);
    const char* slash = std::strrchr(text, '/');
    return slash ? slash + 1 : text;
}

// Compares instead of subtracting, so values far apart cannot overflow and unsigned addresses
// order correctly.
template <class T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A null text equals an empty one, so unlabelled records and those with an empty label merge into
// one summary row.
int CompareText(const char* a, const char* b)
{
    return std::strcmp(Text(a), Text(b));
}

// Column layout of the text form.
constexpr int kGroupWidth = 20;
constexpr int kContextWidth = 60;
constexpr int kNumberWidth = 10;
constexpr int kNameWidth = 30;
constexpr int kFileWidth = 30;

// Fields that count merged records rather than select them.
constexpr int kSummaryFields = Allocation::kBytes | Allocation::kCount;
// The eight bits from kId (1) to kLine (128) added together, without kBytes and kCount.
// ReportSummary takes exactly this value to mean one row per block, with no merging.
constexpr int kAllRecordFields = 255;

String Path(const char* text)
{
    return StringFromCString(text);
}

// The wide text a string block holds, as UTF-8: up to its first NUL and
// never past the block's end.
std::string StringBlockText(const Allocation& record)
{
    // A negative size must stop here: the cast to size_t below would turn it into a huge length.
    if (!record.address || record.size <= 0)
        return std::string();
    const wchar_t* first = static_cast<const wchar_t*>(record.address);
    // The size is in bytes, and the division drops a partial last character: with a 4-byte
    // wchar_t, 18 bytes give 4 characters.
    const wchar_t* last = first + static_cast<size_t>(record.size) / sizeof(wchar_t);
    const wchar_t* end = std::find(first, last, L'\0');
    String text(first, end);
    // Control characters become "?" so that a line break inside a string cannot split its table
    // row.
    for (wchar_t& c : text)
        if (c < 0x20 || c == 0x7F)
            c = L'?';
    return StringToStdString(text);
}

}  // namespace

int AllocationMetrics::CompareFields::operator()(const Allocation& a, const Allocation& b) const
{
    const int f = m_Fields;
    int c = 0;
    if (c == 0 && (f & Allocation::kId))
        c = Compare(a.count, b.count);
    if (c == 0 && (f & Allocation::kGroup))
        c = Compare(m_Metrics->GetGroupRank(a.group), m_Metrics->GetGroupRank(b.group));
    if (c == 0 && (f & Allocation::kContext))
        c = CompareText(a.context, b.context);
    // Compared as integers because the language gives no dependable order to pointers into
    // unrelated blocks.
    if (c == 0 && (f & Allocation::kAddress))
        c = Compare(reinterpret_cast<uintptr_t>(a.address), reinterpret_cast<uintptr_t>(b.address));
    if (c == 0 && (f & Allocation::kName))
        c = CompareText(a.name, b.name);
    // The whole path is compared although reports print only its last part, so equal file names
    // from two directories stay separate rows.
    if (c == 0 && (f & Allocation::kFilename))
        c = CompareText(a.file, b.file);
    if (c == 0 && (f & Allocation::kLine))
        c = Compare(a.line, b.line);
    if (c == 0 && (f & Allocation::kSize))
        c = Compare(a.size, b.size);
    if (c == 0 && (f & Allocation::kBytes))
        c = Compare(a.bytes, b.bytes);
    if (c == 0 && (f & Allocation::kCount))
        c = Compare(a.count, b.count);
    return c < 0 ? 1 : 0;
}

AllocationMetrics::AllocationMetrics()
    : m_Total("total"),
      m_Default("default"),
      m_Debug("debug"),
      m_String("string"),
      m_Allocations(1),
      m_FormatCSV(false)
{
    m_Allocations.max_load_factor(1.0f);
    // Each group went to the front of the list in the order total, debug,
    // default, string.
    m_Groups[0] = &m_String;
    m_Groups[1] = &m_Default;
    m_Groups[2] = &m_Debug;
    m_Groups[3] = &m_Total;
}

AllocationMetrics::~AllocationMetrics() = default;

void AllocationMetrics::Init()
{
    // Constructed on the first call only; later calls publish the same object again with its
    // counters and table intact.
    static AllocationMetrics instance;
    s_AllocationMetrics = &instance;
}

AllocationMetrics* AllocationMetrics::GetAllocationMetrics()
{
    if (s_AllocationMetrics)
        return s_AllocationMetrics;
    // Without this test, a call after Shutdown would reach Init and bring the instance back.
    if (s_CRTCleanup)
        return nullptr;
    Init();
    return s_AllocationMetrics;
}

void AllocationMetrics::Shutdown()
{
    // Makes a second call do nothing, so the final report is written at most once.
    if (s_CRTCleanup)
        return;
    if (s_FinalReportEnabled) {
        // May build the instance just for the report, so a program that never used it still gets a
        // table of zero counters unless empty reports are skipped.
        AllocationMetrics* metrics = GetAllocationMetrics();
        if (metrics && !(s_FinalReportSkippedWhenEmpty && metrics->IsEmpty())) {
            log::LogBuffer channel("shutdown", nullptr, true, false);
            metrics->ReportGroups(channel);
            metrics->ReportSummary(channel, kAllRecordFields);
        }
    }
    s_AllocationMetrics = nullptr;
    s_CRTCleanup = true;
}

void AllocationMetrics::SetFinalReportEnabled(bool enabled)
{
    s_FinalReportEnabled = enabled;
}

bool AllocationMetrics::IsFinalReportEnabled()
{
    return s_FinalReportEnabled;
}

void AllocationMetrics::SetFinalReportSkippedWhenEmpty(bool skipped)
{
    s_FinalReportSkippedWhenEmpty = skipped;
}

bool AllocationMetrics::IsFinalReportSkippedWhenEmpty()
{
    return s_FinalReportSkippedWhenEmpty;
}

bool AllocationMetrics::IsEmpty()
{
    ThreadLockGuard guard(m_Lock);
    // A nonzero maxCount or maxBytes is enough to return false, even when count and bytes are back
    // at zero.
    for (const AllocationGroup* group : m_Groups)
        if (group->count != 0 || group->bytes != 0 || group->maxCount != 0 || group->maxBytes != 0)
            return false;
    return m_Allocations.empty();
}

int AllocationMetrics::GetGroupRank(const AllocationGroup* group) const
{
    const AllocationGroup* members[] = {&m_Total, &m_Default, &m_Debug, &m_String};
    for (int i = 0; i < kGroupCount; ++i)
        if (members[i] == group)
            return i;
    // A null or foreign group ranks below the four known ones, so its records sort first.
    return -1;
}

// Returns copies so that the caller can sort, merge and print without holding m_Lock. They come in
// the table's iteration order, which carries no meaning. The text and group pointers in them are
// shared with the table.
AllocationMetrics::AllocationVector AllocationMetrics::GetAllocations()
{
    ThreadLockGuard guard(m_Lock);
    AllocationVector records;
    records.reserve(m_Allocations.size());
    for (const auto& entry : m_Allocations)
        records.push_back(entry.second);
    return records;
}

// Merges equal records in place, leaving one per distinct key. Grouping sizes 16, 16 and 32 by
// size gives two records: size 16 with count 2 and bytes 32, and size 32 with count 1 and bytes
// 32. Fields outside the key keep the value of the first record merged.
void AllocationMetrics::Summarize(AllocationVector& records, const Comparison& compare)
{
    // Sorting brings equal records next to each other, which the single pass below relies on: it
    // compares each record with the last kept one only.
    std::stable_sort(records.begin(), records.end(),
                     [&compare](const Allocation& a, const Allocation& b) { return compare(a, b) != 0; });
    AllocationVector::iterator out = records.begin();
    for (AllocationVector::iterator it = records.begin(); it != records.end(); ++it) {
        if (it != records.begin() && !compare(*(out - 1), *it) && !compare(*it, *(out - 1))) {
            (out - 1)->count += 1;
            (out - 1)->bytes += it->size;
            continue;
        }
        *out = *it;
        // Overwrites the block's serial id, which shares this field, so ids are lost once records
        // are merged.
        out->count = 1;
        out->bytes = out->size;
        ++out;
    }
    records.erase(out, records.end());
}

void AllocationMetrics::InternalWriteText(log::LogBuffer& channel, const char* text, int width, bool leftAligned)
{
    WriteValue(channel, text, width, leftAligned);
}

void AllocationMetrics::InternalEndLine(log::LogBuffer& channel)
{
    // The newline goes straight to the stream, so the channel's state has to be tested here.
    if (channel.IsEnabled())
        channel.GetStream() << "\n";
}

void AllocationMetrics::Report(log::LogBuffer& channel, AllocationVector records, int fields)
{
    // One statement's worth of text per report, even with other writers.
    ThreadLockGuard guard(channel.GetWriteLock());
    // The headings here and the cells in the loop below test the same flags in the same order. A
    // new column has to be added at the same place in both, or the headings shift against the
    // values.
    const int f = fields;
    if (f & Allocation::kGroup)
        InternalWriteText(channel, "group", kGroupWidth, true);
    if (f & Allocation::kContext)
        InternalWriteText(channel, "context", kContextWidth, true);
    if (f & Allocation::kAddress)
        InternalWriteText(channel, "addr", kNumberWidth, false);
    if (f & Allocation::kId)
        InternalWriteText(channel, "id", kNumberWidth, false);
    if (f & Allocation::kName)
        InternalWriteText(channel, "name", kNameWidth, true);
    if (f & Allocation::kSize)
        InternalWriteText(channel, "size", kNumberWidth, false);
    if (f & Allocation::kFilename)
        InternalWriteText(channel, "filename", kFileWidth, true);
    if (f & Allocation::kLine)
        InternalWriteText(channel, "line", kNumberWidth, false);
    if (f & Allocation::kCount)
        InternalWriteText(channel, "count", kNumberWidth, false);
    if (f & Allocation::kBytes)
        InternalWriteText(channel, "bytes", kNumberWidth, false);
    InternalEndLine(channel);

    for (const Allocation& r : records) {
        if (f & Allocation::kGroup)
            InternalWriteText(channel, r.group ? r.group->GetName() : "", kGroupWidth, true);
        if (f & Allocation::kContext)
            InternalWriteText(channel, Text(r.context), kContextWidth, true);
        if (f & Allocation::kAddress)
            WriteValue(channel, static_cast<const void*>(r.address), kNumberWidth, false);
        // The id column and the count column print the same field; its meaning depends on whether
        // the records went through Summarize.
        if (f & Allocation::kId)
            WriteValue(channel, r.count, kNumberWidth, false);
        if (f & Allocation::kName)
            InternalWriteText(channel, Text(r.name), kNameWidth, true);
        if (f & Allocation::kSize)
            WriteValue(channel, r.size, kNumberWidth, false);
        if (f & Allocation::kFilename)
            InternalWriteText(channel, FileName(r.file), kFileWidth, true);
        if (f & Allocation::kLine)
            WriteValue(channel, r.line, kNumberWidth, false);
        if (f & Allocation::kCount)
            WriteValue(channel, r.count, kNumberWidth, false);
        if (f & Allocation::kBytes)
            WriteValue(channel, r.bytes, kNumberWidth, false);
        InternalEndLine(channel);
    }
    InternalEndLine(channel);
}

// Grouping by context (4) adds count (512) and bytes (256), so 772 is printed, sorted by bytes.
// Grouping by size (32) adds only count, giving 544, sorted by size. With no field selected, a
// nonempty table shrinks to a single row of totals.
void AllocationMetrics::ReportSummary(log::LogBuffer& channel, int fields)
{
    // Callers cannot group by the two summary columns, because their values exist only after
    // merging.
    int f = fields & ~kSummaryFields;
    AllocationVector records = GetAllocations();
    int sortKey = Allocation::kSize;
    if (f != kAllRecordFields) {
        Summarize(records, CompareFields(*this, f));
        f |= Allocation::kCount;
        if (f & Allocation::kSize) {
            sortKey = Allocation::kSize;
        } else {
            f |= Allocation::kBytes;
            sortKey = Allocation::kBytes;
        }
    }
    // Ascending, so the largest entries end up at the bottom of the table. The stable sort keeps
    // ties in the order the grouping left them.
    const CompareFields byKey(*this, sortKey);
    std::stable_sort(records.begin(), records.end(),
                     [&byKey](const Allocation& a, const Allocation& b) { return byKey(a, b) != 0; });
    Report(channel, records, f);
}

void AllocationMetrics::ReportGroups(log::LogBuffer& channel)
{
    ThreadLockGuard guard(m_Lock);
    // Taken after m_Lock, as in the string dump; the opposite order in one place could deadlock
    // two threads that report at once.
    ThreadLockGuard write(channel.GetWriteLock());
    InternalWriteText(channel, "group", kGroupWidth, true);
    InternalWriteText(channel, "count", kNumberWidth, false);
    InternalWriteText(channel, "bytes", kNumberWidth, false);
    InternalWriteText(channel, "maxCount", kNumberWidth, false);
    InternalWriteText(channel, "maxBytes", kNumberWidth, false);
    InternalEndLine(channel);
    for (AllocationGroup* group : m_Groups) {
        InternalWriteText(channel, group->GetName(), kGroupWidth, true);
        WriteValue(channel, group->count, kNumberWidth, false);
        WriteValue(channel, group->bytes, kNumberWidth, false);
        WriteValue(channel, group->maxCount, kNumberWidth, false);
        WriteValue(channel, group->maxBytes, kNumberWidth, false);
        InternalEndLine(channel);
    }
    InternalEndLine(channel);
}

void AllocationMetrics::DumpStringData(log::LogBuffer& channel)
{
    // The texts are read under the table's lock, while their blocks are
    // known to be live.
    ThreadLockGuard guard(m_Lock);
    AllocationVector strings;
    // Strings are recognised by the group's address, not by its label.
    for (const auto& entry : m_Allocations)
        if (entry.second.group == &m_String)
            strings.push_back(entry.second);
    DumpStringRecords(channel, strings);
}

// The caller must keep the blocks of all records alive during the call, because their contents are
// read through the stored addresses. DumpStringData does this by holding m_Lock.
void AllocationMetrics::DumpStringRecords(log::LogBuffer& channel, const AllocationVector& records)
{
    // Leaves before the costly part: converting and sorting every string would be wasted on a
    // disabled channel.
    if (!channel.IsEnabled())
        return;
    struct Listed {
        const Allocation* record;
        std::string text;
    };
    std::vector<Listed> listed;
    listed.reserve(records.size());
    // Each entry points into the caller's vector, which outlives the list and is not changed here.
    // Converting once up front also spares the sort from decoding texts at every comparison.
    for (const Allocation& r : records)
        listed.push_back(Listed{&r, StringBlockText(r)});
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        // Equal texts end up side by side, which makes duplicates easy to spot; the address then
        // fixes their order.
        if (a.text != b.text)
            return a.text < b.text;
        return reinterpret_cast<uintptr_t>(a.record->address) < reinterpret_cast<uintptr_t>(b.record->address);
    });

    ThreadLockGuard write(channel.GetWriteLock());
    InternalWriteText(channel, "addr", kNumberWidth, false);
    InternalWriteText(channel, "size", kNumberWidth, false);
    // The text is the last column and has width 0, as nothing after it needs aligning.
    InternalWriteText(channel, "text", 0, true);
    InternalEndLine(channel);
    for (const Listed& l : listed) {
        WriteValue(channel, static_cast<const void*>(l.record->address), kNumberWidth, false);
        WriteValue(channel, l.record->size, kNumberWidth, false);
        InternalWriteText(channel, l.text.c_str(), 0, true);
        InternalEndLine(channel);
    }
    InternalEndLine(channel);
}

void AllocationMetrics::DebugInit()
{
    ThreadLockGuard guard(m_Lock);
    log::LogBuffer& channel = log::info;
    // The menu receives the member's address, so the entry is tied to this instance, as are the
    // bound calls below.
    DebugMenu::Add(Path("Core/Allocations/Format CSV"), &m_FormatCSV);
    // boost::ref makes the call use the shared info channel itself; bind would otherwise store a
    // copy of it.
    DebugMenu::Add(Path("Core/Allocations/Report by group"),
                   boost::function<void()>(boost::bind(&AllocationMetrics::ReportGroups, this, boost::ref(channel))));
    struct SummaryItem {
        const char* path;
        int fields;
    };
    const SummaryItem summaries[] = {
        {"Core/Allocations/Report by context", Allocation::kContext},
        {"Core/Allocations/Report by name", Allocation::kName},
        {"Core/Allocations/Report by filename", Allocation::kFilename},
        {"Core/Allocations/Report by filename and line", Allocation::kFilename | Allocation::kLine},
        {"Core/Allocations/Report by size", Allocation::kSize},
        {"Core/Allocations/Report all", kAllRecordFields},
    };
    // The field mask is copied into each bound call, so the local array may go away before an item
    // is chosen.
    for (const SummaryItem& item : summaries)
        DebugMenu::Add(Path(item.path), boost::function<void()>(boost::bind(&AllocationMetrics::ReportSummary, this,
                                                                             boost::ref(channel), item.fields)));
    DebugMenu::Add(Path("Core/Allocations/Dump string data"),
                   boost::function<void()>(boost::bind(&AllocationMetrics::DumpStringData, this, boost::ref(channel))));
    // Calling DebugInit again replaces each group's display item with a new one.
    for (AllocationGroup* group : m_Groups)
        group->InitHUDItem();
}

// Works without an earlier DebugInit too, since resetting an empty item does nothing.
void AllocationMetrics::DebugShutdown()
{
    ThreadLockGuard guard(m_Lock);
    for (AllocationGroup* group : m_Groups)
        group->ShutdownHUDItem();
}

}  // namespace debug
}  // namespace qx
