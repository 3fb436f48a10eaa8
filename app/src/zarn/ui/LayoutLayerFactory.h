#pragma once
// The screen factory: loads the layout database and the interface texture
// packs, keeps the packs by path, and records the history of screens shown.
// Screens themselves are made by their own classes; this holds what they
// share.
//
// Threads: the start-up task loads the layouts and the loading pack on its
// worker while the game thread may already ask for packs, so the pack cache
// and the history are locked. The layout database itself is filled before
// the task reports it ready and only read afterwards.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/ThreadLock.h"

namespace qx {
class Event;
class IEventListener;
class TexturePack;
class Timestep;
namespace m3g {
class ObjectCache;
}  // namespace m3g
}  // namespace qx

namespace zarn {
namespace ui {

class LayoutLayerFactory {
public:
    typedef orvostl::vector<int> ScreenHistory;

    static const wchar_t* const kFontFolder;

    // Made on first use, deleted by the ordered shutdown; null after it.
    static LayoutLayerFactory* GetInstance();

    LayoutLayerFactory();
    ~LayoutLayerFactory();
    LayoutLayerFactory(const LayoutLayerFactory&) = delete;
    LayoutLayerFactory& operator=(const LayoutLayerFactory&) = delete;

    // The per-frame work of the screens.
    void OnUpdate(const qx::Timestep& step);

    // False (the layout store has logged why) when the database does not load.
    bool LoadLayoutData(const qx::String& path);
    // Loads the pack into the cache through the 3D loader's default cache;
    // false when it does not load (the pack loader has said why).
    bool LoadTexturePack(const qx::String& path);
    // The cached pack, loaded on first use; null when it cannot be loaded.
    boost::shared_ptr<qx::TexturePack> GetTexturePack(const qx::String& path);
    void ClearTexturePacks();

    // A screen id already in the history cuts it back to that screen; a new
    // id is appended.
    void ChangedToScreen(int screenId);
    ScreenHistory GetScreenHistory() const;
    void ClearScreenHistory();

    // Receivers of the screens' input events (swipes), not owned. Game
    // thread only. Adding one already listed moves it to the end; a
    // listener removed while an event is posted is not called again.
    void AddEventListener(qx::IEventListener* listener);
    void RemoveEventListener(qx::IEventListener* listener);
    void PostEvent(const qx::Event& event);

private:
    boost::shared_ptr<qx::TexturePack> InternalLoadPack(const qx::String& path);

    typedef orvostl::map<qx::String, boost::shared_ptr<qx::TexturePack>> PackMap;
    mutable qx::ThreadLock m_Lock;
    PackMap m_Packs;
    ScreenHistory m_History;
    orvostl::vector<qx::IEventListener*> m_Listeners;
    // Nested posts under way; removals null their entry until it is 0.
    int m_PostDepth = 0;
};

}  // namespace ui
}  // namespace zarn
