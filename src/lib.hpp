// The host's start function and its command dispatcher.
#pragma once

#include "framework/page_call.hpp"

namespace kestrane {

// Assembles and runs the application; never returns: the process ends with the event loop
// (status 0 once the window is closed) or with a start-up failure (status 101).
[[noreturn]] void run_app();

// The command dispatcher for page calls without the "plugin:" prefix. Answers false, leaving
// the call and the reply alone, for an unknown name; otherwise hands the call to the network
// thread (http_get_json_async), which answers through the reply, and answers true at once.
bool handle_invoke(PageCall& call, Reply& reply);

}  // namespace kestrane
