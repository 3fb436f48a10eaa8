/*
 * Queues screen ids under a lock and replays them later against the layer stack, and answers where
 * a tap target lies and whether a screen is in a given state. RequestScreen fills the queue and
 * RunRequests empties it through ShowScreen; that queue is the only state kept, the other methods
 * work from the stack they are given. GetTopScreen supplies the uppermost screen layer both to
 * ShowScreen and to the LAYOUT/ENTITY half of FindTapPoint.
 */
#include "zarn/ui/HostScreenCommands.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <boost/pointer_cast.hpp>

#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/QXString.h"
#include "qx/layout/Layout.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LayoutTapPoint.h"
#include "zarn/ui/SampleLayoutLayer.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

// The screen "X Y" points are given on.
constexpr float kScriptScreenWidth = 1024.0f;
constexpr float kScriptScreenHeight = 768.0f;
// Farther out than any screen: no point of one.
constexpr float kMaxPoint = 100000.0f;

// Takes one whitespace-separated word and demands that all of it is a number, so "12px" fails
// instead of reading as 12. value is written only on success.
bool ReadNumber(std::istringstream& in, float& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    // strtod reports a range error through errno but does not clear it, so a stale error would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(word.c_str(), &end);
    if (errno != 0 || end == word.c_str() || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > kMaxPoint)
        return false;
    value = static_cast<float>(parsed);
    return true;
}

// "X Y": two numbers and nothing else.
bool ReadPoint(const std::string& target, float& x, float& y)
{
    std::istringstream in(target);
    std::string extra;
    // The last extraction has to fail: "10 20 30" is refused. x may already be written when y
    // turns out bad.
    return ReadNumber(in, x) && ReadNumber(in, y) && !(in >> extra);
}

}  // namespace

bool HostScreenCommands::RequestScreen(int32_t screenId)
{
    qx::ThreadLockGuard guard(m_Lock);
    m_Requests.push_back(screenId);
    return true;
}

void HostScreenCommands::RunRequests(qx::LayerStack& stack, int career)
{
    // Swapping the queue into a local lets ShowScreen run without the lock; an id requested
    // meanwhile lands in m_Requests and waits for the next call.
    std::vector<int32_t> requests;
    {
        qx::ThreadLockGuard guard(m_Lock);
        requests.swap(m_Requests);
    }
    for (const int32_t screenId : requests)
        ShowScreen(stack, screenId, career);
}

boost::shared_ptr<LayoutLayer> HostScreenCommands::GetTopScreen(const qx::LayerStack& stack)
{
    const qx::LayerStack::LayerVector& layers = stack.GetLayers();
    // Walked from the back, where the uppermost layer sits; layers of other types are skipped.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (const boost::shared_ptr<LayoutLayer> screen = boost::dynamic_pointer_cast<LayoutLayer>(*it))
            return screen;
    return boost::shared_ptr<LayoutLayer>();
}

bool HostScreenCommands::ShowScreen(qx::LayerStack& stack, int32_t screenId, int career)
{
    const boost::shared_ptr<LayoutLayer> top = GetTopScreen(stack);
    // Only a sample screen that the top screen does not contain gets past this test while a screen
    // is up.
    if (top && (top->ContainsScreen(screenId) || !SampleLayoutLayer::IsSampleScreen(screenId))) {
        top->TransitionToScreen(screenId);
        return true;
    }
    boost::shared_ptr<LayoutLayer> layer;
    if (SampleLayoutLayer::IsSampleScreen(screenId)) {
        layer = SampleLayoutLayer::Create(screenId, career);
    } else if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance()) {
        layer = factory->CreateLayoutLayer(screenId);
    }
    if (!layer) {
        QX_LOG(g_UIWarn) << "screens: screen " << screenId << " cannot be shown\n";
        return false;
    }
    stack.Push(layer);
    return true;
}

bool HostScreenCommands::FindTapPoint(const qx::LayerStack& stack, const std::string& target, float& x, float& y)
{
    const boost::shared_ptr<qx::Orientation>& orientation = stack.GetOrientation();
    float layerX = 0.0f, layerY = 0.0f;
    const size_t slash = target.find('/');
    // The slash alone decides how the target is read.
    if (slash == std::string::npos) {
        if (!ReadPoint(target, layerX, layerY)) {
            QX_LOG(g_UIWarn) << "taps: \"" << target << "\" is neither LAYOUT/ENTITY nor X Y\n";
            return false;
        }
        // Points of the 1024 x 768 screen on the layers' own size.
        if (orientation && orientation->GetWidth() > 0 && orientation->GetHeight() > 0) {
            // On layers 2048 wide, X 512 becomes 512 * 2048 / 1024 = 1024. Without a usable
            // orientation size the point passes unscaled.
            layerX *= static_cast<float>(orientation->GetWidth()) / kScriptScreenWidth;
            layerY *= static_cast<float>(orientation->GetHeight()) / kScriptScreenHeight;
        }
    } else {
        const boost::shared_ptr<LayoutLayer> top = GetTopScreen(stack);
        const boost::shared_ptr<LayoutContainer> container = top ? top->GetCurrentContainer() : nullptr;
        const boost::shared_ptr<qx::layout::Layout> layout = container ? container->GetLayout() : nullptr;
        const qx::String layoutId = qx::StringFromStdString(target.substr(0, slash));
        // A missing layer, container or layout ends in the same refusal as a layout with another
        // id.
        if (!layout || layout->GetId() != layoutId) {
            QX_LOG(g_UIWarn) << "taps: the top screen does not show " << layoutId << "\n";
            return false;
        }
        const qx::BaseRectangle<float> area(static_cast<float>(container->GetX()), static_cast<float>(container->GetY()),
                                            static_cast<float>(container->GetWidth()),
                                            static_cast<float>(container->GetHeight()));
        if (!FindEntityCentre(*layout, qx::StringFromStdString(target.substr(slash + 1)), area, layerX, layerY))
            return false;
        // The centre on the script's screen, for drivers of the window's
        // input that take the points from a headless run.
        const float width = orientation && orientation->GetWidth() > 0 ? static_cast<float>(orientation->GetWidth())
                                                                        : kScriptScreenWidth;
        const float height = orientation && orientation->GetHeight() > 0
                                 ? static_cast<float>(orientation->GetHeight())
                                 : kScriptScreenHeight;
        // The reverse of the scaling above, for the log only: 1024 on layers 2048 wide is printed
        // as 512.
        QX_LOG(qx::log::info) << "taps: " << target << " at " << layerX * kScriptScreenWidth / width << " "
                              << layerY * kScriptScreenHeight / height << " of the 1024 x 768 screen\n";
    }
    LayerPointToDevice(orientation, layerX, layerY, x, y);
    return true;
}

bool HostScreenCommands::IsConditionMet(const qx::LayerStack& stack, const qx::ScriptScreenCondition& condition)
{
    // Looks at all screen layers, not just the top one, so a covered screen can still meet the
    // condition. Id and state must match on the same layer.
    for (const qx::LayerStack::LayerPointer& layer : stack.GetLayers()) {
        const boost::shared_ptr<LayoutLayer> screen = boost::dynamic_pointer_cast<LayoutLayer>(layer);
        if (screen && screen->GetCurrentScreen() == condition.screenId &&
            screen->GetCurrentScreenState() == condition.screenState)
            return true;
    }
    return false;
}

}  // namespace ui
}  // namespace zarn
