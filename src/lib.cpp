/*
 * Assembles and runs the application. It registers the window, dialog, fs and opener services, and
 * routes the page's own "http_get_json" command to the HTTP code. It builds the application
 * context on a dedicated thread with a large stack, then runs the event loop and ends the process
 * with its status. The dialog and fs factories capture one `SharedFsScope`, so both services work
 * on the same `FsScope` object.
 */
#include "lib.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/app_builder.hpp"
#include "framework/app_context.hpp"
#include "framework/application.hpp"
#include "framework/fatal.hpp"
#include "framework/window_label.hpp"
#include "http/http_get_json.hpp"
#include "services/dialog_service.hpp"
#include "services/fs_scope.hpp"
#include "services/fs_service.hpp"
#include "services/opener_service.hpp"
#include "services/window_service.hpp"

namespace kestrane {

namespace {

constexpr std::string_view kHostCommand = "http_get_json";
constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;
constexpr const char* kContextCreationFailure = "failed to create the application context";
constexpr const char* kAppRunFailure = "error while running the Kestrane application: ";

// Passed to the thread by address. The thread moves `assets` out and fills `context`. A context
// still empty after the join means the body threw.
struct ContextJob {
    AssetTable assets;
    std::optional<AppContext> context;
};

// Exceptions are caught here so none escapes the thread entry. Each one is reported on stderr and
// leaves `job->context` empty, which build_context_on_thread turns into a fatal exit.
void* context_thread_entry(void* data) {
    auto* job = static_cast<ContextJob*>(data);
    pthread_setname_np(pthread_self(), "context-builder");
    try {
        job->context = context_thread_body(std::move(job->assets));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "thread 'context-builder' failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "thread 'context-builder' failed\n");
    }
    return nullptr;
}

// Builds the application context on a thread of its own with an 8 MiB stack, waiting for it.
AppContext build_context_on_thread(AssetTable assets) {
    ContextJob job{std::move(assets), std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // If the stack size is refused, pthread_create is skipped and this error code feeds the fatal
    // message below.
    int error = pthread_attr_setstacksize(&attributes, kContextThreadStack);
    pthread_t thread{};
    if (error == 0) {
        error = pthread_create(&thread, &attributes, &context_thread_entry, &job);
    }
    // The attributes are no longer needed once pthread_create has run, whether or not it
    // succeeded.
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        fatal_exit(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
    }
    // `job` lives on this function's stack, so the thread must finish before it is read or the
    // function returns.
    pthread_join(thread, nullptr);
    if (!job.context) {
        fatal_exit(kContextCreationFailure);
    }
    return std::move(*job.context);
}

// The file-system scope shared by the fs service and the dialogs that extend it; made from
// the permission set the first time a service asks for it.
struct SharedFsScope {
    // The scope is created on the first call, from that call's permissions. Every later call
    // returns the same pointer, whatever context it is given.
    std::shared_ptr<FsScope> get(const AppContext& context) {
        if (!scope)
            scope = FsScope::from_permissions(context.permissions, home_folder());
        return scope;
    }
    std::shared_ptr<FsScope> scope;
};

// True only for the exact name of the host's own command, "http_get_json".
bool is_host_command(std::string_view name) {
    return name.size() == kHostCommand.size() && name == kHostCommand;
}

}  // namespace

// The call and reply are moved only after the name matches, so a false answer leaves both usable
// by whoever asks next.
bool handle_invoke(PageCall& call, Reply& reply) {
    if (!is_host_command(call.command)) {
        return false;
    }
    http_get_json_async(std::move(call), std::move(reply));
    return true;
}

void run_app() {
    AppBuilder builder;
    // Held by shared_ptr so that the copies of both factory lambdas keep the same scope object
    // alive.
    auto fs_scope = std::make_shared<SharedFsScope>();

    // The window service first: the page's own window, then the application's services.
    builder.service("window", [](const ServiceEnv& env) {
        return std::make_shared<WindowService>(env.set_window_title);
    });
    builder.service("dialog", [fs_scope](const ServiceEnv& env) {
        // `find_window` is copied out of `env` so the lambda handed to DialogService does not
        // refer to `env`. The lambda looks the main window up each time it is called.
        auto find_window = env.find_window;
        return std::make_shared<DialogService>(
            fs_scope->get(env.context), [find_window] { return find_window(kMainWindowLabel); },
            env.context.package.name);
    });
    builder.service("fs", [fs_scope](const ServiceEnv& env) {
        return std::make_shared<FsService>(fs_scope->get(env.context));
    });
    builder.service("opener", [](const ServiceEnv& env) {
        return std::make_shared<OpenerService>(env.context.permissions);
    });
    builder.invoke_handler(&handle_invoke);
    builder.setup([]() -> std::optional<std::string> { return std::nullopt; });

    // The context must exist before Application::build, which takes it by value.
    AppContext context = build_context_on_thread(embedded_asset_table());

    auto built = Application::build(std::move(builder), std::move(context));
    if (auto* error = std::get_if<std::string>(&built)) {
        fatal_exit(kAppRunFailure + *error);
    }
    auto& app = std::get<std::unique_ptr<Application>>(built);
    const int status = app->run();
    // std::_Exit skips stdio flushing, atexit handlers and static destructors, so pending output
    // is flushed by hand first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace kestrane
