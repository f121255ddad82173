// Under the sanitizers: Mesa's software GL keeps a few allocations for the
// life of the process, made from its JIT-compiled code and from a driver that
// is unloaded when SDL closes its EGL display, so the leak checker cannot name
// (or suppress) them. This binary therefore runs without the leak checker;
// address and undefined-behaviour checks stay on. The renderer's and the
// window's own memory is released by their destructors (RAII handles).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
