#pragma once
// Test support for screen layers (zarn::ui::LayoutLayer): stepping a screen
// until it reaches a state, taps on named entities where the hosts' "tap"
// puts them (zarn::ui::FindEntityCentre), swipes, a listener that records
// the interface events the factory posts, and a draw trace that screens can
// be switched to write.
//
//     zarntest::RecordingUIListener events;
//     ASSERT_TRUE(zarntest::WaitForScreenState(*layer, zarn::ui::kScreenActive));
//     ASSERT_TRUE(zarntest::TapEntity(*layer, L"BTN_NEXT"));
//     EXPECT_EQ(events.Texts()[0], "1095 _ScreenTransitionEvent 901 902");
//
// Header only; game thread (the test's own, with no host running).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/BaseRectangle.h"
#include "qx/Event.h"
#include "qx/IEventListener.h"
#include "qx/PointerEvent.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LayoutTapPoint.h"

namespace zarntest {

// The factory's layout database loaded from a database of colours only, as
// the screen table needs it loaded to build any layer; the layers' own
// containers come from the test. True when it is loaded (now or before).
inline bool LoadScreenTestLayouts()
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    if (!factory)
        return false;
    if (factory->IsLayoutDataLoaded())
        return true;
    const qx::String place = L"/screen_test_kit";
    const auto files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
    files->AddFile(L"/layouts.xml.sb", support::LayoutDatabaseBuilder().Colour("COP_BLUE", 0xFF2F6FE0u).Build());
    qx::VFS::GetVFS()->Mount(files, L"/", place, qx::VFS::ReadOnly);
    const bool loaded = factory->LoadLayoutData(place + L"/layouts.xml.sb");
    qx::VFS::GetVFS()->Unmount(place);
    return loaded;
}

// The factory as a screen test starts from it: no listeners, an empty
// screen stack, no UI camera, transitions of 500 ms. Null without one.
inline zarn::ui::LayoutLayerFactory* ResetScreenFactory()
{
    zarn::debug::Tweaks::GetInstance()->m_UITransitionTimeMS = 500.0f;
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    if (!factory)
        return nullptr;
    factory->ClearEventListeners();
    factory->ClearScreenStack();
    factory->SetUICamera(boost::shared_ptr<zarn::rendering::CutscenePlayer>());
    return factory;
}

// A frame of 60 a second, as the headless host's clock gives them.
constexpr int32_t kScreenFrameMilliseconds = 17;

// Updates the layer a frame at a time until its current screen is the id
// (any, for 0) in the state; false when that has not happened within the
// frames.
inline bool WaitForScreenState(zarn::ui::LayoutLayer& layer, int32_t state, int32_t screenId = 0,
                               int maxFrames = 600, int32_t frameMilliseconds = kScreenFrameMilliseconds)
{
    for (int frame = 0;; ++frame) {
        if (layer.GetCurrentScreenState() == state && (screenId == 0 || layer.GetCurrentScreen() == screenId))
            return true;
        if (frame == maxFrames)
            return false;
        layer.OnUpdate(qx::Timestep(frameMilliseconds));
    }
}

// A press and a release of the pointer at the centre of the entity at the
// path, straight to the layout in its area: true when the release completed
// a tap (the entity's tap callback ran).
inline bool TapEntity(qx::layout::Layout& layout, const qx::BaseRectangle<float>& area, const wchar_t* path,
                      int pointer = 0)
{
    float x = 0.0f, y = 0.0f;
    if (!zarn::ui::FindEntityCentre(layout, qx::String(path), area, x, y))
        return false;
    layout.OnPointerPressed(area.x, area.y, area.width, area.height, x, y, pointer);
    return layout.OnPointerReleased(area.x, area.y, area.width, area.height, x, y, pointer);
}

// The same through the screen layer's own event routing (its current
// screen's layout in its view rectangle), as a finger on the screen would;
// false when the path names nothing there.
inline bool TapEntity(zarn::ui::LayoutLayer& layer, const wchar_t* path, int pointer = 0)
{
    const boost::shared_ptr<zarn::ui::LayoutContainer> container = layer.GetCurrentContainer();
    if (!container || !container->GetLayout())
        return false;
    const qx::BaseRectangle<float> area(static_cast<float>(container->GetX()), static_cast<float>(container->GetY()),
                                        static_cast<float>(container->GetWidth()),
                                        static_cast<float>(container->GetHeight()));
    float x = 0.0f, y = 0.0f;
    if (!zarn::ui::FindEntityCentre(*container->GetLayout(), qx::String(path), area, x, y))
        return false;
    layer.OnEvent(qx::PointerPressEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), pointer));
    layer.OnEvent(qx::PointerReleaseEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), pointer));
    return true;
}

