#pragma once
// The screen factory: loads the layout database and the interface texture
// packs, keeps the packs by path, builds screen layers by screen id through
// its table of creators, records the screens the player passed through on
// the screen stack, and is the hub of the interface events: screens post
// through PostEvent and every registered listener gets them in order.
//
// Threads: the start-up task loads the layouts and the loading pack on its
// worker while the game thread may already ask for packs, and the HUD joins
// the listeners on the race loader's worker, so the pack cache, the screen
// stack and the listener list are locked. Listeners are called outside the
// lock. The layout database itself is filled before the task reports it
// ready and only read afterwards. Building layers, the creator table and
// the UI camera are the game thread's.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/ThreadLock.h"

namespace qx {
class Event;
class IEventListener;
class TexturePack;
class Timestep;
namespace layout {
class Layout;
}  // namespace layout
namespace m3g {
class ObjectCache;
}  // namespace m3g
}  // namespace qx

namespace zarn {
namespace rendering {
class CutscenePlayer;
}  // namespace rendering
namespace ui {

class DialogOptions;
class LayoutLayer;
class SwipeGestureDetector;

class LayoutLayerFactory {
public:
    typedef orvostl::vector<int> ScreenStack;
    // Builds the layer of a screen id with its containers, or null; the
    // factory then calls its OnConstruction.
    typedef boost::function<boost::shared_ptr<LayoutLayer>(int screenId)> LayoutLayerCreator;
    typedef boost::function<boost::shared_ptr<LayoutLayer>(const boost::shared_ptr<DialogOptions>&)> DialogCreator;

    static const wchar_t* const kFontFolder;

    // Made on first use, deleted by the ordered shutdown; null after it.
    static LayoutLayerFactory* GetInstance();

    LayoutLayerFactory();
    ~LayoutLayerFactory();
    LayoutLayerFactory(const LayoutLayerFactory&) = delete;
    LayoutLayerFactory& operator=(const LayoutLayerFactory&) = delete;

    // The per-frame work of the screens: the swipe detector's windows.
    void OnUpdate(const qx::Timestep& step);
    // The events an active screen passes on, to the swipe detector, whose
    // swipes go out through PostEvent; never consumed here.
    bool OnEvent(const qx::Event& event);

    // False (the layout store has logged why) when the database does not load.
    bool LoadLayoutData(const qx::String& path);
    // Loads the pack into the cache through the 3D loader's default cache;
    // false when it does not load (the pack loader has said why).
    bool LoadTexturePack(const qx::String& path);
    // The cached pack, loaded on first use; null when it cannot be loaded.
    boost::shared_ptr<qx::TexturePack> GetTexturePack(const qx::String& path);
    void ClearTexturePacks();

    // The screen stack, bottom first. A screen id already on it cuts it
    // back to that screen, a new one is appended; the dialogs (51 to 55)
    // and the pop-up tip (58) overlay a screen and are never recorded.
    // Before a change the top id becomes the last screen (not when the
    // stack was empty).
    void ChangedToScreen(int screenId);
    // Empties the stack; the last screen stays.
    void ClearScreenStack();
    // The top id, or 0 when the stack is empty.
    int GetCurrentScreenOnStack() const;
    // The id below the top, or 0 with fewer than two.
    int GetPreviousScreenOnStack() const;
    bool ScreenStackContainsScreen(int screenId) const;
    // The id on top when the most recent change was recorded (0 at first):
    // where the current screen was entered from.
    int GetLastScreen() const;

    // The interface-event listeners, not owned; a listener leaves before it
    // is destroyed. Adding one already registered (or null) changes
    // nothing.
    void AddEventListener(qx::IEventListener* listener);
    void RemoveEventListener(qx::IEventListener* listener);
    void ClearEventListeners();
    // Offers the event to the listeners registered when the call began, in
    // registration order, until one consumes it. One removed meanwhile is
    // not called; one added meanwhile waits for the next event.
    void PostEvent(const qx::Event& event);

    // The 3D menu scene's camera cutscene player, which screens wait for
    // before they finish a transition out; empty while no menu scene is up.
    void SetUICamera(const boost::shared_ptr<rendering::CutscenePlayer>& camera);
    const boost::shared_ptr<rendering::CutscenePlayer>& GetUICamera() const { return m_UICamera; }
    // Playing a cutscene that does not loop: a looping idle camera never
    // holds a screen up. False without a camera.
    bool IsUICameraAnimating() const;
    // The camera's cutscene loops, playing or not. False without a camera.
    bool IsUICameraLooping() const;

    // The table of screen classes: the creator of an id replaces any
    // earlier one; an empty creator removes it.
    void RegisterLayoutLayerCreator(int screenId, const LayoutLayerCreator& creator);
    bool HasLayoutLayerCreator(int screenId) const;
    // The layer of the screen id, its OnConstruction run; null (with a log
    // line) when no creator serves the id or the creator built none.
    boost::shared_ptr<LayoutLayer> CreateLayoutLayer(int screenId);
    void SetDialogCreator(const DialogCreator& creator);
    // The dialog layer for the options; null (with a log line) when there
    // are no options, no dialog screens or the creator built none.
    boost::shared_ptr<LayoutLayer> CreateDialog(const boost::shared_ptr<DialogOptions>& options);

    // The down colour of every push button when it is built: opaque dark
    // teal (0, 54, 68).
    const qx::Color& GetPressedButtonColour() const { return m_PressedButtonColour; }

    // The menus' one swipe detector (timeout 0.6 s), posting through
    // PostEvent; never null.
    const boost::shared_ptr<SwipeGestureDetector>& GetSwipeGestureDetector() const { return m_SwipeDetector; }
    // The interface colours of the two career sides: the layout database's
    // "COP_BLUE" and "RACER_ORANGE", opaque white when it lacks one (or
    // there is no database). Valid while the database stays loaded.
    const qx::Color& GetCopUIEntityColour() const;
    const qx::Color& GetRacerUIEntityColour() const;

private:
    boost::shared_ptr<qx::TexturePack> InternalLoadPack(const qx::String& path);
    bool InternalIsRegistered(qx::IEventListener* listener, uint64_t serial) const;

    // A registration: the serial tells a listener registered again (or a new
    // object at a freed one's address) from the one a post started with.
    struct ListenerEntry {
        qx::IEventListener* listener;
        uint64_t serial;
    };
    typedef orvostl::map<qx::String, boost::shared_ptr<qx::TexturePack>> PackMap;
    typedef orvostl::map<int, LayoutLayerCreator> CreatorMap;

    mutable qx::ThreadLock m_Lock;
    PackMap m_Packs;
    ScreenStack m_ScreenStack;
    int m_LastScreen = 0;
    mutable qx::ThreadLock m_ListenerLock;
    orvostl::vector<ListenerEntry> m_Listeners;
    uint64_t m_NextListenerSerial = 1;
    boost::shared_ptr<rendering::CutscenePlayer> m_UICamera;
    CreatorMap m_Creators;
    DialogCreator m_DialogCreator;
    boost::shared_ptr<SwipeGestureDetector> m_SwipeDetector;
    qx::Color m_PressedButtonColour = qx::Color(0, 54, 68, 255);
};

}  // namespace ui
}  // namespace zarn
