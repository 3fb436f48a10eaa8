/*
 * Builds a flat square mesh for an icon and, on request, a second one for its edge arrow from the
 * same vertices and indices. Each update then picks which of the two renders from the stored
 * squared map distance, and places, scales, fades and tints the icon mesh. That distance starts at
 * zero, which counts as on the map, so the owner has to store a current one before the update for
 * the switch to follow it. Construction loads the textures first, because the mesh building reads
 * them, and enables the icon last, because that touches the finished mesh.
 */
#include "zarn/minimap/MinimapIcon.h"

#include <cmath>

#include "microedition/array.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/layout/LayoutData.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/minimap/MinimapRoadLine.h"
#include "zarn/minimap/MinimapTextures.h"

namespace zarn {
namespace minimap {

const wchar_t* const MinimapIcon::kIndicatorTextureFile = L"/published/ui/texture_hud_minimap_arrow_follow.m3g";

namespace {

// Looked up once per icon at construction, so an icon built without layout data keeps white as its
// dead colour.
qx::Color DeadColour()
{
    const qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    return data ? data->GetColorByID(L"HUD_GREY2") : qx::Color::WHITE;
}

// With depth test and depth write both off, the appearance's layer settles overlaps: lower layers
// draw first and higher ones cover them.
midp::ReferenceCountedPointer<m3g::Appearance> IconAppearance(m3g::Texture2D* texture, int layer)
{
    midp::ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
    midp::ReferenceCountedPointer<m3g::CompositingMode> blend(new m3g::CompositingMode());
    blend->SetDepthWriteEnable(false);
    blend->SetDepthTestEnable(false);
    blend->SetBlending(m3g::CompositingMode::ALPHA);
    look->SetCompositingMode(blend.get());
    // Seen from the map's camera above, the square winds clockwise: with
    // the renderer's default back-face culling it would never show.
    midp::ReferenceCountedPointer<m3g::PolygonMode> sides(new m3g::PolygonMode());
    sides->SetCulling(m3g::PolygonMode::CULL_NONE);
    look->SetPolygonMode(sides.get());
    if (texture)
        look->SetTexture(0, texture);
    look->SetLayer(layer);
    return look;
}

}  // namespace

MinimapIcon::MinimapIcon(MinimapIconType type, const qx::String& textureFile, const qx::Color& colour, int layer,
                         bool indicator)
    : m_Type(type),
      m_Colour(colour),
      m_Enabled(true),
      m_Layer(layer),
      m_Alpha(1.0f),
      m_DeadColour(DeadColour()),
      m_InitialColour(colour),
      m_SquaredMapDistance(0.0f),
      m_TwoPlayerRace(false)
{
    m_IconTexture = LoadMinimapTexture(textureFile, true);
    if (indicator)
        m_IndicatorTexture = LoadMinimapTexture(kIndicatorTextureFile, true);
    // Rings replace the colour passed in with the pulse, but the initial colour keeps it, so the
    // mesh wears the passed colour until its first update.
    if (type == kMinimapIconCarRing || type == kMinimapIconRoadblockRing) {
        m_Colour.from = qx::Color::BLUE;
        m_Colour.to = qx::Color::RED;
        m_Colour.elapsed = 0;
        m_Colour.duration = kRingPulseMilliseconds;
        m_Colour.type = kRepeatingCosinePulse;
    }
    Create();
    SetEnabled(true);
}

MinimapIcon::~MinimapIcon() = default;

void MinimapIcon::Create()
{
    // The square runs from -1 to 1 in x and z about the origin, so it turns about its middle and a
    // scale is half its side: scale 10 gives a square 20 wide.
    const float positions[12] = {-1.0f, 0.0f, -1.0f, 1.0f, 0.0f, -1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    const float coords[8] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    midp::ReferenceCountedPointer<m3g::VertexArray> xyz(new m3g::VertexArray(4, 3, m3g::VertexArray::kFloat));
    xyz->Set(0, 4, positions);
    midp::ReferenceCountedPointer<m3g::VertexArray> uv(new m3g::VertexArray(4, 2, m3g::VertexArray::kFloat));
    uv->Set(0, 4, coords);
    midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    vertices->SetPositions(xyz.get(), 1.0f, static_cast<const float*>(nullptr));
    vertices->SetTexCoords(0, uv.get(), 1.0f, static_cast<const float*>(nullptr));
    midp::array<int> indices(6);
    const int triangles[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i)
        indices[i] = triangles[i];
    midp::ReferenceCountedPointer<m3g::IndexBuffer> square(new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 2, indices));

    const midp::ReferenceCountedPointer<m3g::Appearance> look = IconAppearance(m_IconTexture.get(), m_Layer);
    m_IconMesh = new m3g::Mesh(vertices.get(), square.get(), look.get());
    SetMeshColour(*m_IconMesh, m_InitialColour.GetValue());
    if (m_IndicatorTexture) {
        // The arrow needs an appearance of its own because the texture is attached there, not to
        // the shared geometry.
        const midp::ReferenceCountedPointer<m3g::Appearance> arrow = IconAppearance(m_IndicatorTexture.get(), m_Layer);
        m_IndicatorMesh = new m3g::Mesh(vertices.get(), square.get(), arrow.get());
        SetMeshColour(*m_IndicatorMesh, m_Colour.GetValue());
    }
}

// Disabling must lower the arrow here, since OnUpdate returns early for a disabled icon and would
// leave it raised. Enabling doesn't raise it; the next update decides from the distance.
void MinimapIcon::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    m_IconMesh->SetRenderingEnable(enabled);
    if (!enabled && m_IndicatorMesh)
        m_IndicatorMesh->SetRenderingEnable(false);
}

bool MinimapIcon::IsEnabled() const
{
    return m_Enabled && m_IconMesh->IsRenderingEnabled();
}

bool MinimapIcon::DrawIndicator() const
{
    return m_IndicatorMesh && m_IndicatorMesh->IsRenderingEnabled();
}

// Squared so that it compares directly with squared distances, without a root. For example, 300
// over a check scale of 1.5 gives 200, hence 40000. The tweaks must exist and the scale must not
// be zero.
float MinimapIcon::GetInnerOffMapDistance()
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const float root = tweaks->m_MinimapMaxFovy / tweaks->m_MinimapDistanceCheckScale;
    return root * root;
}

