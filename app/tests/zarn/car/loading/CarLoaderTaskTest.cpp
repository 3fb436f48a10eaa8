/*
 * Runs CarLoaderTask from start to finish against files held in memory and checks the car it
 * leaves in actor, along with its progress. Some tests start the task on its worker and join it
 * before they read actor; another calls Run directly on the test thread. A gate in the file system
 * can hold the worker in the middle of a load, so the progress there is checked without relying on
 * timing. Counts of opened files show which optional steps ran.
 */
#include "zarn/car/loading/CarLoaderTask.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "CarPrefabFiles.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "support/MemoryFileSystem.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/effects/HemisphereMapComponent.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;

// The prefab names its model without the leading slash, while the file is stored, and gated, with
// it. The gate compares paths exactly, so this has to be the form in which the loader opens the
// model.
const wchar_t kModelPath[] = L"/published/cars/models/task_car.m3g";
const wchar_t kPrefabPath[] = L"/published/cars/models/task_car.prefabs.sb";

// The memory files, with one path whose opening waits at a gate: the test
// learns that the worker is inside the load and lets it go on when it has
// looked at the task.
class GatedFileSystem : public qx::IFileSystem {
public:
    explicit GatedFileSystem(const boost::shared_ptr<qx::testsupport::MemoryFileSystem>& files) : m_Files(files) {}

    // Must be called before the task starts, or the worker may already have passed the path. One
    // path is held at a time.
    void Gate(const qx::String& path)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Gated = path;
    }
    // The flag is tested under the lock, so a worker that arrives first is not missed: m_Reached
    // is already true and the wait ends at once. There is no time limit, so the gated path must be
    // one that the load really opens.
    void WaitUntilReached()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Changed.wait(lock, [this] { return m_Reached; });
    }
    // The gate stays open from here on, and later openings of the same path pass straight through.
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Open = true;
        m_Changed.notify_all();
    }

    qx::InputStreamPtr OpenInputStream(const qx::String& path) override
    {
        {
            // Waiting releases the lock, which is what lets Open get in. The inner scope ends
            // before the real opening, so the lock is not held while the file is opened.
            std::unique_lock<std::mutex> lock(m_Lock);
            if (path == m_Gated) {
                m_Reached = true;
                m_Changed.notify_all();
                m_Changed.wait(lock, [this] { return m_Open; });
            }
        }
        return m_Files->OpenInputStream(path);
    }
    qx::OutputStreamPtr OpenOutputStream(const qx::String& path) override { return m_Files->OpenOutputStream(path); }
    qx::OutputStreamPtr OpenOutputStreamAppend(const qx::String& path) override
    {
        return m_Files->OpenOutputStreamAppend(path);
    }
    void ForEach(const qx::String& path, const ForEachCallback& callback) override { m_Files->ForEach(path, callback); }
    // File queries are passed on without stopping, so a check for the file's existence does not
    // count as reaching the gate.
    bool GetFileInfo(const qx::String& path, FileInfo& info) override { return m_Files->GetFileInfo(path, info); }

private:
    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    qx::String m_Gated;
    bool m_Reached = false;
    bool m_Open = false;
};

class CarLoaderTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The prefab describes its car by component types, so these are registered before any test
        // loads it. The nitro type is added separately because this prefab has nitro.
        cartest::RegisterCarPrefabTypes();
        cs::ComponentType::RegisterComponentType(NitroComponent::Type());
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        m_Gate = boost::make_shared<GatedFileSystem>(m_Files);
        qx::VFS::GetVFS()->Clear();
        // The gate is mounted instead of the memory files, so that every opening passes through
        // it. Files can still be added afterwards, because the gate refers to the same memory file
        // system.
        qx::VFS::GetVFS()->Mount(m_Gate, L"/", L"/", qx::VFS::ReadOnly);
        m_Files->AddFile(CarLoader::kBlurredWheelTexturePath, cartest::TextureFile());
        m_Files->AddFile(CarLoaderTask::kLockedTexturePath, cartest::TextureFile());
        m_Files->AddFile(kModelPath, cartest::CarModelFile(cartest::CarModel()));
        cartest::CarPrefab prefab;
        prefab.modelFile = "published/cars/models/task_car.m3g";
        prefab.nitro = true;
        m_Files->AddFile(kPrefabPath, cartest::CarPrefabFile(prefab));
    }
    void TearDown() override
    {
        CarLoader::OverrideTier(-1);
        qx::VFS::GetVFS()->Clear();
    }

    boost::shared_ptr<CarLoaderTask> NewTask(const qx::String& path, bool frontEnd, bool nitro, bool locked,
                                             const qx::Color& colour)
    {
        return boost::make_shared<CarLoaderTask>(m_Cache, path, frontEnd, nitro, locked, colour, m_Texture,
                                                 CarLoaderTask::CameraManagerPtr());
    }

    // Returns null for a car without an environment map. The pointer is borrowed from the car and
    // is good only while the car keeps the component.
    static const HemisphereMapComponent* Map(const ActorPtr& car)
    {
        return cs::component_ptr_cast<HemisphereMapComponent>(car->GetComponent(HemisphereMapComponent::Type())).get();
    }
    // Needs a car that has a RaycastCarComponent, so callers first assert that the car exists.
    static qx::Color Paint(const ActorPtr& car)
    {
        return cs::component_ptr_cast<RaycastCarComponent>(car->GetComponent(RaycastCarComponent::Type()))
            ->GetPaintColor();
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    boost::shared_ptr<GatedFileSystem> m_Gate;
    qx::m3g::ObjectCache m_Cache;
    CarLoaderTask::TexturePtr m_Texture{new ::m3g::Texture2D()};
};

// The steps must keep this order: set the gate, start, wait until it is reached, look at the
// progress, open, join. Joining before opening would hang, as the worker would still be waiting.
// After Join the worker has finished, so actor can be read without a lock.
TEST_F(CarLoaderTaskTest, TheProgressIsZeroThroughTheLoadAndOneOnceTheCarIsThere)
{
    const boost::shared_ptr<CarLoaderTask> task = NewTask(kPrefabPath, true, false, false, qx::Color::RED);
    EXPECT_EQ(0.0f, task->GetProgress());
    m_Gate->Gate(kModelPath);
    ASSERT_TRUE(task->Start());
    m_Gate->WaitUntilReached();
    // The worker is inside the load, reading the car's model.
    EXPECT_EQ(0.0f, task->GetProgress());
    m_Gate->Open();
    ASSERT_TRUE(task->Join());
    EXPECT_EQ(1.0f, task->GetProgress());
    ASSERT_TRUE(task->actor);
    EXPECT_EQ(CarLoader::ScaleCarColour(qx::Color::RED).GetARGB(), Paint(task->actor).GetARGB());
    const HemisphereMapComponent* map = Map(task->actor);
    ASSERT_NE(nullptr, map);
    // The map works on a copy of the texture it was given.
    EXPECT_TRUE(map->GetTexture());
}

