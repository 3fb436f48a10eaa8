/*
 * Decides which object answers the game's service calls and supplies the answers given when no
 * service is set up. One atomic pointer is the switch: Init builds a module and publishes it,
 * GetPELIO reads the pointer or falls back to a permanent default object, and Shutdown takes the
 * pointer out before tearing the module down. The member functions in the second half are that
 * default's behaviour, which a set-up module overrides where it has work to do. Opening links does
 * not depend on this switch and keeps its own opener behind a mutex.
 */
#include "qx/pelio/PELIO.h"

#include <atomic>
#include <mutex>

#include "platform/linux/qx/URLOpener.h"
#include "qx/Platform.h"
#include "qx/log/Guard.h"
#include "qx/pelio/PELIOImpl.h"
#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

namespace {

// Read by every thread that logs a record, written by Init (start-up) and
// Shutdown (destruction).
std::atomic<PELIOImpl*> g_Module{nullptr};

// The opener may be read or replaced only while the lock is held.
struct LinkOpenerSlot {
    std::mutex lock;
    PELIO::LinkOpener opener;
};

// Made on first use and never freed, so links can still be handled while static objects are being
// destroyed.
LinkOpenerSlot& TheLinkOpener()
{
    static LinkOpenerSlot* slot = new LinkOpenerSlot;
    return *slot;
}

}  // namespace

// The module level --------------------------------------------------------------

PELIO& PELIO::GetPELIO()
{
    // Never destroyed: a record logged while static objects are torn down
    // still finds a module to ignore it.
    static PELIO* const kDefault = new PELIO;
    // Acquire pairs with the release in Init's exchange: a thread that sees the pointer also sees
    // the finished object behind it. Shutdown deletes that object, so callers should ask again and
    // not keep the reference.
    PELIO* module = g_Module.load(std::memory_order_acquire);
    return module ? *module : *kDefault;
}

bool PELIO::Init()
{
    return Init(Platform::GetPlatform().GetDeviceFreeSpace());
}

bool PELIO::Init(uint32_t freeSpaceMiB)
{
    return Init(freeSpaceMiB, ModuleSetup());
}

// An existing module is looked for before the space is, so a repeated call answers true even on a
// device that has since filled up. With a minimum of 2, a count of 1 is refused and 2 is enough.
bool PELIO::Init(uint32_t freeSpaceMiB, const ModuleSetup& setup)
{
    if (g_Module.load(std::memory_order_acquire))
        return true;
    // Too full a device goes without the service, silently: every caller
    // gets the defaults.
    if (freeSpaceMiB < kMinimumFreeSpaceMiB)
        return false;
    // Published only whole.
    PELIOImpl* module = new PELIOImpl(setup);
    // Two threads can both get past the first test and each build a module. The exchange succeeds
    // only while the pointer is still null, so one is published and the other is stopped and
    // deleted; both callers get true.
    PELIOImpl* expected = nullptr;
    if (!g_Module.compare_exchange_strong(expected, module, std::memory_order_acq_rel)) {
        module->StopDelivery();
        delete module;
        return true;
    }
    // Runs after publishing, so code it reaches through GetPELIO finds this module, and only for
    // the module that was published.
    module->CheckVersion();
    return true;
}

// The exchange hands the pointer to one caller only, so a second call finds null and nothing is
// deleted twice. Init can set up a new module afterwards.
void PELIO::Shutdown()
{
    // Callers find the default from here on; the module's own work is
    // finished, and what it still had queued dropped, before it goes.
    PELIOImpl* module = g_Module.exchange(nullptr, std::memory_order_acq_rel);
    if (!module)
        return;
    // Deleting comes last, once delivery has stopped, because work still queued could otherwise
    // reach a freed module.
    module->CleanUp();
    module->StopDelivery();
    delete module;
}