// A finger from (x0, y0) to (x1, y1): a press, `moves` moves a frame apart
// (the layer updated between them), a release at the end.
inline void Swipe(zarn::ui::LayoutLayer& layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int moves = 4,
                  int pointer = 0, int32_t frameMilliseconds = kScreenFrameMilliseconds)
{
    layer.OnEvent(qx::PointerPressEvent(x0, y0, pointer));
    for (int k = 1; k <= moves; ++k) {
        layer.OnUpdate(qx::Timestep(frameMilliseconds));
        layer.OnEvent(qx::PointerMoveEvent(x0 + (x1 - x0) * k / moves, y0 + (y1 - y0) * k / moves, pointer));
    }
    layer.OnEvent(qx::PointerReleaseEvent(x1, y1, pointer));
}

// Registered with the factory for its lifetime: keeps every interface
// event (ids 1093 to 1123) the factory delivers to it, as "ID NAME" with
// the payload of the transition (from, to) and state (screen, state)
// events; consumes none unless told to.
class RecordingUIListener : public qx::IEventListener {
public:
    explicit RecordingUIListener(bool consume = false) : m_Consume(consume)
    {
        if (zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance())
            factory->AddEventListener(this);
    }
    ~RecordingUIListener() override
    {
        if (zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance())
            factory->RemoveEventListener(this);
    }
    RecordingUIListener(const RecordingUIListener&) = delete;
    RecordingUIListener& operator=(const RecordingUIListener&) = delete;

    bool OnEvent(const qx::Event& event) override
    {
        const int32_t id = event.GetEventId();
        if (id < kFirstId || id > kLastId)
            return false;
        std::string text = std::to_string(id) + " " + qx::StringToStdString(event.ToString());
        if (const auto* transition = dynamic_cast<const zarn::ui::ScreenTransitionEvent*>(&event))
            text += " " + std::to_string(transition->GetFromScreen()) + " " + std::to_string(transition->GetToScreen());
        else if (const auto* state = dynamic_cast<const zarn::ui::ScreenStateChangedEvent*>(&event))
            text += " " + std::to_string(state->GetScreen()) + " " + std::to_string(state->GetState());
        m_Texts.push_back(text);
        m_Ids.push_back(id);
        return m_Consume;
    }

    const std::vector<std::string>& Texts() const { return m_Texts; }
    const std::vector<int32_t>& Ids() const { return m_Ids; }
    // The texts of one id only.
    std::vector<std::string> TextsOf(int32_t id) const
    {
        std::vector<std::string> texts;
        for (size_t k = 0; k < m_Ids.size(); ++k)
            if (m_Ids[k] == id)
                texts.push_back(m_Texts[k]);
        return texts;
    }
    void Clear()
    {
        m_Texts.clear();
        m_Ids.clear();
    }

    static constexpr int32_t kFirstId = 1093;
    static constexpr int32_t kLastId = 1123;

private:
    bool m_Consume;
    std::vector<std::string> m_Texts;
    std::vector<int32_t> m_Ids;
};

// What screens drew, for screens that write it (TracedScreen): off until
// switched on, so a long run keeps only the frames a test looks at.
struct DrawTrace {
    bool on = false;
    std::vector<std::string> lines;
};

// A screen class that writes "draw SCREEN STATE" to the trace at each of
// its draws while the trace is on, then draws as the class does.
template <class Screen>
class TracedScreen : public Screen {
public:
    template <class... Args>
    explicit TracedScreen(DrawTrace& trace, Args&&... args) : Screen(std::forward<Args>(args)...), m_Trace(trace)
    {
    }
    using Screen::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override
    {
        if (m_Trace.on)
            m_Trace.lines.push_back("draw " + std::to_string(this->GetCurrentScreen()) + " " +
                                    std::to_string(this->GetCurrentScreenState()));
        Screen::OnDraw(graphics);
    }

private:
    DrawTrace& m_Trace;
};

}  // namespace zarntest
