#include "framework/threads.hpp"

#include <glib.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace kestrane {

namespace {

using Task = std::function<void()>;

gboolean run_task_once(gpointer data) {
    std::unique_ptr<Task> task(static_cast<Task*>(data));
    (*task)();
    return G_SOURCE_REMOVE;
}

void run_pool_task(gpointer data, gpointer) {
    std::unique_ptr<Task> task(static_cast<Task*>(data));
    (*task)();
}

GThreadPool* worker_pool() {
    static GThreadPool* pool = [] {
        // Enough workers that one slow request never holds up the next; idle ones are reused.
        return g_thread_pool_new(&run_pool_task, nullptr, 8, FALSE, nullptr);
    }();
    return pool;
}

}  // namespace

void run_on_main_thread(std::function<void()> task) {
    auto* heap_task = new Task(std::move(task));
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &run_task_once, heap_task, nullptr);
}

void run_on_worker(std::function<void()> task) {
    GError* error = nullptr;
    // The task stays queued even when no new thread can be started: a running worker takes it.
    if (!g_thread_pool_push(worker_pool(), new Task(std::move(task)), &error)) {
        std::fprintf(stderr, "kestrane: cannot start a worker thread: %s\n", error->message);
        g_clear_error(&error);
    }
}

CallResult result_of(const std::function<CallResult()>& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        return call_error(e.what());
    } catch (...) {
        return call_error("internal error");
    }
}

void answer_on_worker(std::function<CallResult()> work, Reply reply) {
    run_on_worker([work = std::move(work), reply = std::move(reply)] { reply(result_of(work)); });
}

}  // namespace kestrane
