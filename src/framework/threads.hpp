// The host's two ways of moving work between threads.
#pragma once

#include <functional>

namespace kestrane {

// Runs `task` on the main thread (the one that runs the GLib main loop): at once when called
// there with the loop's context held, else from the loop at its next turn.
void run_on_main_thread(std::function<void()> task);

// Runs blocking `task` on a worker of the host's pool (several run at the same time).
void run_on_worker(std::function<void()> task);

}  // namespace kestrane
