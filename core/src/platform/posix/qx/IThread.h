#pragma once
// The POSIX side of qx::IThread that only the platform and its tests see:
// the type of the thread-creation call a test may stand in, in place of
// pthread_create.

#include <pthread.h>

#include "qx/IThread.h"

namespace qx {

struct IThread::CreateFunction {
    typedef int (*Call)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

    // Not explicit, so that a test stands in a plain function:
    //     qx::IThread::s_Create = &RefuseToCreate;
    constexpr CreateFunction(Call call) : m_Call(call) {}

    Call m_Call;
};

}  // namespace qx
