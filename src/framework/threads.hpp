// The host's ways of moving work between threads.
#pragma once

#include <functional>

#include "framework/page_call.hpp"

namespace kestrane {

// Runs `task` on the main thread (the one that runs the GLib main loop): at once when called
// there with the loop's context held, else from the loop at its next turn.
void run_on_main_thread(std::function<void()> task);

// Runs blocking `task` on a worker of the host's pool (several run at the same time).
void run_on_worker(std::function<void()> task);

// The result of `work`, or its exception as an error text: nothing thrown gets past this.
CallResult result_of(const std::function<CallResult()>& work);

// Runs `work` on a worker of the pool and hands its result (see result_of) to `reply`, which is
// called exactly once.
void answer_on_worker(std::function<CallResult()> work, Reply reply);

}  // namespace kestrane
