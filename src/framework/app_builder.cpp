/*
 * Implements AppBuilder's chaining setters, each returning *this, with defaults that leave an
 * unconfigured builder usable.
 */
#include "framework/app_builder.hpp"

#include "framework/call_key.hpp"

namespace kestrane {

AppBuilder::AppBuilder() : AppBuilder(new_call_key()) {}

// By default the dispatcher claims no command and the setup step reports no error.
AppBuilder::AppBuilder(std::string call_key)
    : call_key_(std::move(call_key)),
      dispatcher_([](PageCall&, Reply&) { return false; }),
      setup_([]() -> std::optional<std::string> { return std::nullopt; }) {}

AppBuilder& AppBuilder::service(std::string name, ServiceFactory factory) {
    // Erasing before appending keeps names unique and moves a re-registered service to the end of
    // the order.
    std::erase_if(services_, [&](const auto& entry) { return entry.first == name; });
    services_.emplace_back(std::move(name), std::move(factory));
    return *this;
}

AppBuilder& AppBuilder::invoke_handler(Dispatcher dispatcher) {
    dispatcher_ = std::move(dispatcher);
    return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

}  // namespace kestrane
