// Drives a service the way the ipc handler does and waits for its answer, which may come from a
// worker thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "framework/service.hpp"

namespace kestrane::test_support {

inline CallResult call_service(Service& service, const std::string& command, PageCall call) {
    auto promise = std::make_shared<std::promise<CallResult>>();
    std::future<CallResult> future = promise->get_future();
    const bool taken = service.handle(
        command, std::move(call), [promise](CallResult r) { promise->set_value(std::move(r)); });
    EXPECT_TRUE(taken) << command;
    if (!taken)
        return call_error("not taken");
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << command << ": no answer within 10 s";
        return call_error("no answer");
    }
    return future.get();
}

inline std::string error_of(const CallResult& r) {
    if (auto* e = std::get_if<CallError>(&r))
        return e->text;
    return "(no error)";
}

inline bool is_null_ok(const CallResult& r) {
    auto* j = std::get_if<nlohmann::json>(&r);
    return j && j->is_null();
}

}  // namespace kestrane::test_support
