#include "zarn/DemoApplication.h"

#include "microedition/m3g/Loader.h"
#include "qx/LayerStack.h"
#include "zarn/ComponentTypes.h"

namespace zarn {

namespace {

constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr float kMoverPointsPerSecond = 240.0f;

}  // namespace

DemoApplication::DemoApplication()
    : m_Background(new ColourLayer(kBackground)), m_Rectangles(new RectangleLayer), m_Mover(new RectangleLayer)
{
    // On the 1024 x 768 landscape screen: a blue block in the middle, a
    // green square at the top left, a white strip near the bottom with a
    // yellow block running along it.
    m_Rectangles->AddRectangle({256.0f, 192.0f, 512.0f, 384.0f, kRectangle});
    m_Rectangles->AddRectangle({32.0f, 32.0f, 96.0f, 96.0f, kGreen});
    m_Rectangles->AddRectangle({0.0f, 704.0f, 1024.0f, 32.0f, kWhite});
    m_Mover->AddRectangle({0.0f, 704.0f, 64.0f, 32.0f, kYellow});
    m_Mover->SetDrift(kMoverPointsPerSecond);
    m3g::Loader::SetDefaultObjectCache(&m_ObjectCache);
    RegisterComponentTypes();
    m_SceneLayer.reset(new SceneLayer);
}

DemoApplication::~DemoApplication()
{
    if (m3g::Loader::GetDefaultObjectCache() == &m_ObjectCache)
        m3g::Loader::SetDefaultObjectCache(nullptr);
}

void DemoApplication::OnCreate()
{
    qx::M3GApplication::OnCreate();
    if (qx::LayerStack* stack = GetLayerStack()) {
        stack->Push(m_Background);
        stack->Push(m_Rectangles);
        stack->Push(m_Mover);
        stack->Push(m_SceneLayer);
    }
}

}  // namespace zarn