// The front end flag decides whether the blurred wheel texture is read. Nitro counts for race cars
// alone, and a locked race car still gets it. Locking replaces both the paint and the environment
// map.
TEST_F(CarLoaderTaskTest, TheFlagsChooseTheLoadTheLookAndTheNitro)
{
    const struct {
        const char* name;
        bool frontEnd;
        bool nitro;
        bool locked;
        bool blurredWheels;
        bool nitroEffect;
    } cases[] = {
        {"menu car", true, false, false, true, false},
        {"menu car: the nitro flag does nothing", true, true, false, true, false},
        {"locked menu car", true, false, true, true, false},
        {"race car", false, false, false, false, false},
        {"race car with nitro", false, true, false, false, true},
        {"locked race car with nitro", false, true, true, false, true},
    };
    // The tier is fixed, so the cases differ in their flags and nothing else.
    CarLoader::OverrideTier(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own cache. With a shared one, a texture read by an earlier case could
        // be served from memory, and the count of openings would not rise.
        qx::m3g::ObjectCache cache;
        // These counts run on from case to case, so the checks below use the difference from the
        // value noted here.
        const int wheelOpens = m_Files->GetOpenCount(CarLoader::kBlurredWheelTexturePath);
        const int lockedOpens = m_Files->GetOpenCount(CarLoaderTask::kLockedTexturePath);
        const int nitroOpens = m_Files->GetOpenCount(NitroComponent::kCameraSpaceModelFile);
        CarLoaderTask task(cache, kPrefabPath, c.frontEnd, c.nitro, c.locked, qx::Color::BLUE, m_Texture,
                           CarLoaderTask::CameraManagerPtr());
        // A locked car ignores the paint it was given.
        EXPECT_EQ((c.locked ? qx::Color::WHITE : qx::Color::BLUE).GetARGB(), task.GetColour().GetARGB());
        // Runs the load on this thread, so no Join is needed before the results are read.
        task.Run();
        EXPECT_EQ(1.0f, task.GetProgress());
        ASSERT_TRUE(task.actor);
        EXPECT_EQ(CarLoader::ScaleCarColour(c.locked ? qx::Color::WHITE : qx::Color::BLUE).GetARGB(),
                  Paint(task.actor).GetARGB());
        // The locked look instead of the environment map.
        EXPECT_EQ(!c.locked, Map(task.actor) != nullptr);
        EXPECT_EQ(c.locked ? 1 : 0, m_Files->GetOpenCount(CarLoaderTask::kLockedTexturePath) - lockedOpens);
        EXPECT_EQ(c.blurredWheels ? 1 : 0, m_Files->GetOpenCount(CarLoader::kBlurredWheelTexturePath) - wheelOpens);
        // SetUp adds no file at this path, so it is the attempt to open it that shows the effect
        // was requested.
        EXPECT_EQ(c.nitroEffect, m_Files->GetOpenCount(NitroComponent::kCameraSpaceModelFile) > nitroOpens);
    }
}

// Progress 1 means that the task has ended, not that it succeeded; an empty actor is the sign of
// failure. The nitro and locked flags are both set, so the steps after the load have to cope with
// having no car.
TEST_F(CarLoaderTaskTest, APrefabThatDoesNotLoadEndsTheTaskWithoutACar)
{
    for (const bool frontEnd : {true, false}) {
        SCOPED_TRACE(frontEnd ? "menu car" : "race car");
        const boost::shared_ptr<CarLoaderTask> task =
            NewTask(L"/published/cars/models/missing.prefabs.sb", frontEnd, true, true, qx::Color::RED);
        ASSERT_TRUE(task->Start());
        ASSERT_TRUE(task->Join());
        EXPECT_EQ(1.0f, task->GetProgress());
        EXPECT_FALSE(task->actor);
    }
}

// A menu car loads on the worker while the game thread loads cars of the
// same files through the same cache: the cache's lock and the counted
// objects they share keep both whole (the thread checker watches this).
TEST_F(CarLoaderTaskTest, AWorkerLoadAndGameThreadLoadsShareTheCache)
{
    // The worker's car is locked and therefore white, while the cars loaded here are green. Paint
    // that leaked from one load into another through shared objects would show up in the checks.
    const boost::shared_ptr<CarLoaderTask> task = NewTask(kPrefabPath, true, false, true, qx::Color::RED);
    ASSERT_TRUE(task->Start());
    ActorPtr shown[3];
    // These loads fall between Start and Join, so they may overlap the worker in any order. The
    // checks hold for every interleaving.
    for (ActorPtr& car : shown)
        car = CarLoader().LoadFrontendPrefab(kPrefabPath, m_Cache, true, qx::Color::GREEN);
    ASSERT_TRUE(task->Join());
    ASSERT_TRUE(task->actor);
    for (const ActorPtr& car : shown) {
        ASSERT_TRUE(car);
        EXPECT_EQ(CarLoader::ScaleCarColour(qx::Color::GREEN).GetARGB(), Paint(car).GetARGB());
    }
    // White comes out of ScaleCarColour unchanged, so it is compared directly here.
    EXPECT_EQ(qx::Color::WHITE.GetARGB(), Paint(task->actor).GetARGB());
}

}  // namespace
}  // namespace car
}  // namespace zarn
