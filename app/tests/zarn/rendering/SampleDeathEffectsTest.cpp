// The wreck's effects that the real make-sample-content writes, loaded as
// the game loads them: each shows sparks or smoke soon after it starts and
// dies out by itself, so that its pooled instance goes back to its pool.

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "EffectFiles.h"
#include "qx/VFS.h"
#include "qx/particles/Emitter.h"
#include "support/FakeEngineClock.h"
#include "support/TempDir.h"
#include "zarn/rendering/ParticleSystemLoader.h"
#include "../SampleContentTool.h"

namespace zarn {
namespace rendering {
namespace {

using namespace testfiles;
using EffectPtr = ParticleSystemLoader::EffectPtr;

TEST(SampleDeathEffectsTest, EveryWreckEffectShowsAndDiesOut)
{
    struct Case {
        const wchar_t* path;
        int emitters;
        int showsBy;  // milliseconds
    };
    const Case cases[] = {
        {L"/published/particles/deathsparks.bin", 2, 100},  {L"/published/particles/deathsmoke.bin", 1, 200},
        {L"/published/particles/deathsparks2.bin", 1, 100}, {L"/published/particles/deathsparks3.bin", 1, 100},
        {L"/published/particles/deathsparks4.bin", 1, 300},
    };
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    qx::testsupport::FakeEngineClock clock(1000, 7);
    ParticleSystemLoader::Shutdown();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
        const EffectPtr effect = ParticleSystemLoader::LoadSystem(c.path, 1.0f);
        ASSERT_TRUE(effect);
        EXPECT_EQ(c.emitters, effect->GetEmitterCount());
        Play(effect.get(), 0, c.showsBy);
        EXPECT_GT(LiveParticles(effect.get()), 0);
        for (int t = c.showsBy; t <= 5000; t += 100) {
            effect->Animate(t);
            Draw(effect.get());
        }
        EXPECT_EQ(0, LiveParticles(effect.get()));
        EXPECT_FALSE(effect->IsActive());
    }
    ParticleSystemLoader::Shutdown();
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace rendering
}  // namespace zarn
