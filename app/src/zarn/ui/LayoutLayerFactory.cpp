/*
 * Holds what the screens share: the cached texture packs, the stack of visited screens and the
 * interface-event listeners, and builds the dialog layers. A pack request reserves its cache entry
 * under the lock, reads the pack with the lock released and then fills the entry. Input events go
 * through OnEvent to the swipe detector, whose swipes come back through PostEvent to the
 * listeners. One lock covers the loaded flag, the packs and the stack, a second the listeners, and
 * no listener is called with either held. The layouts must be loaded before CreateDialog, which
 * gives up on a dialog without a container.
 */
#include "zarn/ui/LayoutLayerFactory.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Loader.h"
#include "qx/IEventListener.h"
#include "qx/SystemShutdown.h"
#include "qx/TexturePack.h"
#include "qx/Timestep.h"
#include "qx/layout/LayoutData.h"
#include "qx/log/Guard.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/ui/DialogLayoutLayer.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/InterfaceEventListeners.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/SwipeGestureDetector.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {


LayoutLayerFactory* LayoutLayerFactory::GetInstance()
{
    // Never deleted, so a call made during static destruction still finds a lock to take.
    static qx::ThreadLock* makeLock = new qx::ThreadLock;
    static qx::SystemShutdownPointer<LayoutLayerFactory>* holder = nullptr;
    qx::ThreadLockGuard guard(*makeLock);
    // Made once: after the shutdown the holder is empty and stays so.
    if (!holder)
        holder = new qx::SystemShutdownPointer<LayoutLayerFactory>(new LayoutLayerFactory);
    // Null after the ordered shutdown, which is why the two free functions at the end test the
    // result before using it.
    return holder->Get();
}

namespace {

// How long a swipe may take to cover its threshold, in seconds.
constexpr float kSwipeTimeoutSeconds = 0.6f;

}  // namespace

LayoutLayerFactory::LayoutLayerFactory() : m_SwipeDetector(new SwipeGestureDetector(kSwipeTimeoutSeconds))
{
    // The factory outlives its detector: the bare pointer is safe.
    m_SwipeDetector->SetPostEventCallback([this](const qx::Event& event) { PostEvent(event); });
}

LayoutLayerFactory::~LayoutLayerFactory() {}

void LayoutLayerFactory::OnUpdate(const qx::Timestep& step)
{
    m_SwipeDetector->OnUpdate(step);
}

// The lock is released while the database loads, so other threads can go on using the packs and
// the stack. The flag is set after Load has returned, so a thread that reads true finds the store
// filled. As false also means "already loaded", ask IsLayoutDataLoaded for the state.
bool LayoutLayerFactory::LoadLayoutData(const qx::String& path)
{
    {
        qx::ThreadLockGuard guard(m_Lock);
        if (m_LayoutDataLoaded)
            return false;
    }
    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    QX_FAIL_COND_V(!layouts, g_UIWarn, false, "screens: the layout store is gone; " << path << " not loaded");
    const bool loaded = layouts->Load(path, kFontFolder);
    qx::ThreadLockGuard guard(m_Lock);
    m_LayoutDataLoaded = loaded;
    return loaded;
}

bool LayoutLayerFactory::IsLayoutDataLoaded() const
{
    qx::ThreadLockGuard guard(m_Lock);
    return m_LayoutDataLoaded;
}

boost::shared_ptr<qx::TexturePack> LayoutLayerFactory::InternalLoadPack(const qx::String& path)
{
    qx::m3g::ObjectCache* cache = m3g::Loader::GetDefaultObjectCache();
    QX_FAIL_COND_V(!cache, g_UIWarn, boost::shared_ptr<qx::TexturePack>(),
                   "screens: no 3D object cache to load " << path << " through");
    return qx::TexturePack::Load(path, *cache);
}

bool LayoutLayerFactory::LoadTexturePack(const qx::String& path)
{
    {
        // The entry goes in first, empty: a pack being loaded counts as
        // present, so it is loaded once however many ask meanwhile.
        qx::ThreadLockGuard guard(m_Lock);
        // An empty entry answers false at once, whether the pack failed earlier or another thread
        // is still reading it; the caller does not wait for that thread.
        PackMap::const_iterator found = m_Packs.find(path);
        if (found != m_Packs.end())
            return static_cast<bool>(found->second);
        m_Packs[path] = boost::shared_ptr<qx::TexturePack>();
    }
    const boost::shared_ptr<qx::TexturePack> pack = InternalLoadPack(path);
    // A failed load stays cached as nothing: asked for every frame, the
    // pack would otherwise be read (and logged) again each time.
    if (!pack)
        QX_LOG(g_UIWarn) << "screens: the pack " << path << " did not load; kept as missing until cleared\n";
    qx::ThreadLockGuard guard(m_Lock);
    // Cleared while it loaded: the load is not put back.
    PackMap::iterator entry = m_Packs.find(path);
    if (entry != m_Packs.end())
        entry->second = pack;
    return static_cast<bool>(pack);
}

