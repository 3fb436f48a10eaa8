// The sample track's layer on the content the real make-sample-content
// writes: it loads the oval through the track loader, stays out of the
// picture until its time and culls the oval against its camera from then
// on; without the files it stays empty.

#include "zarn/TrackLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "microedition/m3g/renderer/Renderer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"

#include "SampleContentTool.h"

namespace {

class TrackLayerTest : public ::testing::Test {
protected:
    void SetUp() override { zarn::RegisterComponentTypes(); }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(TrackLayerTest, TheOvalComesInAtItsTimeCulledAgainstTheCamera)
{
    ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
    zarn::TrackLayer layer;
    ASSERT_TRUE(layer.Load(m_Cache));
    ASSERT_TRUE(layer.GetTrack().track);
    ASSERT_TRUE(layer.GetTrack().startPiece);
    EXPECT_EQ(qx::String(L"piece00"), layer.GetTrack().startPiece->GetActorPointer()->GetName());
    EXPECT_TRUE(layer.Load(m_Cache)) << "a second load keeps the first";

    // Until its time every piece stays hidden, as the culler leaves a track
    // it has just been given.
    layer.OnUpdate(qx::Timestep(zarn::TrackLayer::kShowAtMilliseconds - 1));
    EXPECT_FALSE(layer.IsShowing());
    EXPECT_TRUE(layer.GetCuller().visiblePieces.empty());
    for (const auto& piece : layer.GetTrack().track->pieces)
        EXPECT_TRUE(piece->culled);

    layer.OnUpdate(qx::Timestep(1));
    EXPECT_TRUE(layer.IsShowing());
    const auto& visible = layer.GetCuller().visiblePieces;
    ASSERT_FALSE(visible.empty());
    EXPECT_LT(visible.size(), layer.GetTrack().track->pieces.size()) << "nothing is culled";
    EXPECT_EQ(layer.GetTrack().startPiece.get(), visible.front().get());
    // Every piece got its drawn bounds from its meshes, not the unit box it
    // starts with.
    for (const auto& piece : layer.GetTrack().track->pieces)
        EXPECT_LT(5.0f, piece->renderBounds.halfExtents.getX());
}

TEST_F(TrackLayerTest, WithoutTheTrackTheLayerStaysEmpty)
{
    qx::VFS::GetVFS()->Clear();
    zarn::TrackLayer layer;
    EXPECT_FALSE(layer.Load(m_Cache));
    EXPECT_FALSE(layer.GetTrack().track);
    EXPECT_FALSE(layer.GetTrack().scene);
    layer.OnUpdate(qx::Timestep(zarn::TrackLayer::kShowAtMilliseconds));
    EXPECT_FALSE(layer.IsShowing());
    layer.OnDraw(boost::intrusive_ptr<m3g::Renderer>());
    EXPECT_TRUE(layer.GetCuller().visiblePieces.empty());
}

}  // namespace
