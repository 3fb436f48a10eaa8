#include "support/AudioProjectBuilder.h"

namespace qx {
namespace testsupport {

AudioProjectBuilder::AudioProjectBuilder(const std::string& name)
{
    m_Text = "qx-audio-project 1\nproject " + name + "\n";
}

AudioProjectBuilder& AudioProjectBuilder::Line(const std::string& statement)
{
    m_Text += statement + "\n";
    return *this;
}

AudioProjectBuilder& AudioProjectBuilder::Category(const std::string& path)
{
    return Line("category " + path);
}

AudioProjectBuilder& AudioProjectBuilder::Event(const std::string& path)
{
    return Line("event " + path);
}

AudioProjectBuilder& AudioProjectBuilder::End()
{
    return Line("end");
}

}  // namespace testsupport
}  // namespace qx
