#pragma once
// The interface sounds for screen and widget tests: a fresh sound manager
// on the null output with the project "ui" (by default "ui/generic/tap",
// "ui/generic/back", "ui/generic/popup_yes", "ui/generic/popup_no"; or the
// events named, each a 0.1 s click) written by the audio test builders
// under the test program's resource folder (support/ProgramResources.h).
// Instances counts what a test heard.
//
// Header only; the test's own thread.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "qx/Timestep.h"
#include "qx/audio/AudioSystem.h"
#include "support/AudioProjectBuilder.h"
#include "support/ProgramResources.h"
#include "support/SampleBankBuilder.h"
#include "support/TempDir.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundManager.h"

namespace zarntest {

class UISoundRig {
public:
    UISoundRig() : UISoundRig({"generic/tap", "generic/back", "generic/popup_yes", "generic/popup_no"}) {}
    // The events below "ui/" ("generic/toggle").
    explicit UISoundRig(std::initializer_list<const char*> events)
    {
        const qx::testsupport::TempDir& dir = qx::testsupport::ProgramResources();
        qx::testsupport::AudioProjectBuilder project("ui");
        project.Category("sounds/ui");
        for (const char* name : events)
            project.Event(name).Line("category sounds/ui").Line("layer ui.fsb click").End();
        qx::testsupport::SampleBankBuilder bank;
        bank.ConstantClip("click", 8000, 800, 1000);
        EXPECT_TRUE(dir.WriteFile("published/sounds/ui/ui.fev", project.Text()));
        EXPECT_TRUE(dir.WriteFile("published/sounds/ui/ui.fsb", bank.Text()));
        zarn::sound::SoundManager::DestroySoundManager();
        m_Manager = zarn::sound::SoundManager::GetSoundManager();
        zarn::sound::SoundManager::InitSettings settings;
        settings.m_Output = qx::audio::AudioOutputKind::Null;
        settings.m_Tier = 2;
        m_Manager->Init(settings);
        EXPECT_TRUE(m_Manager->IsInitialised());
        zarn::sound::SoundLoader::LoadUIEvents();
    }
    ~UISoundRig() { zarn::sound::SoundManager::DestroySoundManager(); }
    UISoundRig(const UISoundRig&) = delete;
    UISoundRig& operator=(const UISoundRig&) = delete;

    // Live instances of the event path ("ui/generic/tap").
    int Instances(const std::string& path) const
    {
        int count = 0;
        for (const qx::audio::InstanceInspection& i : m_Manager->GetEventSystem()->Inspect().m_Instances)
            count += i.m_Path == path ? 1 : 0;
        return count;
    }
    int AllInstances() const { return static_cast<int>(m_Manager->GetEventSystem()->Inspect().m_Instances.size()); }

private:
    zarn::sound::SoundManager* m_Manager = nullptr;
};

}  // namespace zarntest
