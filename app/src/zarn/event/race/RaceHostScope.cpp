#include "zarn/event/race/RaceHostScope.h"

namespace zarn {
namespace event {

namespace {

// Per thread: a race loading on the worker never hands its host to what
// the game thread makes meanwhile.
thread_local IRaceHost* t_HostBeingBuilt = nullptr;

}  // namespace

RaceHostScope::RaceHostScope(IRaceHost& host) : m_Previous(t_HostBeingBuilt)
{
    t_HostBeingBuilt = &host;
}

RaceHostScope::~RaceHostScope()
{
    t_HostBeingBuilt = m_Previous;
}

IRaceHost* RaceHostScope::GetHostBeingBuilt()
{
    return t_HostBeingBuilt;
}

}  // namespace event
}  // namespace zarn