void PELIO::OpenURL(const String& url)
{
    const std::string address = StringToStdString(url);
    // The form of the address is tested before the setting, so a refused scheme gets its own log
    // line even while opening is off.
    if (!URLOpener::IsWebAddress(address)) {
        QX_LOG(g_PELIOWarn) << "PELIO: not opening \"" << URLOpener::MaskForLog(address)
                            << "\" (only http and https addresses)\n";
        return;
    }
    if (!URLOpener::IsEnabled()) {
        QX_LOG(g_PELIOWarn) << "PELIO: not opening " << URLOpener::MaskForLog(address)
                            << ": opening addresses is off (the setting open_urls=1 turns it on)\n";
        return;
    }
    // Copied under the lock and called outside it: an opener that itself calls SetLinkOpener would
    // otherwise wait for a lock its own thread holds.
    LinkOpener opener;
    {
        std::lock_guard<std::mutex> guard(TheLinkOpener().lock);
        opener = TheLinkOpener().opener;
    }
    // Either way the address is one argument; no shell reads it.
    if (opener)
        opener(address);
    else
        URLOpener::Open(address);
}

// An OpenURL call that has already made its copy still finishes with the former opener.
void PELIO::SetLinkOpener(const LinkOpener& opener)
{
    std::lock_guard<std::mutex> guard(TheLinkOpener().lock);
    TheLinkOpener().opener = opener;
}

// The defaults -------------------------------------------------------------------

PELIO::PELIO() = default;

PELIO::~PELIO() = default;

// These have empty bodies and are not pure virtual, because the default is a real PELIO object
// that gets called.
void PELIO::Update() {}

void PELIO::Pause() {}

void PELIO::Resume() {}

void PELIO::EnterBackground() {}

void PELIO::EnterForeground() {}

void PELIO::SetLoggingDisabled(bool) {}

bool PELIO::GetLoggingDisabled() const
{
    return true;
}

void PELIO::LogOrvoServer(int32_t) {}

void PELIO::LogOrvoServer(int32_t, int32_t, const String&) {}

void PELIO::LogOrvoServer(int32_t, int32_t, const String&, int32_t, const String&) {}

void PELIO::PostEventsData() {}

void PELIO::PauseLogging() {}

void PELIO::ResumeLogging() {}

// The exit callback is dropped unused, so a caller must look at the result before waiting for it.
bool PELIO::ShowMoreGames(const String& localeCode, const boost::function<void()>&)
{
    QX_LOG(g_PELIOWarn) << "PELIO: no more-games page to show (" << localeCode << "); the service is offline\n";
    return false;
}

void PELIO::MoreGamesExit() {}

// The callback runs before this returns, so whatever it uses must be ready before the request is
// made.
void PELIO::GetTickers(const String&, int32_t, int32_t, const TickersCallback& callback)
{
    if (callback)
        callback(m_Tickers);
}

void PELIO::GetTickersDone(int32_t, void*) {}

void PELIO::GetTickersError(int32_t, void*) {}

// Nothing to clear: the default calls the callback at once and stores none.
void PELIO::ClearTickersCallback() {}

void PELIO::GetBanners(const String&, int32_t, const BannersCallback& callback)
{
    if (callback)
        callback(m_Banners);
}

void PELIO::GetBannersDone(int32_t, void*) {}

void PELIO::GetBannersError(int32_t, void*) {}

void PELIO::ClearBannersCallback() {}

bool PELIO::GetMessage(const String&)
{
    return false;
}

void PELIO::CancelRequest() {}

void PELIO::UnknownError(int32_t, void*) {}

void PELIO::ServerError(int32_t, void*) {}

void PELIO::RegisterDeviceToken(void*, const String&) {}

void PELIO::RegisterDeviceTokenError(int32_t, void*) {}

bool PELIO::ConnectedToNetwork()
{
    return false;
}

void PELIO::CheckVersion() {}

void PELIO::CleanUp() {}

int32_t PELIO::EventError(const char*, void*)
{
    return 0;
}

bool PELIO::IsSetUp() const
{
    return false;
}

// A fresh empty list, returned by value and so the caller's own.
UsageRecordList PELIO::GetUsageRecords() const
{
    return UsageRecordList();
}

void PELIO::SetServer(PromotionServer*) {}

// An answer that arrives before Init or after Shutdown ends up here and is dropped.
void PELIO::ReceiveTickers(const String&, bool, const TickerList&) {}

void PELIO::ReceiveBanners(const String&, bool, const BannerList&) {}

// Nothing can be pending, as the requests above answer inside the call.
void PELIO::DeliverAnswers() {}

}  // namespace pelio
}  // namespace qx
