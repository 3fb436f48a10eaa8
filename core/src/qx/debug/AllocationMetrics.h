#pragma once
// The engine's memory statistics: four accounting groups with counters, a
// table of live blocks with their size, labels and source location, and
// reports of both written to a log channel as aligned text or as
// comma-separated values. Whatever fills the table and the counters does so
// under GetLock(); the allocation entry points of this build fill nothing,
// so the reports hold their headings and rows of zeros.
//
// The reports are reached through the "Core/Allocations/" items of the
// debug menu and are written once more, complete, at exit through a channel
// named "shutdown" (a program can ask for that to be left out when there is
// nothing in them).

#include <cstdint>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

#include <boost/function.hpp>

#include "qx/ThreadLock.h"
#include "qx/debug/Allocation.h"
#include "qx/debug/AllocationGroup.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace debug {

// The statistics' own containers go straight to the C library, so keeping
// them never shows in the statistics.
template <class T>
class MallocStdAllocator {
public:
    using value_type = T;
    MallocStdAllocator() = default;
    template <class U>
    MallocStdAllocator(const MallocStdAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        void* p = std::malloc(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <class U>
    bool operator==(const MallocStdAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const MallocStdAllocator<U>&) const { return false; }
};

// Set by AllocationMetrics::Shutdown; from then on there are no statistics.
extern bool s_CRTCleanup;

class AllocationMetrics {
public:
    typedef std::vector<Allocation, MallocStdAllocator<Allocation>> AllocationVector;
    // Nonzero when the first record goes before the second.
    typedef boost::function<int(const Allocation&, const Allocation&)> Comparison;

    // Orders records by the selected fields, taken in the order id, group,
    // context, address, name, file, line, size, bytes, count: a record goes
    // first when its value is the smaller at the first field that differs.
    class CompareFields {
    public:
        CompareFields(const AllocationMetrics& metrics, int fields) : m_Metrics(&metrics), m_Fields(fields) {}
        int operator()(const Allocation& a, const Allocation& b) const;

    private:
        const AllocationMetrics* m_Metrics;
        int m_Fields;
    };

    static void Init();
    // Writes the final report (unless it is turned off) and retires the
    // statistics.
    static void Shutdown();
    // Whether Shutdown writes the final report: on until turned off. A
    // program that ends before running anything (its usage printed, or a
    // bad argument named) turns it off, so that its own text stands alone.
    static void SetFinalReportEnabled(bool enabled);
    static bool IsFinalReportEnabled();
    // Whether Shutdown leaves the final report out when it would be only
    // headings and zeros (IsEmpty): off until turned on. The program turns
    // it on, so that a run where nothing is wrong ends without a table.
    static void SetFinalReportSkippedWhenEmpty(bool skipped);
    static bool IsFinalReportSkippedWhenEmpty();
    // Null after Shutdown.
    static AllocationMetrics* GetAllocationMetrics();

    ~AllocationMetrics();

    // True when every group's counters (count, bytes and their highest
    // marks) are zero and the table holds no record.
    bool IsEmpty();
    // A copy of every record of the table.
    AllocationVector GetAllocations();
    // Sorts, then merges each run of equal records into its first one, whose
    // count becomes the run's length and bytes the run's total size.
    static void Summarize(AllocationVector& records, const Comparison& compare);
    // One table: a heading line, a line per record, an empty line.
    void Report(log::LogBuffer& channel, AllocationVector records, int fields);
    // The table summarised by the given fields, largest last.
    void ReportSummary(log::LogBuffer& channel, int fields);
    void ReportGroups(log::LogBuffer& channel);
    // Lists the live blocks of the "string" group as wide texts: a heading
    // line, a line per block (address, size, text), an empty line. Blocks
    // are ordered by their text, then by address, so that copies of one
    // text stand together.
    void DumpStringData(log::LogBuffer& channel);
    // The same listing of the given records, each of whose address holds
    // `size` bytes of wide text. A text ends at its first NUL or after
    // size / 4 characters, whichever comes first; control characters show
    // as '?' so that each block stays on its line.
    void DumpStringRecords(log::LogBuffer& channel, const AllocationVector& records);

    template <class T>
    void WriteValue(log::LogBuffer& channel, T value, int width, bool leftAligned);

    // Adds the "Core/Allocations/" menu items and the groups' display items.
    void DebugInit();
    void DebugShutdown();

    ThreadLock& GetLock() { return m_Lock; }
    bool IsFormatCSV() const { return m_FormatCSV; }
    void SetFormatCSV(bool csv) { m_FormatCSV = csv; }

    // The groups in list order: "string", "default", "debug", "total".
    static constexpr int kGroupCount = 4;
    AllocationGroup& GetGroup(int index) { return *m_Groups[index]; }
    // A group's place among the members total, default, debug, string; -1
    // for any other.
    int GetGroupRank(const AllocationGroup* group) const;

private:
    AllocationMetrics();

    void InternalWriteText(log::LogBuffer& channel, const char* text, int width, bool leftAligned);
    void InternalEndLine(log::LogBuffer& channel);

    AllocationGroup m_Total;
    AllocationGroup m_Default;
    AllocationGroup m_Debug;
    AllocationGroup m_String;
    std::unordered_map<void*, Allocation, std::hash<void*>, std::equal_to<void*>,
                       MallocStdAllocator<std::pair<void* const, Allocation>>>
        m_Allocations;
    AllocationGroup* m_Groups[kGroupCount];
    ThreadLock m_Lock;
    bool m_FormatCSV;

    static AllocationMetrics* s_AllocationMetrics;
};

template <class T>
void AllocationMetrics::WriteValue(log::LogBuffer& channel, T value, int width, bool leftAligned)
{
    if (!channel.IsEnabled())
        return;
    std::ostream& os = channel.GetStream();
    if (m_FormatCSV) {
        os << value << ",";
        return;
    }
    if (leftAligned)
        os << std::left;
    os.width(width);
    os << value;
    os << std::right << " ";
}

}  // namespace debug
}  // namespace qx
