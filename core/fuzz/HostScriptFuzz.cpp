// The host's script of timed input: any text is read as a script or refused.

#include <string>

#include "fuzz/support/FuzzTarget.h"
#include "platform/linux/qx/HostScript.h"

namespace {

// Hands the whole input to a new HostScript and passes on the result of Parse as the verdict; no
// script is played. The seeds cover comments, blank lines, quoted and bare text, CRLF line ends,
// and events whose times are out of order, such as 5, 2, 5, 2.
qx::fuzz::Seeds HostScriptSeeds()
{
    return {
        qx::fuzz::ToSeed("# a run\nframes 90\n\nat 3 press 1 100 200.5\nat 4 move 1 110 -5\nat 5 release 1\n"
                         "at 6 tilt 0.1 -0.2 -0.98\nat 7 text \"hello there\"\nat 8 resign\nat 8 background\n"
                         "at 9 foreground\nat 9 active\nat 10 orientation 4\nat 11 snapshot title-1\n"
                         "at 12 terminate\nat 13 backspace\nat 13 return\nat 13 dismiss\nat 14 done\n"),
        qx::fuzz::ToSeed("frames 2\r\nat 0 text go\r\nat 1 press 0 1 2\r\n"),
        qx::fuzz::ToSeed("at 5 resign\nat 2 press 1 0 0\nat 5 background\nat 2 release 1\n"),
    };
}

}  // namespace

namespace {

bool ReadInput(const uint8_t* data, size_t size)
{
    qx::HostScript script;
    return script.Parse(qx::fuzz::ToText(data, size));
}

}  // namespace

QX_FUZZ_TARGET("hostscript", ReadInput, HostScriptSeeds);
