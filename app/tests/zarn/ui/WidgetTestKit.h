#pragma once
// Test support for the widgets (buttons, arrow boxes, sliders, lists):
// pointer events in one call, and a sound manager on the null output with
// the interface sounds under a resource folder of its own, so that a test
// counts the fire-and-forget sounds a widget started.
//
//     zarntest::WidgetSounds sounds;              // in the test's fixture
//     button->OnEvent(zarntest::Press(10, 10));
//     EXPECT_EQ(1, sounds.Count("ui/generic/toggle"));
//
// Header only; the test's own thread.

#include <gtest/gtest.h>

#include <string>

#include "qx/PointerEvent.h"
#include "qx/Platform.h"
#include "qx/audio/AudioSystem.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "support/AudioProjectBuilder.h"
#include "support/SampleBankBuilder.h"
#include "support/TempDir.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundManager.h"

namespace zarntest {

inline qx::PointerPressEvent Press(int32_t x, int32_t y, int32_t pointer = 0)
{
    return qx::PointerPressEvent(x, y, pointer);
}
inline qx::PointerMoveEvent Move(int32_t x, int32_t y, int32_t pointer = 0)
{
    return qx::PointerMoveEvent(x, y, pointer);
}
inline qx::PointerReleaseEvent Release(int32_t x, int32_t y, int32_t pointer = 0)
{
    return qx::PointerReleaseEvent(x, y, pointer);
}
inline qx::PointerCancelEvent Cancel(int32_t x, int32_t y, int32_t pointer = 0)
{
    return qx::PointerCancelEvent(x, y, pointer);
}

// "ui/generic/toggle" and "ui/generic/tap", 0.1 s clicks, in
// "/published/sounds/ui/ui.fev" of a folder made for the test program.
class WidgetSounds {
public:
    WidgetSounds()
    {
        static qx::testsupport::TempDir* dir = [] {
            auto* made = new qx::testsupport::TempDir;
            qx::PlatformConfig config = qx::PlatformConfig::Defaults();
            config.resourcePath = made->Path();
            EXPECT_TRUE(qx::Platform::Configure(config)) << "the platform was made before the widget sounds";
            return made;
        }();
        qx::testsupport::AudioProjectBuilder project("ui");
        project.Category("sounds/ui");
        for (const char* name : {"generic/toggle", "generic/tap"})
            project.Event(name).Line("category sounds/ui").Line("layer ui.fsb click").End();
        qx::testsupport::SampleBankBuilder bank;
        bank.ConstantClip("click", 8000, 800, 1000);
        EXPECT_TRUE(dir->WriteFile("published/sounds/ui/ui.fev", project.Text()));
        EXPECT_TRUE(dir->WriteFile("published/sounds/ui/ui.fsb", bank.Text()));
        zarn::sound::SoundManager::DestroySoundManager();
        m_Manager = zarn::sound::SoundManager::GetSoundManager();
        zarn::sound::SoundManager::InitSettings settings;
        settings.m_Output = qx::audio::AudioOutputKind::Null;
        settings.m_Tier = 2;
        m_Manager->Init(settings);
        EXPECT_TRUE(m_Manager->IsInitialised());
        zarn::sound::SoundLoader::LoadUIEvents();
    }
    ~WidgetSounds() { zarn::sound::SoundManager::DestroySoundManager(); }
    WidgetSounds(const WidgetSounds&) = delete;
    WidgetSounds& operator=(const WidgetSounds&) = delete;

    // The instances of the event path the audio system holds now.
    int Count(const std::string& path) const
    {
        int count = 0;
        for (const qx::audio::InstanceInspection& i : m_Manager->GetEventSystem()->Inspect().m_Instances)
            count += i.m_Path == path ? 1 : 0;
        return count;
    }

private:
    zarn::sound::SoundManager* m_Manager = nullptr;
};

}  // namespace zarntest
