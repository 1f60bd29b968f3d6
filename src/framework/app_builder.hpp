// The application builder: collects what run_app gives it before the application is built —
// the per-run call key, the ordered service registry, the command dispatcher, the setup step.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/page_call.hpp"
#include "framework/service.hpp"

typedef struct _GtkWindow GtkWindow;

namespace kestrane {

struct AppContext;

// What a service gets when the application is built.
struct ServiceEnv {
    const AppContext& context;
    // The window with that label, or null (always null before the window is created).
    std::function<GtkWindow*(std::string_view label)> find_window;
    // Sets the title of the window with that label; false when there is no such window.
    std::function<bool(std::string_view label, const std::string& title)> set_window_title;
};

using ServiceFactory = std::function<std::shared_ptr<Service>(const ServiceEnv& env)>;
// Takes a page call and answers true (the call will be answered through the reply) or false
// (unknown name; the call and the reply are left untouched).
using Dispatcher = std::function<bool(PageCall& call, Reply& reply)>;
// Runs once when the event loop is ready; an error text stops the process.
using SetupStep = std::function<std::optional<std::string>()>;

class AppBuilder {
  public:
    // Draws a fresh call key.
    AppBuilder();
    // With a given key (tests).
    explicit AppBuilder(std::string call_key);

    // Registers a service by name; a name already listed is removed first, then appended.
    AppBuilder& service(std::string name, ServiceFactory factory);
    AppBuilder& invoke_handler(Dispatcher dispatcher);
    AppBuilder& setup(SetupStep step);

    const std::string& call_key() const { return call_key_; }
    const std::vector<std::pair<std::string, ServiceFactory>>& services() const {
        return services_;
    }
    const Dispatcher& dispatcher() const { return dispatcher_; }
    const SetupStep& setup_step() const { return setup_; }

  private:
    std::string call_key_;
    std::vector<std::pair<std::string, ServiceFactory>> services_;
    Dispatcher dispatcher_;
    SetupStep setup_;
};

}  // namespace kestrane
