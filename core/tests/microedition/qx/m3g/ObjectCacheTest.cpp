/*
 * Loads small model files through the virtual file system and checks what the object cache hands
 * back. The helpers at the top build M3G files in memory, the fixture mounts them under /t, and
 * the tests ask the cache for them by path. Open counts from the memory file system, together with
 * the identity of the returned pointers, tell a cached answer from a fresh load. For loads on a
 * worker, LoadingTask registers itself with the cache while the test's own thread runs its render
 * jobs, and CountingRenderer records what reaches it. The registered task is state held by the
 * cache, so tests that set one clear it again before the task is destroyed.
 */
#include "microedition/qx/m3g/ObjectCache.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/Task.h"
#include "qx/VFS.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"

namespace {

using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using ObjectList = qx::m3g::ObjectCache::ObjectList;

// M3G object type numbers. Add takes one with each record, and the record's fields must follow the
// layout of that type.
constexpr uint8_t kImage = 10;
constexpr uint8_t kGroup = 9;
constexpr uint8_t kTexture = 17;

// The image is one pixel, immutable and without a palette, so its single data byte is the pixel
// itself. Tests read it back to tell images apart, so value has to fit in eight bits.
M3GRecord Image(uint32_t value, const std::vector<M3GRecord::Parameter>& parameters = {})
{
    M3GRecord r;
    r.Object3D(0, {}, parameters).U8(96).Bool(false).U32(1).U32(1).U32(0).U32(1).U8(value);
    return r;
}

std::string ImageFile(uint32_t value, const std::vector<M3GRecord::Parameter>& parameters = {})
{
    M3GBuilder file;
    file.Add(kImage, Image(value, parameters));
    return file.Build();
}

// The image goes in first because Add returns the number by which the texture refers to it. Being
// referred to, the image is not a root, so the loaded list starts with the texture.
std::string TextureFile()
{
    M3GBuilder file;
    const uint32_t image = file.Add(kImage, Image(7));
    // After two absent transforms come the image reference, three blend colour bytes, the blending
    // mode, wrapping in S and T, and the level and image filters.
    file.Add(kTexture, M3GRecord().Object3D().Bool(false).Bool(false).Ref(image).U8(0).U8(0).U8(0).U8(228).U8(241).U8(
                           241).U8(208).U8(210));
    return file.Build();
}

std::string GroupFile()
{
    M3GBuilder file;
    // No transforms, rendering and picking on, full alpha, scope 1, no alignment and no children:
    // a file without textures that still yields one root.
    file.Add(kGroup, M3GRecord().Object3D().Bool(false).Bool(false).Bool(true).Bool(true).U8(255).U32(1).U8(0).U32(0));
    return file.Build();
}

// Counts the textures it is asked to put on the driver.
class CountingRenderer : public m3g::Renderer {
public:
    // Holds one entry per call, repeats included, so its size also counts uploads. The pointers
    // own nothing and are compared while the cache still holds the images.
    std::vector<const m3g::Image2D*> validated;

    void SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4&, const Vectormath::Aos::Matrix4&) override {}
    void PushModelTransform(const Vectormath::Aos::Matrix4&) override {}
    void PopModelTransform() override {}
    void SetViewport(int, int, int, int) override {}
    void GetViewport(int&, int&, int&, int&) override {}
    void Clear(const m3g::Background*) override {}
    void Bind(const boost::shared_ptr<qx::m3g::IFrameBuffer>&) override {}
    void Release() override {}
    boost::shared_ptr<qx::m3g::IFrameBuffer> GetFrameBuffer() const override { return {}; }
    void SetFog(const midp::ReferenceCountedPointer<m3g::Fog>&) override {}
    using m3g::Renderer::Render;
    void Render(const m3g::VertexBuffer*, const m3g::IndexBuffer*, const m3g::AppearanceBase*, float,
                const m3g::MeshExtensions*) override
    {
    }
    void Render(const m3g::VertexBuffer*, const m3g::VertexArray*, const m3g::VertexArray*,
                const orvostl::vector<m3g::Transform>&, const m3g::IndexBuffer*, const m3g::AppearanceBase*, float,
                const m3g::MeshExtensions*) override
    {
    }
    void RenderVBO(qx::m3g::VBO&, const m3g::MergeIndexList&, const m3g::Appearance*) override {}
    int GetMaxSamples() const override { return 0; }
    boost::shared_ptr<qx::m3g::IFrameBuffer> CreateFrameBuffer() override { return {}; }
    boost::shared_ptr<qx::m3g::IRenderBuffer> CreateColorRenderBuffer(int, int, int) override { return {}; }
    boost::shared_ptr<qx::m3g::IRenderBuffer> CreateDepthRenderBuffer(int, int, int, int) override { return {}; }
    void ValidateTexture(const boost::intrusive_ptr<m3g::Texture2D>& texture) override
    {
        // The image is kept rather than the texture, because a file holding only an image has no
        // Texture2D of its own to compare with.
        validated.push_back(texture->GetImage());
    }
    void DeleteImage2DPlatformData(m3g::Image2DPlatformData&) override {}
};