// The margin is added to the squared value: with 40000 inside and an icon scale of 20, the outer
// limit is 40005.
float MinimapIcon::GetOuterOffMapDistance()
{
    return GetInnerOffMapDistance() + debug::Tweaks::GetInstance()->m_MinimapIconScale * 0.25f;
}

void MinimapIcon::OnUpdate(const qx::Timestep& step)
{
    if (!m_Enabled)
        return;
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();

    // Off the map: the arrow at the edge stands in for the icon. Between the
    // two distances the last state holds, so that an icon on the edge does
    // not flicker.
    if (m_SquaredMapDistance > GetOuterOffMapDistance()) {
        // A dead icon beyond the outer limit shows neither mesh.
        m_IconMesh->SetRenderingEnable(false);
        if (m_IndicatorMesh)
            m_IndicatorMesh->SetRenderingEnable(!IsDead());
    } else if (m_SquaredMapDistance <= GetInnerOffMapDistance()) {
        m_IconMesh->SetRenderingEnable(true);
        if (m_IndicatorMesh)
            m_IndicatorMesh->SetRenderingEnable(false);
    }

    float size = tweaks->m_MinimapIconScale;
    if (m_Type == kMinimapIconOwnCar)
        size *= 1.5f;

    const Vectormath::Aos::Vector3 position = GetWorldPosition();
    const float yaw = GetYaw();
    // Height is dropped, so every icon lies in the plane y = 0.
    m_IconMesh->SetTranslation(position.getX(), 0.0f, position.getZ());
    m_IconMesh->SetOrientationQuat(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));

    if (m_Type == kMinimapIconCarRing || m_Type == kMinimapIconRoadblockRing) {
        m_Colour.elapsed += step.GetMilliseconds();
        // The repeating pulse needs its elapsed time to run past the duration; other types stop at
        // their end. Only rings advance a clock here: other colours, and the alpha, are read as
        // they stand.
        if (m_Colour.elapsed > m_Colour.duration && m_Colour.type != kRepeatingCosinePulse)
            m_Colour.elapsed = m_Colour.duration;
        // A ring's scale is a world distance, not the icon scale: a radius of 50 spans 100 units.
        if (m_Type == kMinimapIconCarRing)
            size = m_TwoPlayerRace ? tweaks->m_MultiplayerEscapeDistance : tweaks->m_InterceptorWinDistance;
        else
            size = tweaks->m_PowerUpsRoadblockRadius;
    }
    m_IconMesh->SetScale(size, 1.0f, size);
    m_IconMesh->SetAlphaFactor(m_Alpha.GetValue());
    SetMeshColour(*m_IconMesh, IsDead() ? m_DeadColour.GetValue() : m_Colour.GetValue());
}

}  // namespace minimap
}  // namespace zarn