// May return null while the pack is on its way: if another thread has reserved the entry, the
// first lookup finds it empty and returns that. A caller that needs the pack has to ask again
// later.
boost::shared_ptr<qx::TexturePack> LayoutLayerFactory::GetTexturePack(const qx::String& path)
{
    {
        qx::ThreadLockGuard guard(m_Lock);
        PackMap::const_iterator found = m_Packs.find(path);
        if (found != m_Packs.end())
            return found->second;
    }
    LoadTexturePack(path);
    qx::ThreadLockGuard guard(m_Lock);
    // Looked up again, since the entry may have been cleared or reserved anew between the load and
    // this lock.
    PackMap::const_iterator found = m_Packs.find(path);
    return found != m_Packs.end() ? found->second : boost::shared_ptr<qx::TexturePack>();
}

// Also forgets a recorded failure, so the next request for the path reads the pack again.
void LayoutLayerFactory::ClearTexturePack(const qx::String& path)
{
    qx::ThreadLockGuard guard(m_Lock);
    m_Packs.erase(path);
}

void LayoutLayerFactory::ClearTexturePacks()
{
    qx::ThreadLockGuard guard(m_Lock);
    m_Packs.clear();
}

void LayoutLayerFactory::ChangedToScreen(int screenId)
{
    // The dialogs and the pop-up tip overlay a screen: going back never
    // leads to them.
    if ((screenId >= 51 && screenId <= 55) || screenId == 58)
        return;
    qx::ThreadLockGuard guard(m_Lock);
    if (m_ScreenStack.empty()) {
        m_ScreenStack.push_back(screenId);
        return;
    }
    // Taken before the cut below, which may remove this very id. With the stack 16, 17, 25, a
    // change to 17 sets the last screen to 25 and leaves 16, 17; a change to 28 then sets it to 17
    // and gives 16, 17, 28. Entering the top screen again leaves the stack alone but makes the
    // last screen that same id.
    m_LastScreen = m_ScreenStack.back();
    ScreenStack::iterator found = std::find(m_ScreenStack.begin(), m_ScreenStack.end(), screenId);
    if (found != m_ScreenStack.end())
        m_ScreenStack.erase(found + 1, m_ScreenStack.end());
    else
        m_ScreenStack.push_back(screenId);
}

void LayoutLayerFactory::ClearScreenStack()
{
    qx::ThreadLockGuard guard(m_Lock);
    m_ScreenStack.clear();
}

int LayoutLayerFactory::GetCurrentScreenOnStack() const
{
    qx::ThreadLockGuard guard(m_Lock);
    return m_ScreenStack.empty() ? 0 : m_ScreenStack.back();
}

int LayoutLayerFactory::GetPreviousScreenOnStack() const
{
    qx::ThreadLockGuard guard(m_Lock);
    // The size test comes first because size() is unsigned and size() - 2 would wrap on a shorter
    // stack. For 16, 17, 25 the index is 1 and the answer 17.
    return m_ScreenStack.size() < 2 ? 0 : m_ScreenStack[m_ScreenStack.size() - 2];
}

bool LayoutLayerFactory::ScreenStackContainsScreen(int screenId) const
{
    qx::ThreadLockGuard guard(m_Lock);
    return std::find(m_ScreenStack.begin(), m_ScreenStack.end(), screenId) != m_ScreenStack.end();
}

// Not the same as the id below the top: after going back from 25 to 17 on the stack 16, 17, 25,
// this gives 25 while GetPreviousScreenOnStack gives 16.
int LayoutLayerFactory::GetLastScreen() const
{
    qx::ThreadLockGuard guard(m_Lock);
    return m_LastScreen;
}

bool LayoutLayerFactory::OnEvent(const qx::Event& event)
{
    m_SwipeDetector->OnEvent(event);
    return false;
}

void LayoutLayerFactory::AddEventListener(qx::IEventListener* listener)
{
    if (!listener)
        return;
    qx::ThreadLockGuard guard(m_ListenerLock);
    for (const ListenerEntry& entry : m_Listeners) {
        if (entry.listener == listener)
            return;
    }
    // Serials only grow, so a listener removed and added again gets a new one, and a post already
    // under way skips it. A repeated add returns above and keeps the old place and serial.
    m_Listeners.push_back(ListenerEntry{listener, m_NextListenerSerial++});
}

void LayoutLayerFactory::RemoveEventListener(qx::IEventListener* listener)
{
    qx::ThreadLockGuard guard(m_ListenerLock);
    m_Listeners.erase(std::remove_if(m_Listeners.begin(), m_Listeners.end(),
                                     [listener](const ListenerEntry& entry) { return entry.listener == listener; }),
                      m_Listeners.end());
}

void LayoutLayerFactory::ClearEventListeners()
{
    qx::ThreadLockGuard guard(m_ListenerLock);
    m_Listeners.clear();
}

