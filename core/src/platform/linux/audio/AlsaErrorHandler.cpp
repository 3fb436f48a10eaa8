#include "platform/linux/audio/AlsaErrorHandler.h"

#include <dlfcn.h>

namespace qx {
namespace audio {

namespace {

// snd_lib_error_handler_t and snd_lib_error_set_handler as alsa-lib declares
// them; spelled out here so that its headers are not needed to build.
typedef void (*AlsaErrorHandlerCall)(const char* file, int line, const char* function, int error, const char* format,
                                     ...);
typedef int (*AlsaSetErrorHandlerCall)(AlsaErrorHandlerCall handler);

void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

bool InstallQuietAlsaErrorHandler(const char* library)
{
    if (!library)
        return false;
    void* handle = dlopen(library, RTLD_NOW);
    if (!handle) {
        dlerror();  // nobody asks why: without the library there is nothing to quieten
        return false;
    }
    void* call = dlsym(handle, "snd_lib_error_set_handler");
    if (!call) {
        dlerror();
        dlclose(handle);
        return false;
    }
    return reinterpret_cast<AlsaSetErrorHandlerCall>(call)(&QuietAlsaError) == 0;
}

}  // namespace audio
}  // namespace qx
