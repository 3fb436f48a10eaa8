#pragma once
// Runs the built make-sample-content (its path comes from the build as
// QX_SAMPLE_CONTENT_TOOL) so that tests read the content the program runs
// on, made by the real tool.

#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifndef QX_SAMPLE_CONTENT_TOOL
#error "QX_SAMPLE_CONTENT_TOOL names the built make-sample-content"
#endif

namespace zarntest {

// Writes the sample content into the folder; the tool's exit status, or -1
// when it could not be run.
inline int RunSampleContentTool(const std::string& folder)
{
    const pid_t child = fork();
    if (child == 0) {
        execl(QX_SAMPLE_CONTENT_TOOL, QX_SAMPLE_CONTENT_TOOL, folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace zarntest
