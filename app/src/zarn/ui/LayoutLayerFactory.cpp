#include "zarn/ui/LayoutLayerFactory.h"

#include <algorithm>

#include "microedition/m3g/Loader.h"
#include "qx/IEventListener.h"
#include "qx/SystemShutdown.h"
#include "qx/TexturePack.h"
#include "qx/Timestep.h"
#include "qx/layout/LayoutData.h"
#include "qx/log/Guard.h"
#include "zarn/ui/InterfaceEventListeners.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const LayoutLayerFactory::kFontFolder = L"/published/fonts";

LayoutLayerFactory* LayoutLayerFactory::GetInstance()
{
    static qx::ThreadLock* makeLock = new qx::ThreadLock;
    static qx::SystemShutdownPointer<LayoutLayerFactory>* holder = nullptr;
    qx::ThreadLockGuard guard(*makeLock);
    // Made once: after the shutdown the holder is empty and stays so.
    if (!holder)
        holder = new qx::SystemShutdownPointer<LayoutLayerFactory>(new LayoutLayerFactory);
    return holder->Get();
}

LayoutLayerFactory::LayoutLayerFactory() {}

LayoutLayerFactory::~LayoutLayerFactory() {}

void LayoutLayerFactory::OnUpdate(const qx::Timestep&) {}

bool LayoutLayerFactory::LoadLayoutData(const qx::String& path)
{
    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    QX_FAIL_COND_V(!layouts, g_UIWarn, false, "screens: the layout store is gone; " << path << " not loaded");
    return layouts->Load(path, kFontFolder);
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
    boost::shared_ptr<qx::TexturePack> pack = InternalLoadPack(path);
    if (!pack)
        return false;
    qx::ThreadLockGuard guard(m_Lock);
    m_Packs[path] = pack;
    return true;
}

boost::shared_ptr<qx::TexturePack> LayoutLayerFactory::GetTexturePack(const qx::String& path)
{
    {
        qx::ThreadLockGuard guard(m_Lock);
        PackMap::const_iterator found = m_Packs.find(path);
        if (found != m_Packs.end())
            return found->second;
    }
    boost::shared_ptr<qx::TexturePack> pack = InternalLoadPack(path);
    if (pack) {
        qx::ThreadLockGuard guard(m_Lock);
        m_Packs[path] = pack;
    }
    return pack;
}

void LayoutLayerFactory::ClearTexturePacks()
{
    qx::ThreadLockGuard guard(m_Lock);
    m_Packs.clear();
}

void LayoutLayerFactory::ChangedToScreen(int screenId)
{
    qx::ThreadLockGuard guard(m_Lock);
    ScreenHistory::iterator found = std::find(m_History.begin(), m_History.end(), screenId);
    if (found != m_History.end())
        m_History.erase(found + 1, m_History.end());
    else
        m_History.push_back(screenId);
}

void LayoutLayerFactory::AddEventListener(qx::IEventListener* listener)
{
    if (!listener)
        return;
    RemoveEventListener(listener);
    m_Listeners.push_back(listener);
}

void LayoutLayerFactory::RemoveEventListener(qx::IEventListener* listener)
{
    if (m_PostDepth > 0) {
        // The list is being walked: keep the indices, drop the entry later.
        std::replace(m_Listeners.begin(), m_Listeners.end(), listener, static_cast<qx::IEventListener*>(nullptr));
        return;
    }
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

void LayoutLayerFactory::PostEvent(const qx::Event& event)
{
    ++m_PostDepth;
    // By index, with the size read again: a listener may add or remove
    // listeners from inside OnEvent.
    for (size_t i = 0; i < m_Listeners.size(); ++i) {
        if (m_Listeners[i])
            m_Listeners[i]->OnEvent(event);
    }
    if (--m_PostDepth == 0)
        m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), static_cast<qx::IEventListener*>(nullptr)),
                          m_Listeners.end());
}

LayoutLayerFactory::ScreenHistory LayoutLayerFactory::GetScreenHistory() const
{
    qx::ThreadLockGuard guard(m_Lock);
    return m_History;
}

void LayoutLayerFactory::ClearScreenHistory()
{
    qx::ThreadLockGuard guard(m_Lock);
    m_History.clear();
}

void AddInterfaceEventListener(qx::IEventListener* listener)
{
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->AddEventListener(listener);
}

void RemoveInterfaceEventListener(qx::IEventListener* listener)
{
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->RemoveEventListener(listener);
}

}  // namespace ui
}  // namespace zarn
