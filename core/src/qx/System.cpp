#include "qx/System.h"

#include "qx/Symbol.h"
#include "qx/SymbolPath.h"
#include "qx/ThreadLock.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/AllocationMetrics.h"
#include "qx/debug/StringTable.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// Never destroyed: shutdown items unlink themselves from static destructors
// in any order, so the list and its lock must outlive all of them.
ThreadLock& ListLock()
{
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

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

SystemShutdownItem::SystemShutdownItem() : m_Next(nullptr), m_Prev(nullptr), m_Linked(false)
{
    System::GetShutdownList().PushFront(this);
}

SystemShutdownItem::~SystemShutdownItem()
{
    System::GetShutdownList().Remove(this);
}

void SystemShutdownList::PushFront(SystemShutdownItem* item)
{
    ThreadLockGuard guard(ListLock());
    if (item->m_Linked)
        return;
    item->m_Prev = nullptr;
    item->m_Next = m_Front;
    if (m_Front)
        m_Front->m_Prev = item;
    m_Front = item;
    item->m_Linked = true;
}

void SystemShutdownList::Remove(SystemShutdownItem* item)
{
    ThreadLockGuard guard(ListLock());
    if (!item->m_Linked)
        return;
    if (item->m_Prev)
        item->m_Prev->m_Next = item->m_Next;
    else
        m_Front = item->m_Next;
    if (item->m_Next)
        item->m_Next->m_Prev = item->m_Prev;
    item->m_Next = item->m_Prev = nullptr;
    item->m_Linked = false;
}

SystemShutdownItem* SystemShutdownList::PopFront()
{
    ThreadLockGuard guard(ListLock());
    SystemShutdownItem* item = m_Front;
    if (item)
        Remove(item);
    return item;
}

bool SystemShutdownList::IsEmpty() const
{
    ThreadLockGuard guard(ListLock());
    return m_Front == nullptr;
}

int SystemShutdownList::GetCount() const
{
    ThreadLockGuard guard(ListLock());
    int n = 0;
    for (const SystemShutdownItem* i = m_Front; i; i = i->m_Next)
        ++n;
    return n;
}

SystemShutdownList& System::GetShutdownList()
{
    static SystemShutdownList* list = new SystemShutdownList;
    return *list;
}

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