bool LayoutLayerFactory::InternalIsRegistered(qx::IEventListener* listener, uint64_t serial) const
{
    qx::ThreadLockGuard guard(m_ListenerLock);
    for (const ListenerEntry& entry : m_Listeners) {
        // AddEventListener refuses duplicates, so the first match on the address is the only one
        // and its serial decides. A listener posted to with serial 4 and since registered again as
        // 9 gives false.
        if (entry.listener == listener)
            return entry.serial == serial;
    }
    return false;
}

void LayoutLayerFactory::PostEvent(const qx::Event& event)
{
    // The listeners of this moment, copied under the lock and called
    // outside it: a listener may add or remove listeners (itself included)
    // or post again from inside OnEvent.
    orvostl::vector<ListenerEntry> listeners;
    {
        qx::ThreadLockGuard guard(m_ListenerLock);
        listeners = m_Listeners;
    }
    for (const ListenerEntry& entry : listeners) {
        // Removed meanwhile (perhaps destroyed): not called, and never
        // dereferenced.
        if (!InternalIsRegistered(entry.listener, entry.serial))
            continue;
        if (entry.listener->OnEvent(event))
            return;
    }
}

void LayoutLayerFactory::SetUICamera(const boost::shared_ptr<rendering::CutscenePlayer>& camera)
{
    m_UICamera = camera;
}

bool LayoutLayerFactory::IsUICameraAnimating() const
{
    if (!m_UICamera || !m_UICamera->GetAnimPlayer())
        return false;
    // Read once, so both bits are tested on the same value.
    const uint32_t flags = m_UICamera->GetAnimPlayer()->flags;
    return (flags & AnimPlayer3D::kAnimating) != 0 && (flags & AnimPlayer3D::kLooping) == 0;
}

bool LayoutLayerFactory::IsUICameraLooping() const
{
    if (!m_UICamera || !m_UICamera->GetAnimPlayer())
        return false;
    return (m_UICamera->GetAnimPlayer()->flags & AnimPlayer3D::kLooping) != 0;
}

void LayoutLayerFactory::RegisterLayoutLayerCreator(int screenId, const LayoutLayerCreator& creator)
{
    if (creator)
        m_Creators[screenId] = creator;
    else
        m_Creators.erase(screenId);
}

bool LayoutLayerFactory::HasLayoutLayerCreator(int screenId) const
{
    // Empty creators are erased rather than stored, so an id found here has a creator that can be
    // called; CreateLayoutLayer relies on that too.
    return m_Creators.find(screenId) != m_Creators.end();
}

void LayoutLayerFactory::SetDialogCreator(const DialogCreator& creator)
{
    m_DialogCreator = creator;
}

boost::shared_ptr<LayoutLayer> LayoutLayerFactory::CreateDialog(const boost::shared_ptr<DialogOptions>& options)
{
    QX_FAIL_COND_V(!options, g_UIWarn, boost::shared_ptr<LayoutLayer>(), "screens: a dialog without options");
    // Options without an action choose no screen: such a dialog would have
    // no layout, swallow every event and never close.
    const int screenId = options->GetLayoutScreen();
    QX_FAIL_COND_V(!LayoutLayer::IsDialogScreen(screenId), g_UIWarn, boost::shared_ptr<LayoutLayer>(),
                   "screens: a dialog without a confirm, decline or update callback is not shown");
    boost::shared_ptr<LayoutLayer> dialog;
    if (m_DialogCreator) {
        // A copy, so the creator may call SetDialogCreator without destroying the function that is
        // running.
        const DialogCreator creator = m_DialogCreator;
        dialog = creator(options);
    } else {
        dialog = boost::make_shared<DialogLayoutLayer>(options);
    }
    QX_FAIL_COND_V(!dialog, g_UIWarn, dialog, "screens: the dialog could not be built");
    // Asked again: the layer shows the screen the options give now.
    const int shown = options->GetLayoutScreen();
    // Tested again because the options may have changed while the layer was built and no longer
    // choose a dialog screen.
    if (LayoutLayer::IsDialogScreen(shown))
        dialog->AddLayout(shown, LoadScreenLayout(shown));
    // Without its layout it could not be closed either.
    QX_FAIL_COND_V(!dialog->ContainsScreen(shown), g_UIWarn, boost::shared_ptr<LayoutLayer>(),
                   "screens: dialog " << shown << " has no layout; not shown");
    // Comes last, once the container is in, as for the layers of CreateLayoutLayer.
    dialog->OnConstruction();
    return dialog;
}

void AddInterfaceEventListener(qx::IEventListener* listener)
{
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->AddEventListener(listener);
}

// Does nothing once the factory is gone, so an object destroyed late in the shutdown may still
// call it.
void RemoveInterfaceEventListener(qx::IEventListener* listener)
{
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->RemoveEventListener(listener);
}

}  // namespace ui
}  // namespace zarn
