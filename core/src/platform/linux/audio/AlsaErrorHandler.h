#pragma once
// alsa-lib writes its own errors straight to standard error: on a machine
// without a sound card SDL's ALSA driver, looking for a device, draws eight
// "ALSA lib ..." lines from it. Why no device opens already reaches our log
// through SDL's error text, so those lines are stopped where they start: a
// handler that writes nothing goes in through alsa-lib's own
// snd_lib_error_set_handler, reached with dlopen so that a build or a
// machine without alsa-lib needs nothing of it.
//
// Thread: the game thread, before SDL starts its audio (the handler is one
// for the whole process).

namespace qx {
namespace audio {

// The alsa-lib that SDL's ALSA driver loads.
constexpr const char* kAlsaLibrary = "libasound.so.2";

// Opens `library`, keeps it open for the rest of the process (as SDL keeps
// it) and puts the quiet handler in. False, without a line, when the
// library does not open or has no snd_lib_error_set_handler: then there is
// no alsa-lib of that name to print anything either.
bool InstallQuietAlsaErrorHandler(const char* library = kAlsaLibrary);

}  // namespace audio
}  // namespace qx
