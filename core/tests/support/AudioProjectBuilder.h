#pragma once
// Builds project file text (".fev") statement by statement, starting with
// the magic line and the project's name.
//
//     AudioProjectBuilder p("ui");
//     p.Category("sounds/ui").Event("generic/back").Line("category sounds/ui")
//         .Line("layer ui.fsb back").End();

#include <string>

namespace qx {
namespace testsupport {

class AudioProjectBuilder {
public:
    explicit AudioProjectBuilder(const std::string& name);
    // No magic or name line: for files that lack them.
    AudioProjectBuilder() = default;

    AudioProjectBuilder& Line(const std::string& statement);
    AudioProjectBuilder& Category(const std::string& path);
    AudioProjectBuilder& Event(const std::string& path);
    AudioProjectBuilder& End();

    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

}  // namespace testsupport
}  // namespace qx
