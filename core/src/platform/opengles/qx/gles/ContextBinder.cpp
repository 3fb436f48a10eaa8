/*
 * Collects texture names under m_Lock until CollectGarbage hands the whole queue to DeleteTextures
 * and empties it, so names 5 and 9 go to GL as one call with a count of 2.
 */
#include "platform/opengles/qx/gles/ContextBinder.h"

#include "platform/opengles/qx/gles/GLES.h"

namespace qx {
namespace gles {

void ContextBinder::DeleteTexture(int name)
{
    ThreadLockGuard guard(m_Lock);
    m_Pending.push_back(static_cast<uint32_t>(name));
}

void ContextBinder::CollectGarbage()
{
    ThreadLockGuard guard(m_Lock);
    // An empty queue makes no GL call, so recordings show none.
    if (m_Pending.empty())
        return;
    DeleteTextures(static_cast<GLsizei>(m_Pending.size()), m_Pending.data());
    m_Pending.clear();
}

size_t ContextBinder::GetPendingCount()
{
    ThreadLockGuard guard(m_Lock);
    return m_Pending.size();
}

}  // namespace gles
}  // namespace qx