// A loader task: registers itself with the cache, loads the given files in
// order on its worker thread, then unregisters.
class LoadingTask : public qx::Task {
public:
    LoadingTask(qx::m3g::ObjectCache& cache, const std::vector<qx::String>& paths)
        : qx::Task(0.0f), m_Cache(cache), m_Paths(paths), m_Done(false)
    {
    }

    void Run() override
    {
        // Registration is made on the worker itself, since the cache ties the task to the thread
        // that registers it.
        m_Cache.SetLoaderTask(this);
        for (const qx::String& path : m_Paths)
            m_Cache.GetObjects(path);
        // Unregistering comes before m_Done is set, so whoever sees IsDone() return true also
        // finds the cache without a task.
        m_Cache.SetLoaderTask(nullptr);
        m_Done.store(true);
    }

    bool IsDone() const { return m_Done.load(); }

private:
    qx::m3g::ObjectCache& m_Cache;
    std::vector<qx::String> m_Paths;
    // Written by the worker and polled by the render thread, hence atomic.
    std::atomic<bool> m_Done;
};

class ObjectCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        // The VFS is one global object, so mounts left by other tests are dropped first. The mount
        // then shows the memory file /cars/car.m3g as /t/cars/car.m3g.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/t", qx::VFS::ReadOnly);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // Runs the task's worker while this thread plays the render thread.
    void RunAsRenderThread(LoadingTask& task, const boost::intrusive_ptr<m3g::Renderer>& renderer)
    {
        ASSERT_TRUE(task.Start());
        // The worker may be waiting inside GetObjects for a render job, so jobs are run until it
        // reports the end. Joining straight away could hang.
        while (!task.IsDone())
            task.UpdateRender(renderer);
        task.Join();
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(ObjectCacheTest, PathsThatNormaliseAlikeShareOneEntry)
{
    m_Files->AddFile(L"/cars/car.m3g", GroupFile());
    const ObjectList first = m_Cache.GetObjects(L"/t/cars/car.m3g");
    // The memory file system holds nothing under /tracks, so the path has to be reduced to
    // /t/cars/car.m3g before the file is looked up.
    const ObjectList second = m_Cache.GetObjects(L"/t/tracks/../cars/./car.m3g");
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ(first[0].get(), second[0].get());
    EXPECT_EQ(1, m_Files->GetOpenCount(L"/cars/car.m3g"));
    EXPECT_EQ(1u, m_Cache.GetFileCount());
    // Roots are named with the normalised path the cache loaded.
    EXPECT_EQ(qx::String(L"/t/cars/car.m3g"), first[0]->GetName());
}

TEST_F(ObjectCacheTest, UnreadableFilesAreRememberedAsEmpty)
{
    m_Files->AddFile(L"/broken.m3g", "not a model at all");
    for (const wchar_t* path : {L"/t/missing.m3g", L"/t/broken.m3g"}) {
        EXPECT_TRUE(m_Cache.GetObjects(path).empty());
        EXPECT_TRUE(m_Cache.GetObjects(path).empty());
        // substr(2) cuts off the mount point: /t/missing.m3g becomes /missing.m3g. The count
        // includes opens that fail, so 1 means the second request never reached the file system.
        EXPECT_EQ(1, m_Files->GetOpenCount(qx::String(path).substr(2)));
    }
    // Even once the file appears, the remembered answer stands.
    m_Files->AddFile(L"/missing.m3g", GroupFile());
    EXPECT_TRUE(m_Cache.GetObjects(L"/t/missing.m3g").empty());
    EXPECT_EQ(2u, m_Cache.GetFileCount());
}

TEST_F(ObjectCacheTest, ResetForgetsFilesButNotTheObjectsHeldElsewhere)
{
    m_Files->AddFile(L"/a.m3g", GroupFile());
    const ObjectList before = m_Cache.GetObjects(L"/t/a.m3g");
    m_Cache.Reset();
    EXPECT_EQ(0u, m_Cache.GetFileCount());
    const ObjectList after = m_Cache.GetObjects(L"/t/a.m3g");
    ASSERT_EQ(1u, after.size());
    // The first list is still alive here, so its object's address cannot have been reused, and
    // different pointers do prove a second load.
    EXPECT_NE(before[0].get(), after[0].get());
    EXPECT_EQ(qx::String(L"/t/a.m3g"), before[0]->GetName());
    EXPECT_EQ(2, m_Files->GetOpenCount(L"/a.m3g"));
}

TEST_F(ObjectCacheTest, TheHookRewritesExternalTexturePaths)
{
    m_Files->AddFile(L"/tex/road.m3g", ImageFile(1));
    m_Files->AddFile(L"/tex/road.m3g.night", ImageFile(2));
    M3GBuilder model;
    // Parameter 900 carries the path of the external texture. The pixel is 9 here, 1 in the plain
    // road file and 2 in the night file, so the value read back shows which one was used.
    model.Add(kImage, Image(9, {{900, "tex/road.m3g"}}));
    m_Files->AddFile(L"/model.m3g", model.Build());

    m_Cache.SetExternalTexturePathHook([](qx::String& path) { path += L".night"; });
    const ObjectList roots = m_Cache.GetObjects(L"/t/model.m3g");
    ASSERT_EQ(1u, roots.size());
    m3g::Image2D* image = dynamic_cast<m3g::Image2D*>(roots[0].get());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(2, image->GetMipMapData(0)[0]);
    EXPECT_EQ(0, m_Files->GetOpenCount(L"/tex/road.m3g"));
    // Cached under the rewritten path, which the hook applies again.
    const ObjectList external = m_Cache.GetExternalTextureObjects(L"/t/tex/road.m3g");
    ASSERT_EQ(1u, external.size());
    // The model's root is the cached external object itself, not a copy of it.
    EXPECT_EQ(image, external[0].get());
    EXPECT_EQ(1, m_Files->GetOpenCount(L"/tex/road.m3g.night"));

    // Without a hook the path is taken as it is.
    m_Cache.SetExternalTexturePathHook(qx::m3g::ObjectCache::PathHook());
    // With the hook gone the same request names a different entry, so the plain file is opened for
    // the first time.
    EXPECT_EQ(1u, m_Cache.GetExternalTextureObjects(L"/t/tex/road.m3g").size());
    EXPECT_EQ(1, m_Files->GetOpenCount(L"/tex/road.m3g"));
}

TEST_F(ObjectCacheTest, TextureFilesLoadedByATaskAreUploadedOnTheRenderThread)
{
    m_Files->AddFile(L"/image.m3g", ImageFile(3));
    m_Files->AddFile(L"/texture.m3g", TextureFile());
    m_Files->AddFile(L"/group.m3g", GroupFile());
    boost::intrusive_ptr<CountingRenderer> renderer(new CountingRenderer());

    // Without a task nothing asks for the renderer.
    m_Cache.GetObjects(L"/t/image.m3g");
    EXPECT_TRUE(renderer->validated.empty());

    // A model file uploads nothing; each texture file uploads the whole
    // cache again (the renderer passes over what it already has).
    LoadingTask task(m_Cache, {L"/t/group.m3g", L"/t/texture.m3g"});
    RunAsRenderThread(task, renderer);
    EXPECT_EQ(nullptr, m_Cache.GetLoaderTask());
    // Both entries come from the one upload after texture.m3g, which also picks up the image
    // cached before the task existed. Had group.m3g caused an upload too, that image would appear
    // twice and the size would be 3.
    ASSERT_EQ(2u, renderer->validated.size());
    const ObjectList image = m_Cache.GetObjects(L"/t/image.m3g");
    const ObjectList texture = m_Cache.GetObjects(L"/t/texture.m3g");
    std::vector<const m3g::Image2D*> expected = {
        dynamic_cast<m3g::Image2D*>(image[0].get()),
        dynamic_cast<m3g::Texture2D*>(texture[0].get())->GetImage(),
    };
    // The test does not depend on the order of uploads, so both lists are sorted by address before
    // they are compared.
    std::sort(expected.begin(), expected.end());
    std::sort(renderer->validated.begin(), renderer->validated.end());
    EXPECT_EQ(expected, renderer->validated);
}

TEST_F(ObjectCacheTest, OtherThreadsDoNotWaitForTheTasksRenderJob)
{
    // While a task is registered, the game thread itself loads a texture:
    // it runs the task's render jobs, so handing it one would wait for ever.
    m_Files->AddFile(L"/texture.m3g", TextureFile());
    LoadingTask task(m_Cache, {});
    // The task is never started. Registering it from a short-lived thread makes that thread the
    // task's own, so this one counts as another. If the load below waited for a render job, the
    // test would hang rather than fail.
    std::thread worker([this, &task]() { m_Cache.SetLoaderTask(&task); });
    worker.join();
    EXPECT_EQ(1u, m_Cache.GetObjects(L"/t/texture.m3g").size());
    EXPECT_EQ(&task, m_Cache.GetLoaderTask());
    // The cache belongs to the fixture and outlives the local task, so its pointer is cleared
    // before the task goes out of scope.
    m_Cache.SetLoaderTask(nullptr);
}

// A stop asked of the registered task is seen on its own thread only, and
// only while it is registered: the game thread's loads go on.
TEST_F(ObjectCacheTest, AStopAskedOfTheLoaderTaskIsSeenOnItsOwnThreadOnly)
{
    LoadingTask task(m_Cache, {});
    EXPECT_FALSE(m_Cache.IsLoadStopRequested()) << "no task registered";
    // Each flag starts as the opposite of what is expected, so a worker that failed to set it
    // would be noticed.
    bool beforeStop = true, afterStop = false, afterUnregister = true;
    std::thread worker([&]() {
        m_Cache.SetLoaderTask(&task);
        beforeStop = m_Cache.IsLoadStopRequested();
        task.RequestCancel();
        afterStop = m_Cache.IsLoadStopRequested();
        // The task stays cancelled, but once it is unregistered its stop no longer shows, even on
        // this thread.
        m_Cache.SetLoaderTask(nullptr);
        afterUnregister = m_Cache.IsLoadStopRequested();
        // Registered again so that the check after the join meets a stopped task that is still
        // registered, and only the thread differs.
        m_Cache.SetLoaderTask(&task);
    });
    worker.join();
    EXPECT_FALSE(beforeStop);
    EXPECT_TRUE(afterStop);
    EXPECT_FALSE(afterUnregister);
    EXPECT_FALSE(m_Cache.IsLoadStopRequested()) << "another thread than the task's";
    m_Cache.SetLoaderTask(nullptr);
}

TEST_F(ObjectCacheTest, ThreadsAskingForTheSameFilesShareTheirObjects)
{
    constexpr int kThreads = 4;
    constexpr int kFiles = 6;
    // Names are built from a single digit, f0.m3g to f5.m3g, which works for up to ten files.
    for (int f = 0; f < kFiles; ++f)
        m_Files->AddFile(L"/f" + qx::String(1, static_cast<wchar_t>(L'0' + f)) + L".m3g", GroupFile());
    // The lists are kept until the threads are joined: counts are not
    // atomic, so objects may only be released where no other thread copies.
    std::vector<std::vector<ObjectList>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The outer vector has its full size already and each thread appends only to its own
        // element, so no lock is needed.
        threads.emplace_back([this, t, &seen]() {
            for (int f = 0; f < kFiles; ++f) {
                // Each thread walks the files in its own order.
                const int file = (f + t) % kFiles;
                ObjectList roots =
                    m_Cache.GetObjects(L"/t/f" + qx::String(1, static_cast<wchar_t>(L'0' + file)) + L".m3g");
                seen[static_cast<size_t>(t)].push_back(std::move(roots));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Four threads made 24 requests, but only six entries exist.
    EXPECT_EQ(static_cast<size_t>(kFiles), m_Cache.GetFileCount());
    for (int f = 0; f < kFiles; ++f) {
        const ObjectList roots = m_Cache.GetObjects(L"/t/f" + qx::String(1, static_cast<wchar_t>(L'0' + f)) + L".m3g");
        ASSERT_EQ(1u, roots.size());
        for (int t = 0; t < kThreads; ++t) {
            // Thread t stored file (k + t) % 6 at place k, so file f lies at (f - t + 6) % 6. For
            // t = 3 and f = 1 that is place 4, and (4 + 3) % 6 is 1 again. Adding kFiles keeps the
            // left operand from going negative.
            const ObjectList& got = seen[static_cast<size_t>(t)][static_cast<size_t>((f - t + kFiles) % kFiles)];
            ASSERT_EQ(1u, got.size());
            EXPECT_EQ(roots[0].get(), got[0].get());
        }
    }
}

}  // namespace
