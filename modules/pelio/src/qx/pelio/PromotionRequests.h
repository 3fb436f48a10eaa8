#pragma once
// The game's side of one kind of promotion record (tickers or banners): the
// list held from the last answer, the request waiting for an answer and the
// callbacks waiting with it.
//
// A request for the language of the list held is answered at once from it.
// A request for the language of the request still waiting joins it: its
// callback is answered with the others, and no second request goes out
// (unless the waiting one is older than kJoinMilliseconds, which a request
// the library never ends cannot outlast). Any other request replaces the
// waiting one and its callbacks. An answer calls every waiting callback
// once; a failure answers with the list held (empty before the first
// answer) and keeps it.
//
// Threads: the game thread only.

#include <cstdint>
#include <vector>

#include <boost/function.hpp>

#include "qx/QXString.h"

namespace qx {
namespace pelio {

template <class List>
class PromotionRequests {
public:
    typedef boost::function<void(const List&)> Callback;

    // Longer than the library's own watchdog on a silent server.
    static constexpr uint64_t kJoinMilliseconds = 60000;

    // True when the request was answered from the list held or joined the
    // waiting one; false when it must go to the library (it now waits).
    bool Ask(const String& localeCode, const Callback& callback, uint64_t nowMilliseconds)
    {
        if (m_Cached && callback && localeCode == m_CachedLanguage) {
            // A copy: the callback may ask again.
            const List held = m_List;
            callback(held);
            return true;
        }
        if (m_Pending && localeCode == m_Language && nowMilliseconds - m_PendingSince < kJoinMilliseconds) {
            if (callback)
                m_Callbacks.push_back(callback);
            return true;
        }
        m_Callbacks.clear();
        if (callback)
            m_Callbacks.push_back(callback);
        m_Language = localeCode;
        m_Pending = true;
        m_PendingSince = nowMilliseconds;
        return false;
    }
    // The waiting request's answer, or its failure (ok false).
    void Answer(bool ok, const List& list)
    {
        m_Pending = false;
        if (ok) {
            m_List = list;
            m_CachedLanguage = m_Language;
            m_Cached = true;
        }
        std::vector<Callback> callbacks;
        callbacks.swap(m_Callbacks);
        const List answer = m_List;
        for (const Callback& callback : callbacks)
            callback(answer);
    }
    // No answer reaches the callbacks waiting now.
    void ClearCallbacks() { m_Callbacks.clear(); }

    bool IsCached() const { return m_Cached; }
    const List& GetList() const { return m_List; }

private:
    std::vector<Callback> m_Callbacks;
    // The last request's language, and the held list's.
    String m_Language;
    String m_CachedLanguage;
    bool m_Cached = false;
    List m_List;
    bool m_Pending = false;
    uint64_t m_PendingSince = 0;
};

}  // namespace pelio
}  // namespace qx
