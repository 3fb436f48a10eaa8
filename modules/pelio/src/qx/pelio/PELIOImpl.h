#pragma once
// The set-up service module (PELIO::Init makes it): it records the game's
// usage and analytics events through the service library (MTXLibrary.h),
// whose cache and tracking store keep them until they are uploaded, and
// hands out the maker's news tickers and promotion banners.
// This build has no connection to the maker's service: nothing is
// uploaded, and tickers and banners come only from a PromotionServer set
// with SetServer.
//
// The lists it answered with stay its own. A request for a language whose
// list the module holds is answered at once, inside the call; else the
// module asks its server, and without one, or when the server reports a
// failure, it empties its list and answers the empty list at once. A
// server's answer may arrive on any thread: it waits in the module until
// the game thread's DeliverAnswers hands it to the callback. One callback
// of each kind is stored, the last request's; an answer empties it.
//
// Threads: as PELIO.h says; the library takes its lock, the pending
// answers take their own.

#include <atomic>
#include <utility>

#include "qx/ThreadLock.h"
#include "qx/pelio/PELIO.h"

namespace qx {
namespace pelio {

class PELIOImpl : public PELIO {
public:
    PELIOImpl();
    ~PELIOImpl() override;

    // Starts with logging on; what was recorded while logging was on stays
    // for the next upload when it goes off.
    void SetLoggingDisabled(bool disabled) override;
    bool GetLoggingDisabled() const override;
    // The shorter forms are the two-pair form with key 0 and an empty text
    // in place of each missing pair.
    void LogOrvoServer(int32_t type) override;
    void LogOrvoServer(int32_t type, int32_t key1, const String& value1) override;
    void LogOrvoServer(int32_t type, int32_t key1, const String& value1, int32_t key2,
                       const String& value2) override;

    void GetTickers(const String& localeCode, int32_t type, int32_t maxCount,
                    const TickersCallback& callback) override;
    void ClearTickersCallback() override;
    void GetBanners(const String& localeCode, int32_t type, const BannersCallback& callback) override;
    void ClearBannersCallback() override;

    bool IsSetUp() const override;
    UsageRecordList GetUsageRecords() const override;
    void SetServer(PromotionServer* server) override;
    void ReceiveTickers(const String& localeCode, bool ok, const TickerList& tickers) override;
    void ReceiveBanners(const String& localeCode, bool ok, const BannerList& banners) override;
    void DeliverAnswers() override;

private:
    // One kind of promotion record (tickers or banners): the list held for
    // a language, the callback of the request waiting for an answer, and
    // the server's answer waiting for the game thread.
    template <class List>
    class Requests {
    public:
        typedef boost::function<void(const List&)> Callback;

        // Game thread. Answers from the held list, inside the call, when it
        // is for this language; false when the server must be asked.
        bool AnswerHeld(const String& localeCode, const Callback& callback) const
        {
            if (m_List.empty() || m_Locale != localeCode)
                return false;
            // A copy: the callback may ask again, and a failed answer then
            // empties the held list.
            const List held = m_List;
            if (callback)
                callback(held);
            return true;
        }
        // Game thread: the callback the next answer goes to.
        void Expect(const String& localeCode, const Callback& callback)
        {
            m_Callback = callback;
            m_Locale = localeCode;
        }
        void ClearCallback() { m_Callback.clear(); }
        // Game thread: holds the answer (nothing when it failed) and hands
        // it to the waiting callback, which goes before it runs (it may ask
        // again).
        void Answer(const String& localeCode, bool ok, const List& list)
        {
            m_Locale = localeCode;
            m_List = ok ? list : List();
            const Callback callback = m_Callback;
            m_Callback.clear();
            const List answer = m_List;
            if (callback)
                callback(answer);
        }
        // Any thread: keeps the server's answer for Deliver.
        void Receive(const String& localeCode, bool ok, const List& list)
        {
            ThreadLockGuard guard(m_PendingLock);
            m_Pending = true;
            m_PendingOk = ok;
            m_PendingLocale = localeCode;
            m_PendingList = ok ? list : List();
        }
        // Game thread: answers with what was received, if anything.
        void Deliver()
        {
            bool pending = false;
            bool ok = false;
            String localeCode;
            List list;
            {
                ThreadLockGuard guard(m_PendingLock);
                std::swap(pending, m_Pending);
                ok = m_PendingOk;
                localeCode.swap(m_PendingLocale);
                list.swap(m_PendingList);
            }
            if (pending)
                Answer(localeCode, ok, list);
        }

    private:
        // Game thread.
        String m_Locale;
        List m_List;
        Callback m_Callback;
        // Filled by the server's thread, emptied by Deliver.
        ThreadLock m_PendingLock;
        bool m_Pending = false;
        bool m_PendingOk = false;
        String m_PendingLocale;
        List m_PendingList;
    };

    std::atomic<bool> m_LoggingDisabled;
    PromotionServer* m_Server = nullptr;
    Requests<TickerList> m_Tickers;
    Requests<BannerList> m_Banners;
};

}  // namespace pelio
}  // namespace qx
