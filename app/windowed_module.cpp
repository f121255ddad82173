// The window module's entry point (roadwing-window.so): the binary opens the
// module for a windowed run only (window_module.cpp) and calls this. The
// module's code uses the engine and the game of the binary that opened it.
#include "app/window_module.hpp"
#include "app/windowed.hpp"

extern "C" int roadwing_run_windowed(const app::GameOptions* options,
                                     const app::WindowedOptions* window_options) {
    return app::run_windowed(*options, *window_options);
}
