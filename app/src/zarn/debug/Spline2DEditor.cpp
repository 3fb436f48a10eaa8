#include "zarn/debug/Spline2DEditor.h"

#include "general/math/Spline2D.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace zarn {
namespace debug {

namespace {

// "Debug/Spline2DEditor/warn", on: an editor without a curve.
qx::log::LogBuffer g_SplineEditorWarn("Debug/Spline2DEditor/warn", &qx::log::warn, true, false);

}  // namespace

void Spline2DEditor::OnAddedToDebugMenu(const qx::String& path)
{
    QX_FAIL_COND(!m_Spline, g_SplineEditorWarn, "no curve to edit under \"" << path << "\"");
    // Each item holds the curve and checks its index when used: the curve
    // keeps the index honest if it is rebuilt with fewer nodes.
    const boost::shared_ptr<general::math::Spline2D> spline = m_Spline;
    const int count = static_cast<int>(spline->GetNodes().size());
    for (int index = 0; index < count; ++index) {
        qx::String node = path;
        qx::append_sprintf(node, L"/Node %d/", index);
        m_Items.AddNumber(node + L"X", [spline, index] { return spline->GetXOfNode(index); },
                          [spline, index](float x) { spline->SetXOfNode(index, x); }, 0.0f, 90.0f);
        m_Items.AddNumber(node + L"Y", [spline, index] { return spline->GetYOfNode(index); },
                          [spline, index](float y) { spline->SetYOfNode(index, y); }, 0.0f, 500.0f);
    }
}

void Spline2DEditor::OnRemovedFromDebugMenu(const qx::String&)
{
    m_Items.RemoveAll();
}

}  // namespace debug
}  // namespace zarn
