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
#include <utility>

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
namespace gamedata {
class Options;
}  // namespace gamedata
namespace rendering {
class CutscenePlayer;
}  // namespace rendering
namespace ui {

class DialogOptions;
class LayoutContainer;
class LayoutLayer;
class SwipeGestureDetector;

class LayoutLayerFactory {
public:
    typedef orvostl::vector<int> ScreenStack;
    // Builds the layer of a screen id, or null; the factory then adds the
    // containers of the screens the class serves (the screen table) and
    // calls its OnConstruction.
    typedef boost::function<boost::shared_ptr<LayoutLayer>(int screenId)> LayoutLayerCreator;
    typedef boost::function<boost::shared_ptr<LayoutLayer>(const boost::shared_ptr<DialogOptions>&)> DialogCreator;

    static const wchar_t* const kFontFolder;
    // The interface texture packs.
    static const wchar_t* const kLoadingPackPath;   // "/published/texturepacks_ui/loading.m3g"
    static const wchar_t* const kMainMenuPackPath;  // "/published/texturepacks_ui/main_menu.m3g"
    static const wchar_t* const kInGamePackPath;    // "/published/texturepacks_ui/in_game.m3g"
    static const wchar_t* const kDialogPackPath;    // "/published/texturepacks_ui/dialog.m3g"
    static const wchar_t* const kDuelNetPackPath;   // "/published/texturepacks_ui/duel_net.m3g"
    // The colour ids of the interface colours in the layout database.
    static const wchar_t* const kCopColourId;      // "COP_BLUE"
    static const wchar_t* const kRacerColourId;    // "RACER_ORANGE"
    static const wchar_t* const kFriendsColourId;  // "UI_GREEN"
    static const wchar_t* const kNeutralColourId;  // "DUELNET_STEEL"
    // The view size containers take when there is no GL view to ask (a
    // test, a host without a window): the tablet held landscape.
    static constexpr int32_t kFallbackViewWidth = 1024;
    static constexpr int32_t kFallbackViewHeight = 768;

    // Which interface colour a screen of the table is tinted in.
    enum ScreenColour {
        kCopColour = 0,
        kRacerColour = 1,
        kNeutralColour = 2,
    };
    // A row of the screen table: the screen's layout, its pack and colour.
    struct ScreenLayoutRow {
        int32_t screenId;
        const wchar_t* layoutName;
        const wchar_t* packPath;
        ScreenColour colour;
    };
    // The row of a screen id; null for an id without a layout of its own.
    static const ScreenLayoutRow* GetScreenLayoutRow(int screenId);
    // Every row, in id order; count rows.
    static const ScreenLayoutRow* GetScreenLayoutRows(int& count);
    // The screens whose containers the layer of the id gets, in the order
    // they are added: (id added under, id whose layout it shows). False
    // for an id no screen class of the table serves.
    static bool GetScreensServed(int screenId, orvostl::vector<std::pair<int, int>>& screens);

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

    // Loads the layout database once, with the fonts of kFontFolder. False
    // when it is already loaded (nothing is reloaded) or does not load (the
    // layout store has logged why; a later call tries again).
    bool LoadLayoutData(const qx::String& path);
    bool IsLayoutDataLoaded() const;
    // Loads the pack into the cache through the 3D loader's default cache,
    // unless the path is cached already. What the load gives is cached,
    // a failure too (as null, with one log line), until the path is
    // cleared. True when the cache holds a pack for the path.
    bool LoadTexturePack(const qx::String& path);
    // The cached pack, loaded on first use; null when it could not be
    // loaded (or is being loaded on another thread).
    boost::shared_ptr<qx::TexturePack> GetTexturePack(const qx::String& path);
    // Drops the cache's reference to one pack (its holders keep it); an
    // uncached path changes nothing.
    void ClearTexturePack(const qx::String& path);
    void ClearTexturePacks();

    // Screens from the screen table ---------------------------------------
    // A new container for the screen id (every call a new one): its
    // layout, pack and colour from the table. Null while the layout
    // database is not loaded, for an id outside 3 to 68 (a log line) and
    // for an id without a layout of its own (5, 6, 19, 20, 32, 33).
    boost::shared_ptr<LayoutContainer> LoadScreenLayout(int screenId);
    // A full-view container over the layout database's own layout of the
    // name (shared by every container of that name), its buttons prepared
    // (InitButtonSublayouts), the pack loaded into the cache when missing.
    // Null, with a log line, while the database is not loaded or when it
    // has no layout of the name.
    boost::shared_ptr<LayoutContainer> CreateLayoutContainer(const qx::String& layoutName, const qx::String& packPath,
                                                             qx::Color colour);
    // Gives every button sub-layout ("BTN_" + NAME) of the layout, inside
    // other sub-layouts too, its own copy of the button layout it places,
    // in which of the icons ("ICON_" entities) only "ICON_" + NAME shows.
    // A button layout without icons stays shared.
    void InitButtonSublayouts(const boost::shared_ptr<qx::layout::Layout>& layout);

