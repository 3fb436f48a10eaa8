#pragma once
// A container that hands sizing and placement to a layout algorithm. It
// paints nothing itself.

#include <boost/shared_ptr.hpp>

#include "qx/ui/ILayoutAlgorithm.h"
#include "qx/ui/Widget.h"

namespace qx::ui {

class Panel : public Widget {
public:
    Panel(const boost::shared_ptr<ILayoutAlgorithm>& layout, const String& name);
    ~Panel() override;

    void UpdateSizeConstraints() override;
    void OnRepack(const BaseRectangle<int>& bounds) override;

    const boost::shared_ptr<ILayoutAlgorithm>& GetLayout() const { return m_Layout; }

private:
    boost::shared_ptr<ILayoutAlgorithm> m_Layout;
};

}  // namespace qx::ui
