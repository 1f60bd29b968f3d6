// The desktop web-view framework (GTK 3 + WebKitGTK 4.1): the services handed in through the
// builder, the web context with the two URI schemes (the page's origin kestrane://localhost/,
// asset_scheme.hpp, and the call transport ipc://, ipc_scheme.hpp), the windows made from the
// configuration (web_window.hpp) and the event loop.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "framework/app_builder.hpp"
#include "framework/app_context.hpp"

namespace kestrane {

class Application {
  public:
    // Initialises GTK, builds the services, the web context and its schemes.
    // An error text when that fails (no display, for one).
    static std::variant<std::unique_ptr<Application>, std::string> build(AppBuilder builder,
                                                                         AppContext context);

    // Runs the event loop on the calling (main) thread. When the loop is ready it creates the
    // configured windows, prepares the assets and runs the setup step; a failure there ends the
    // process ("Failed to setup app: …", status 101). A close of the window (by the window
    // manager, or SIGTERM, SIGINT, SIGHUP) first lets the page settle (at most 2 s), then
    // cancels open dialogs and closes the windows. Returns 0 once the last window closed and
    // the web view's processes have ended.
    int run();

    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    struct Impl;

  private:
    explicit Application(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kestrane
