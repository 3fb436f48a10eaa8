/*
 * Checks the path from a particle file to playable effects. The first load of a path reads the
 * file and caches a master; loads hand out duplicates with particles and buffers of their own over
 * shared emission and particle modes. Files that cannot be read or have the wrong structure leave
 * no entry and are read again next time, while a file that reads but yields no usable effect
 * leaves a null entry until Shutdown. Opens and GetCachedCount tell a cached answer from a fresh
 * read. The cache outlives a single load, so the counts depend on it being empty beforehand.
 */
#include "zarn/rendering/ParticleSystemLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/particles/EmissionMode.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleMode.h"
#include "qx/particles/Particles.h"
#include "qx/VFS.h"
#include "support/Captured.h"
#include "support/TempDir.h"

#include "EffectFiles.h"
#include "../SampleContentTool.h"

namespace zarn {
namespace rendering {
namespace {

using namespace testfiles;
using qx::testsupport::OldFormatTree;
using EffectPtr = ParticleSystemLoader::EffectPtr;

class ParticleSystemLoaderTest : public EffectFilesTest {};

TEST_F(ParticleSystemLoaderTest, EachLoadIsAnEffectOfItsOwnOverTheSameModesAndTheFileIsReadOnce)
{
    const EffectPtr first = ParticleSystemLoader::LoadSystem(kTwin, 1.0f);
    const EffectPtr second = ParticleSystemLoader::LoadSystem(kTwin, 1.0f);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(1, Opens(kTwin)) << "the second load duplicates the cached master";
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first->GetVertexBuffer(), second->GetVertexBuffer());
    ASSERT_EQ(2, first->GetEmitterCount());
    ASSERT_EQ(2, second->GetEmitterCount());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        particles::Emitter* a = first->GetEmitter(i);
        particles::Emitter* b = second->GetEmitter(i);
        EXPECT_NE(a, b);
        EXPECT_NE(a->GetParticles(), b->GetParticles());
        EXPECT_NE(first->GetIndexBuffer(i), second->GetIndexBuffer(i));
        // The effect's index buffer i is the very one that emitter i's particles hold, so a
        // duplicate has to refer to the same new buffer in both places.
        EXPECT_EQ(a->GetParticles()->GetIndexBuffer(), first->GetIndexBuffer(i));
        EXPECT_EQ(a->GetEmissionMode(), b->GetEmissionMode()) << "emission modes are shared";
        EXPECT_EQ(a->GetParticleMode(), b->GetParticleMode()) << "particle modes are shared";
        EXPECT_EQ(a->GetParticleType(), b->GetParticleType());
        EXPECT_EQ(a->GetParticles()->GetMaxParticleCount(), b->GetParticles()->GetMaxParticleCount());
        EXPECT_EQ(first->GetVertexOffset(i), second->GetVertexOffset(i));
        EXPECT_EQ(first->GetAppearance(i), static_cast<m3g::AppearanceBase*>(a->GetParticleMode()->m_Appearance.get()));
    }
    EXPECT_EQ(8, first->GetEmitter(0)->GetParticles()->GetMaxParticleCount());
    EXPECT_EQ(4, first->GetEmitter(1)->GetParticles()->GetMaxParticleCount());
    EXPECT_EQ(particles::Emitter::kParticleTypeCylinder, first->GetEmitter(1)->GetParticleType());
    EXPECT_EQ(0, first->GetVertexOffset(0));
    // One vertex buffer serves both emitters: the first's vertices begin at 0 and the second's
    // right after them.
    EXPECT_EQ(first->GetEmitter(0)->GetParticles()->GetVertexCount(), first->GetVertexOffset(1));
}

TEST_F(ParticleSystemLoaderTest, ADuplicatePlaysOnItsOwn)
{
    const EffectPtr played = ParticleSystemLoader::LoadSystem(kSpark, 1.0f);
    const EffectPtr idle = ParticleSystemLoader::LoadSystem(kSpark, 1.0f);
    ASSERT_TRUE(played && idle);
    Play(played.get(), 0, 500);
    EXPECT_GT(LiveParticles(played.get()), 0);
    EXPECT_TRUE(played->IsActive());
    EXPECT_EQ(0, LiveParticles(idle.get())) << "nothing of the other's particles";
    EXPECT_FALSE(idle->IsActive());
    EXPECT_EQ(0, idle->GetTime());

    played->GetEmitter(0)->m_Emitting = false;
    EXPECT_TRUE(idle->GetEmitter(0)->m_Emitting) << "the emitting switch is each emitter's own";
}

TEST_F(ParticleSystemLoaderTest, TheFirstLoadsScaleMakesTheMasterForEveryLaterLoad)
{
    const EffectPtr doubled = ParticleSystemLoader::LoadSystem(kSpark, 2.0f);
    const EffectPtr plain = ParticleSystemLoader::LoadSystem(kSpark, 1.0f);
    ASSERT_TRUE(doubled && plain);
    EXPECT_EQ(4.0f, doubled->GetEmitter(0)->GetEmissionMode()->m_InitialSpeed) << "2 units a second, scaled by 2";
    // Asked for scale 1, the second load still gets speed 4: it shares the mode already scaled by
    // the first, and its own scale has no effect.
    EXPECT_EQ(doubled->GetEmitter(0)->GetEmissionMode(), plain->GetEmitter(0)->GetEmissionMode());
    EXPECT_EQ(1, Opens(kSpark));
}

TEST_F(ParticleSystemLoaderTest, ASecondTextureSetIsMadeOnlyWhenAnEmitterHasAMask)
{
    const EffectPtr plain = ParticleSystemLoader::LoadSystem(kTwin, 1.0f);
    const EffectPtr masked = ParticleSystemLoader::LoadSystem(kMasked, 1.0f);
    ASSERT_TRUE(plain && masked);
    EXPECT_NE(nullptr, plain->GetVertexBuffer()->GetTexCoords(0, nullptr));
    EXPECT_EQ(nullptr, plain->GetVertexBuffer()->GetTexCoords(1, nullptr));
    const m3g::VertexArray* mask = masked->GetVertexBuffer()->GetTexCoords(1, nullptr);
    ASSERT_NE(nullptr, mask) << "one masked emitter gives the whole buffer the second set";
    // The mask set covers the vertices of unmasked emitters too, as the arrays of one vertex
    // buffer must have the same number of vertices.
    EXPECT_EQ(masked->GetTotalVertexCount(), mask->GetVertexCount());
}

// Files that give no effect and are not remembered: a later load, once
// the file is mended, reads it again.
struct UnreadableCase {
    std::string name;
    std::function<std::string()> bytes;  // null: no file at all
    std::string logged;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct;
// failures then show the name instead of raw bytes.
void PrintTo(const UnreadableCase& c, std::ostream* out)
{
    *out << c.name;
}

class ParticleSystemLoaderUnreadableTest : public ParticleSystemLoaderTest,
                                           public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(ParticleSystemLoaderUnreadableTest, GivesNullWithALogLineAndIsTriedAgain)
{
    const UnreadableCase& c = GetParam();
    // The loader's path starts with /published, while AddFile below takes the same path without
    // that prefix.
    const qx::String path = L"/published/particles/bad.bin";
    if (c.bytes)
        Files().AddFile(L"/particles/bad.bin", c.bytes());
    EffectPtr effect;
    const std::string log = qx::testsupport::CapturedStderr([&] { effect = ParticleSystemLoader::LoadSystem(path, 1.0f); });
    EXPECT_FALSE(effect);
    EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
    EXPECT_EQ(0, ParticleSystemLoader::GetCachedCount()) << "nothing is cached";

    // Puts a good file at the same path. A failure that had been cached would keep answering null
    // here.
    Files().AddFile(L"/particles/bad.bin", FileText(qx::testsupport::particlerecords::EffectRecord({Emitter(0, 8)})));
    EXPECT_TRUE(ParticleSystemLoader::LoadSystem(path, 1.0f));
    // One failed attempt and one good one; an open that finds no file counts too, as the NoFile
    // case shows.
    EXPECT_EQ(2, Opens(path));
}

std::string WholeSpark()
{
    return FileText(qx::testsupport::particlerecords::EffectRecord({Emitter(0, 8)}));
}

// The bytes come from functions, so the files are built when a test runs and not while tests are
// registered. The names become part of the test names, where GoogleTest wants them unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ParticleSystemLoaderUnreadableTest,
    ::testing::Values(
        UnreadableCase{"NoFile", nullptr, "cannot read"},
        UnreadableCase{"NotAChunkFile", [] { return std::string("not a chunk file at all"); }, "cannot read"},
        UnreadableCase{"Truncated", [] { return WholeSpark().substr(0, WholeSpark().size() / 2); }, "cannot read"},
        UnreadableCase{"EmptyChildren",
                       [] {
                           // A Children list that is there but empty ends the same way as a
                           // missing one, so a first child is not taken from an empty list.
                           const std::vector<uint8_t> file =
                               OldFormatTree("Root").Children("Children", {}).BuildFile();
                           return std::string(file.begin(), file.end());
                       },
                       "has no Children"},
        UnreadableCase{"NoChildrenKey",
                       [] {
                           const std::vector<uint8_t> file = OldFormatTree("Root").U32("Other", 1).BuildFile();
                           return std::string(file.begin(), file.end());
                       },
                       "has no Children"},
        UnreadableCase{"FirstChildNotAnEffect",
                       [] {
                           // The Effect record given here is the same one that loads once the file
                           // is mended. The Emitter record beside it makes the load fail
                           // nonetheless, since the loader does not go on looking for an Effect.
                           const std::vector<uint8_t> file = qx::testsupport::particlerecords::EffectFile(
                               qx::testsupport::particlerecords::EffectRecord({Emitter(0, 8)}),
                               {OldFormatTree("Emitter").U32("ParticleCount", 8)});
                           return std::string(file.begin(), file.end());
                       },
                       "not an Effect"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& param) { return param.param.name; });

TEST_F(ParticleSystemLoaderTest, EveryTruncationGivesAnEffectOrNullAndNeverLeavesAHalfEntry)
{
    const std::string whole = FileText(qx::testsupport::particlerecords::EffectRecord({Emitter(0, 8), Emitter(2, 4)}));
    const qx::String path = L"/published/particles/cut.bin";
    for (size_t n = 0; n < whole.size(); ++n) {
        Files().AddFile(L"/particles/cut.bin", whole.substr(0, n));
        EffectPtr effect;
        qx::testsupport::CapturedStderr([&] { effect = ParticleSystemLoader::LoadSystem(path, 1.0f); });
        // Either outcome is accepted, as a cut may fall where enough is left to read; only more
        // emitters than the two written would be wrong.
        if (effect) {
            EXPECT_LE(effect->GetEmitterCount(), 2) << n;
        }
        // Empties the cache so that the next length is read from the file and not answered by this
        // one's entry.
        ParticleSystemLoader::Shutdown();
    }
    Files().AddFile(L"/particles/cut.bin", whole);
    const EffectPtr effect = ParticleSystemLoader::LoadSystem(path, 1.0f);
    ASSERT_TRUE(effect);
    EXPECT_EQ(2, effect->GetEmitterCount());
}

TEST_F(ParticleSystemLoaderTest, AFileThatReadsAsNoEffectIsRememberedAsNullUntilShutdown)
{
    std::string log = qx::testsupport::CapturedStderr([] { EXPECT_FALSE(ParticleSystemLoader::LoadSystem(kNoTexture, 1.0f)); });
    EXPECT_NE(std::string::npos, log.find("no usable effect")) << log;
    // The null counts as an entry, unlike the unreadable files above, which leave the count at 0.
    EXPECT_EQ(1, ParticleSystemLoader::GetCachedCount());
    log = qx::testsupport::CapturedStderr([] { EXPECT_FALSE(ParticleSystemLoader::LoadSystem(kNoTexture, 1.0f)); });
    EXPECT_EQ(1, Opens(kNoTexture)) << "the null entry answers without the file";
    EXPECT_NE(std::string::npos, log.find("no usable effect")) << log;

    ParticleSystemLoader::Shutdown();
    qx::testsupport::CapturedStderr([] { EXPECT_FALSE(ParticleSystemLoader::LoadSystem(kNoTexture, 1.0f)); });
    EXPECT_EQ(2, Opens(kNoTexture));
}

TEST_F(ParticleSystemLoaderTest, ShutdownEmptiesTheCacheAndLeavesDuplicatesWorking)
{
    const EffectPtr kept = ParticleSystemLoader::LoadSystem(kSpark, 1.0f);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(ParticleSystemLoader::LoadSystem(kTwin, 1.0f));
    EXPECT_EQ(2, ParticleSystemLoader::GetCachedCount());
    ParticleSystemLoader::Shutdown();
    EXPECT_EQ(0, ParticleSystemLoader::GetCachedCount());

    Play(kept.get(), 0, 500);
    EXPECT_GT(LiveParticles(kept.get()), 0) << "its modes outlive the master";

    const EffectPtr again = ParticleSystemLoader::LoadSystem(kSpark, 1.0f);
    ASSERT_TRUE(again);
    EXPECT_EQ(2, Opens(kSpark)) << "the file is read again";
    // Comparing addresses means something here because kept still holds the old mode, so the new
    // one cannot have been made in the same place.
    EXPECT_NE(kept->GetEmitter(0)->GetEmissionMode(), again->GetEmitter(0)->GetEmissionMode());
}

TEST_F(ParticleSystemLoaderTest, DuplicatingNothingGivesNothing)
{
    EXPECT_FALSE(ParticleSystemLoader::DuplicateSystem(EffectPtr()));
}

TEST_F(ParticleSystemLoaderTest, LoaderThreadsShareTheCacheSafely)
{
    constexpr int kThreads = 4;
    constexpr int kLoads = 25;
    // One list per thread, sized before the threads start: each thread appends only to its own
    // list, so the test needs no lock.
    std::vector<std::vector<EffectPtr>> loaded(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&loaded, t] {
            for (int i = 0; i < kLoads; ++i) {
                loaded[static_cast<size_t>(t)].push_back(ParticleSystemLoader::LoadSystem(i % 2 ? kSpark : kTwin, 1.0f));
                // At i = 12 of 25, thread 0 empties the cache in the middle of the others' loads.
                // It still has loads 13 to 24 to do, which alternate between kSpark and kTwin, so
                // both files are back in the cache by the end and the final count is 2.
                if (t == 0 && i == kLoads / 2)
                    ParticleSystemLoader::Shutdown();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<EffectPtr>& effects : loaded) {
        for (const EffectPtr& effect : effects)
            EXPECT_TRUE(effect);
    }
    EXPECT_EQ(2, ParticleSystemLoader::GetCachedCount());
}

// The fountain the real make-sample-content writes, loaded as the game
// loads it: two copies, each playing on its own over the same modes.
TEST(ParticleSystemLoaderSampleTest, TheSampleFountainLoadsAndEachCopyPlaysOnItsOwn)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    // This is a plain TEST without the effect fixture, so it fakes the clock, empties the cache
    // and cleans up by itself.
    qx::testsupport::FakeEngineClock clock(1000, 7);
    ParticleSystemLoader::Shutdown();
    const EffectPtr playing = ParticleSystemLoader::LoadSystem(L"/published/particles/fountain.bin", 1.0f);
    const EffectPtr waiting = ParticleSystemLoader::LoadSystem(L"/published/particles/fountain.bin", 1.0f);
    ASSERT_TRUE(playing && waiting);
    ASSERT_EQ(1, playing->GetEmitterCount());
    EXPECT_EQ(64, playing->GetEmitter(0)->GetParticles()->GetMaxParticleCount());
    EXPECT_EQ(40.0f, playing->GetEmitter(0)->GetEmissionMode()->m_EmissionRate);
    EXPECT_EQ(playing->GetEmitter(0)->GetEmissionMode(), waiting->GetEmitter(0)->GetEmissionMode());
    EXPECT_NE(playing->GetVertexBuffer(), waiting->GetVertexBuffer());

    Play(playing.get(), 0, 500);
    // At 40 a second, 500 ms make about 20 particles; asking for more than 10 leaves room for how
    // the steps fall.
    EXPECT_GT(LiveParticles(playing.get()), 10) << "40 a second for half a second";
    EXPECT_EQ(0, LiveParticles(waiting.get()));
    // Keeps the sample's cached effect and its mount from reaching later tests, as the temporary
    // directory goes away with dir.
    ParticleSystemLoader::Shutdown();
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace rendering
}  // namespace zarn
