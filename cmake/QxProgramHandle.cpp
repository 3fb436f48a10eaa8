// The program's own handle (dlopen with no file name) for the thread
// checker's test executables, opened once and handed out again.
//
// The thread checker's dlopen and dlclose walk the whole list of loaded
// modules after each call, to match its called_from_lib suppressions
// against what was loaded or unloaded, mapping and unmapping a page for
// every module it reads; each unmapping interrupts every core the
// process's threads ran on. The software GL renderer's code generator opens
// the program itself (and closes it) for each shader it compiles, several
// times in each run of the game: in a test process that has loaded the
// movie, network and window libraries, about 170 modules walked for every
// shader, a fifth of the CPU time of a test that starts and ends the game
// fifty times. Opening the program loads nothing and closing it unloads
// nothing (the program's own map is never unloaded), so the walk can find
// nothing new: here the first open goes through the checker, later ones
// answer with the same handle, and closing it is left undone. Every other
// file name, and every other handle, goes through the checker as before.
//
// These definitions stand in for the checker's own (weak) dlopen and
// dlclose in the executable, for every caller in the process; the
// checker's functions keep their names, and this file is compiled
// without instrumentation.

#include <dlfcn.h>

#include <atomic>

extern "C" void* __interceptor_dlopen(const char* filename, int flag);
extern "C" int __interceptor_dlclose(void* handle);

namespace {

std::atomic<void*> g_program{nullptr};

}  // namespace

extern "C" void* dlopen(const char* filename, int flag)
{
    if (filename)
        return __interceptor_dlopen(filename, flag);
    if (void* program = g_program.load(std::memory_order_acquire))
        return program;
    void* program = __interceptor_dlopen(nullptr, flag);
    if (program)
        g_program.store(program, std::memory_order_release);
    return program;
}

extern "C" int dlclose(void* handle)
{
    if (handle == g_program.load(std::memory_order_acquire))
        return 0;
    return __interceptor_dlclose(handle);
}
