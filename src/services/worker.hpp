// Runs a service's blocking work off the main thread and answers through its Reply from there.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "framework/page_call.hpp"

namespace kestrane {

// Runs `work` on a detached thread and hands its result to `reply`. When no thread can be
// started, or the work throws, the call is answered with an error text instead: the reply is
// called exactly once in every case.
inline void answer_on_worker(std::function<CallResult()> work, Reply reply) {
    auto task = [work = std::move(work), reply]() mutable {
        CallResult result = call_error("internal error");
        try {
            result = work();
        } catch (const std::exception& e) {
            result = call_error(e.what());
        } catch (...) {
        }
        reply(std::move(result));
    };
    try {
        std::thread(std::move(task)).detach();
    } catch (const std::system_error& e) {
        reply(call_error(std::string("failed to start a worker thread: ") + e.what()));
    }
}

}  // namespace kestrane
