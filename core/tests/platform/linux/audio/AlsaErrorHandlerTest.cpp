/*
 * Checks that a quiet error handler can be put into alsa-lib at run time, and that failing to do
 * so is silent too. One test passes library names that cannot work and expects false with nothing
 * on standard error. The other makes a real alsa-lib call fail before and after the install and
 * compares what was printed.
 */
#include "platform/linux/audio/AlsaErrorHandler.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

#include "support/Captured.h"

namespace qx {
namespace audio {
namespace {

TEST(AlsaErrorHandlerTest, WithoutTheLibraryOrItsCallNothingIsInstalledOrSaid)
{
    struct Case {
        const char* name;
        const char* library;
    };
    const Case cases[] = {
        {"no library named", nullptr},
        {"no such library", "libqx-no-such-library.so.0"},
        {"a library without the call", "libm.so.6"},
    };
    for (const Case& c : cases) {
        // Starts as true so that the false expected below can only come from the call.
        bool installed = true;
        const std::string said =
            testsupport::CapturedStderr([&] { installed = InstallQuietAlsaErrorHandler(c.library); });
        EXPECT_FALSE(installed) << c.name;
        EXPECT_EQ("", said) << c.name;
    }
}

// alsa-lib's own handler names a device it does not know on standard
// error; once ours is in, the same failure says nothing.
TEST(AlsaErrorHandlerTest, AlsaLibraryErrorsNoLongerReachStandardError)
{
    void* alsa = dlopen(kAlsaLibrary, RTLD_NOW);
    if (!alsa)
        GTEST_SKIP() << "no " << kAlsaLibrary << " on this machine";
    typedef int (*SetErrorHandler)(void* handler);
    typedef int (*OpenPcm)(void** pcm, const char* name, int stream, int mode);
    const auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    const auto openPcm = reinterpret_cast<OpenPcm>(dlsym(alsa, "snd_pcm_open"));
    ASSERT_NE(nullptr, setErrorHandler);
    ASSERT_NE(nullptr, openPcm);
    auto openUnknownDevice = [openPcm] {
        void* pcm = nullptr;
        EXPECT_LT(openPcm(&pcm, "qx-no-such-pcm", 0, 0), 0);
    };

    // The handler belongs to the whole process, so an earlier install would leave the first
    // failure silent and the comparison would prove nothing.
    ASSERT_EQ(0, setErrorHandler(nullptr));  // alsa-lib's own handler again
    EXPECT_NE(std::string::npos, testsupport::CapturedStderr(openUnknownDevice).find("qx-no-such-pcm"));
    ASSERT_TRUE(InstallQuietAlsaErrorHandler());
    EXPECT_EQ("", testsupport::CapturedStderr(openUnknownDevice));
    dlclose(alsa);
}

}  // namespace
}  // namespace audio
}  // namespace qx
