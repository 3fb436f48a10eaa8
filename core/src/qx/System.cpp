#include "qx/System.h"

#include "qx/Symbol.h"
#include "qx/SymbolPath.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/AllocationMetrics.h"
#include "qx/debug/StringTable.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

int& StaticInitCounter()
{
    static int counter = 0;
    return counter;
}

// Runs the static start-up before main and the static shutdown at exit.
struct StaticInitializer {
    StaticInitializer()
    {
        if (StaticInitCounter()++ == 0)
            System::StaticInit();
    }
    ~StaticInitializer()
    {
        if (--StaticInitCounter() == 0)
            System::StaticShutdown();
    }
};

StaticInitializer g_StaticInitializer;

}  // namespace

// The static tables, in the order of their making (released in reverse).
void System::StaticInit()
{
    debug::StringTable::Init();
    debug::AllocationMetrics::Init();
    Symbol::Init();
    SymbolPath::Init();
}

void System::StaticShutdown()
{
    SymbolPath::Shutdown();
    Symbol::Shutdown();
    // Writes the final allocation report.
    debug::AllocationMetrics::Shutdown();
    debug::StringTable::Shutdown();
}

// Debug start-up once launching has finished: the menu's tree first, since
// the allocation statistics put their items into it.
void System::Init()
{
    debug::ActionList::Init();
    log::LogBuffer::DebugInit();
    if (debug::AllocationMetrics* metrics = debug::AllocationMetrics::GetAllocationMetrics())
        metrics->DebugInit();
}

void System::Shutdown()
{
    // Each item is taken off before it runs, so an item that makes or
    // destroys other items while shutting down cannot break the walk; the
    // list is empty afterwards.
    while (SystemShutdownItem* item = GetShutdownList().PopFront())
        item->Shutdown();
    if (debug::AllocationMetrics* metrics = debug::AllocationMetrics::GetAllocationMetrics())
        metrics->DebugShutdown();
    log::LogBuffer::DebugShutdown();
    // Menu calls from here on find no tree and do nothing.
    debug::ActionList::Shutdown();
}

}  // namespace qx
