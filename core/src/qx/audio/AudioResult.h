#pragma once
// Results of the audio layer's calls. Every call answers one; none throws.
// A call that refuses its input writes one line to "audio/warn" (or, for a
// file that does not parse, "audio/AudioFile/warn") and changes nothing.

namespace qx {
namespace audio {

enum class Result {
    Ok = 0,
    // The handle is null, or names something released since (a stale
    // generation), or its audio system has been released.
    InvalidHandle,
    // An argument out of range, NaN or an infinity, or a null out-pointer.
    InvalidParam,
    // The call needs Init first, or Init was already made.
    NotInitialised,
    AlreadyInitialised,
    // No such event, category, parameter, sample or sample bank; also a file
    // that does not exist.
    NotFound,
    // A file that exists but cannot be read, or does not follow its format.
    BadFile,
    // The event's project has been released: the instance stays valid until
    // it is released, but plays no more.
    ProjectReleased,
    // More live event instances than the layer keeps (kMaxInstances).
    TooManyInstances,
    // The memory hooks refused a block.
    OutOfMemory,
};

// True for the results a caller may treat as "the call took effect".
inline bool IsSuccess(Result result)
{
    return result == Result::Ok;
}

// The result's name, for log lines ("NotFound").
const char* GetResultName(Result result);

}  // namespace audio
}  // namespace qx