    // The interface colours: the layout database's colours of the ids
    // above (opaque white for an id it does not hold). The references stay
    // valid while the database is loaded.
    const qx::Color& GetCopUIEntityColour() const;
    const qx::Color& GetRacerUIEntityColour() const;
    const qx::Color& GetFriendsUIEntityColour() const;
    const qx::Color& GetNeutralUIEntityColour() const;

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

    // The user options the screens read (the chosen language); set by the
    // application once it has them, empty until then. Game thread.
    void SetOptions(const boost::shared_ptr<gamedata::Options>& options) { m_Options = options; }
    const boost::shared_ptr<gamedata::Options>& GetOptions() const { return m_Options; }

    // The table of screen classes: the creator of an id replaces any
    // earlier one; an empty creator removes it.
    void RegisterLayoutLayerCreator(int screenId, const LayoutLayerCreator& creator);
    bool HasLayoutLayerCreator(int screenId) const;
    // The layer of the screen id: built by the id's creator, given the
    // containers of the screens its class serves (GetScreensServed), its
    // OnConstruction run. Null (with a log line) while the layout database
    // is not loaded, for the event map (7 to 15) while none is preloaded,
    // for an id no screen class serves (3 to 6, 19, 20, the dialogs 51 to
    // 55, anything outside 3 to 68), when no creator is registered for the
    // id, or the creator built none.
    boost::shared_ptr<LayoutLayer> CreateLayoutLayer(int screenId);
    // Builds the dialog layers in place of DialogLayoutLayer (a stand-in
    // screen class); an empty creator goes back to the dialogs.
    void SetDialogCreator(const DialogCreator& creator);
    // The dialog layer for the options: a DialogLayoutLayer on the options'
    // screen (51 to 55) with that screen's container from the table, its
    // OnConstruction run; the caller pushes it. Null (with a log line)
    // without options, for options that set no callback (no screen), when
    // no layer was built or the screen's layout is missing.
    boost::shared_ptr<LayoutLayer> CreateDialog(const boost::shared_ptr<DialogOptions>& options);

    // The event map (7 to 15) is one object built ahead of need: a new
    // EventSelectLayoutLayer on screen 18 (none of the nine) with the
    // containers of 7 to 15, its animations made, replacing any earlier
    // one. The menu loader calls it on its worker once the menu packs are
    // loaded; the event loader releases it (it also leaves the listeners)
    // when an event starts loading. CreateLayoutLayer(7 to 15) hands out
    // that object. False (with a log line) while the layout database is
    // not loaded.
    bool PreloadEventSelect();
    void ReleaseEventSelect();
    const boost::shared_ptr<LayoutLayer>& GetPreloadedEventSelect() const { return m_EventSelect; }

    // The down colour of every push button when it is built: opaque dark
    // teal (0, 54, 68).
    const qx::Color& GetPressedButtonColour() const { return m_PressedButtonColour; }

    // The menus' one swipe detector (timeout 0.6 s), posting through
    // PostEvent; never null.
    const boost::shared_ptr<SwipeGestureDetector>& GetSwipeGestureDetector() const { return m_SwipeDetector; }

private:
    boost::shared_ptr<qx::TexturePack> InternalLoadPack(const qx::String& path);
    // The two halves of the screen table (ids up to 40, and above).
    boost::shared_ptr<LayoutContainer> LoadScreenLayout1(int screenId);
    boost::shared_ptr<LayoutContainer> LoadScreenLayout2(int screenId);
    boost::shared_ptr<LayoutContainer> InternalContainerForRow(const ScreenLayoutRow& row);
    // The preloaded event map started on the id, its OnConstruction run;
    // null, with a log line, when none is preloaded.
    boost::shared_ptr<LayoutLayer> InternalHandOutEventSelect(int screenId);
    const qx::Color& InternalColour(const wchar_t* id) const;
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
    bool m_LayoutDataLoaded = false;
    PackMap m_Packs;
    ScreenStack m_ScreenStack;
    int m_LastScreen = 0;
    mutable qx::ThreadLock m_ListenerLock;
    orvostl::vector<ListenerEntry> m_Listeners;
    uint64_t m_NextListenerSerial = 1;
    boost::shared_ptr<rendering::CutscenePlayer> m_UICamera;
    CreatorMap m_Creators;
    boost::shared_ptr<gamedata::Options> m_Options;
    DialogCreator m_DialogCreator;
    boost::shared_ptr<SwipeGestureDetector> m_SwipeDetector;
    boost::shared_ptr<LayoutLayer> m_EventSelect;
    qx::Color m_PressedButtonColour = qx::Color(0, 54, 68, 255);
};

}  // namespace ui
}  // namespace zarn
