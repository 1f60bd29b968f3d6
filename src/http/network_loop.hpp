// The host's one network thread: every HTTP transfer runs there side by side on one libcurl
// multi handle, so a stalled server holds up only the calls that wait on it.
#pragma once

#include <curl/curl.h>

#include <functional>

namespace kestrane {

class NetworkLoop {
  public:
    // The process's loop; its thread starts with the first use and lives as long as the process.
    static NetworkLoop& instance();

    // Runs `task` on the network thread, soon.
    virtual void post(std::function<void()> task) = 0;

    // Starts the transfer of `handle` (set up, not yet added); `done` runs on the network thread
    // with its result when it ends, after the handle was taken off the loop. Call only on the
    // network thread (from a posted task or a `done`).
    virtual void start(CURL* handle, std::function<void(CURLcode)> done) = 0;

  protected:
    ~NetworkLoop() = default;
};

}  // namespace kestrane
