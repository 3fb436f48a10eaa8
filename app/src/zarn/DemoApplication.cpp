#include "zarn/DemoApplication.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Loader.h"
#include "qx/GlyphBuffer.h"
#include "qx/IFont.h"
#include "qx/LayerStack.h"
#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "qx/log/LogBuffer.h"
#include "zarn/ComponentTypes.h"

namespace zarn {

const wchar_t* const DemoApplication::kTexturePackPath = L"/published/texturepacks_ui/sample.m3g";
const wchar_t* const DemoApplication::kCaption = L"Zarn: text, images and shapes in one sprite layer";

namespace {

const qx::Color kGreen = qx::Color::GREEN;
const qx::Color kWhite = qx::Color::WHITE;
const qx::Color kYellow = qx::Color::YELLOW;
constexpr float kMoverPointsPerSecond = 240.0f;

// The glyph page the game starts with: alpha only, 512 x 512 points at the
// screen's scale.
constexpr int kGlyphPageFormat = m3g::Image2D::ALPHA;
constexpr int kGlyphPagePoints = 512;

qx::Color FromARGB(uint32_t argb)
{
    return qx::Color(static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                     static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 24));
}

}  // namespace

DemoApplication::DemoApplication()
    : m_Background(new qx::BackgroundLayer(FromARGB(kBackground), "Background")),
      m_Shapes(new ShapeLayer("Shapes")),
      m_Mover(new ShapeLayer("Mover"))
{
    // On the 1024 x 768 landscape screen: a blue block in the middle, a
    // green square at the top left, a white strip near the bottom with a
    // yellow block running along it; the pack's images at the left and the
    // right, and a line of text above the strip.
    m_Shapes->AddRectangle({256.0f, 192.0f, 512.0f, 384.0f, FromARGB(kRectangle)});
    m_Shapes->AddRectangle({32.0f, 32.0f, 96.0f, 96.0f, kGreen});
    m_Shapes->AddRectangle({0.0f, 704.0f, 1024.0f, 32.0f, kWhite});
    m_Shapes->AddImage({L"star", 120.0f, 260.0f});
    m_Shapes->AddImage({L"panel", 820.0f, 420.0f});
    m_Shapes->AddImage({L"ring", 852.0f, 436.0f});
    m_Shapes->AddText({kCaption, kCaptionX, kCaptionY, kWhite});
    m_Mover->AddRectangle({0.0f, 704.0f, 64.0f, 32.0f, kYellow});
    m_Mover->SetDrift(kMoverPointsPerSecond);
    m3g::Loader::SetDefaultObjectCache(&m_ObjectCache);
    RegisterComponentTypes();
    m_SceneLayer.reset(new SceneLayer);
    m_Overlay.reset(new LayoutOverlayLayer);
    m_TrackLayer.reset(new TrackLayer);
    m_Controls.reset(new ControlsLayer);
}

DemoApplication::~DemoApplication()
{
    if (m3g::Loader::GetDefaultObjectCache() == &m_ObjectCache)
        m3g::Loader::SetDefaultObjectCache(nullptr);
}

void DemoApplication::CreateInitialMounts()
{
    qx::M3GApplication::CreateInitialMounts();
    qx::VFS* vfs = qx::VFS::GetVFS();
    qx::Platform& platform = qx::Platform::GetPlatform();
    if (vfs && platform.GetFileSystem())
        vfs->Mount(platform.GetFileSystem(), qx::Path::Join(platform.GetResourcePath(), L"published"), L"/published",
                   qx::VFS::ReadOnly);
}

void DemoApplication::OnCreate()
{
    qx::M3GApplication::OnCreate();
    qx::SpriteGraphics& graphics = qx::SpriteGraphics::GetSpriteGraphics();
    if (graphics.GetGlyphBuffer().GetPages().empty())
        graphics.GetGlyphBuffer().AddTexturePage(kGlyphPageFormat, kGlyphPagePoints, kGlyphPagePoints, 0);
    // A missing pack or font leaves the layer without images or text; the
    // loader and the font have said why.
    boost::shared_ptr<qx::TexturePack> pack = qx::TexturePack::Load(kTexturePackPath, m_ObjectCache);
    m_Shapes->SetTexturePack(pack);
    m_Shapes->SetFont(qx::IFont::CreateDefaultFont(kCaptionPoints));
    m_Shapes->OnPrepare();
    m_SceneLayer->LoadEffect(m_ObjectCache);
    m_SceneLayer->LoadBeacon();
    m_Overlay->SetTexturePack(pack);
    m_Overlay->Load();
    m_TrackLayer->Load(m_ObjectCache);
    if (qx::LayerStack* stack = GetLayerStack()) {
        stack->Push(m_Background);
        stack->Push(m_Shapes);
        stack->Push(m_Mover);
        stack->Push(m_SceneLayer);
        stack->Push(m_TrackLayer);
        stack->Push(m_Overlay);
        // Above the pictures: it takes the touches on its controls first
        // and passes every other touch on to the layers below.
        stack->Push(m_Controls);
    }
}

}  // namespace zarn
