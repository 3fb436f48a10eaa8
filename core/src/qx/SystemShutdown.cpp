/*
 * Keeps an intrusive doubly linked list in step with the lifetimes of its items: constructing one
 * links it, destroying one unlinks it. PopFront hands items over newest first and leaves running
 * or deleting them to the caller. One lock guards the head and the links.
 */
#include "qx/SystemShutdown.h"

#include "qx/System.h"
#include "qx/ThreadLock.h"

namespace qx {

namespace {

// Never destroyed: shutdown items unlink themselves from static destructors
// in any order, so the list and its lock must outlive all of them.
ThreadLock& ListLock()
{
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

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
    // Relinking the front item would make it its own successor, so a repeat call changes nothing.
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
    // A popped item comes back here from its destructor; its null m_Prev would otherwise reset
    // m_Front and drop the remaining items.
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
    // Remove locks again on this thread, so ThreadLock must be re-entrant.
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
    // Made on first use, so items built during static initialisation find it ready.
    static SystemShutdownList* list = new SystemShutdownList;
    return *list;
}

}  // namespace qx
