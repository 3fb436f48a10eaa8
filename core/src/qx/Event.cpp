#include "qx/Event.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace qx {

Event::~Event() {}

String Event::ToString() const
{
    // The mangled name is useless in a log line, so demangle when the runtime
    // can; fall back to the raw name rather than fail.
    const char* raw = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    String text = StringFromCString(status == 0 && demangled ? demangled : raw);
    std::free(demangled);
    return text;
}

boost::shared_ptr<Event> Event::Clone() const
{
    return boost::shared_ptr<Event>();
}

}  // namespace qx
