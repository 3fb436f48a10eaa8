#pragma once
// The plain concrete group.

#include "qx/scene2d/GroupBase.h"

namespace qx::scene2d {

class Group : public GroupBase {
public:
    Group();
    ~Group() override;
};

}  // namespace qx::scene2d
