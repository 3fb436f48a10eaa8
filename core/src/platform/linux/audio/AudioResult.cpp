/*
 * Turns a Result into its name as a string literal, which the caller must not free.
 */
#include "qx/audio/AudioResult.h"

namespace qx {
namespace audio {

const char* GetResultName(Result result)
{
    // Without a default label, a compiler that checks enum switches can report a Result missing
    // here.
    switch (result) {
    case Result::Ok: return "Ok";
    case Result::InvalidHandle: return "InvalidHandle";
    case Result::InvalidParam: return "InvalidParam";
    case Result::NotInitialised: return "NotInitialised";
    case Result::AlreadyInitialised: return "AlreadyInitialised";
    case Result::NotFound: return "NotFound";
    case Result::BadFile: return "BadFile";
    case Result::ProjectReleased: return "ProjectReleased";
    case Result::TooManyInstances: return "TooManyInstances";
    case Result::OutOfMemory: return "OutOfMemory";
    }
    return "unknown";
}

}  // namespace audio
}  // namespace qx
