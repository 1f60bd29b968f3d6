// A native service: answers the page's "plugin:<name>|<command>" calls.
//
// Services are registered with the application builder in order; the ipc handler checks every
// plugin call against the permission set first and then hands it to the named service.
#pragma once

#include <string>
#include <string_view>

#include "framework/page_call.hpp"

namespace kestrane {

class Service {
  public:
    virtual ~Service() = default;

    // The service name as the page writes it ("dialog", "fs", "opener", "window").
    virtual std::string_view name() const = 0;

    // Script injected into every page before its own scripts run; empty for none.
    virtual std::string page_script() const { return {}; }

    // Takes the call for `command` (the part after the vertical bar) and answers it through
    // `reply`, now or later, exactly once. Returns false, without calling `reply`, when the
    // service has no such command; the caller then rejects the call.
    // Called on the main thread; long work must move to a worker and answer from there.
    virtual bool handle(const std::string& command, PageCall call, Reply reply) = 0;

    // The window is closing: answer every call still waiting on the user (an open dialog) as
    // cancelled, and close what the service has open.
    virtual void close_pending() {}
};

}  // namespace kestrane
