/*
 * Runs every HTTP transfer of the process on one detached thread around a libcurl multi handle.
 * Other threads hand work in through post, which queues a task under the mutex and wakes the poll.
 * Each pass of the thread runs the queued tasks, advances all transfers, then passes each finished
 * transfer's result to the callback that start registered for its easy handle. The transfers map
 * is used only on the network thread, so only the task queue is locked, and anything thrown by
 * tasks or callbacks is logged rather than ending the loop.
 */
#include "http/network_loop.hpp"

#include <pthread.h>

#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kestrane {

namespace {

class CurlMultiLoop final : public NetworkLoop {
  public:
    // Capturing `this` in the detached thread holds because instance never deletes the loop.
    CurlMultiLoop() : multi_(curl_multi_init()) {
        std::thread([this] { run(); }).detach();
    }

    void post(std::function<void()> task) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        // Makes a waiting curl_multi_poll return at once, so the task need not wait out the poll's
        // time-out of up to 1000 ms.
        curl_multi_wakeup(multi_);
    }

    void start(CURL* handle, std::function<void(CURLcode)> done) override {
        const CURLMcode added = curl_multi_add_handle(multi_, handle);
        // On failure `done` runs here, before start returns, on the caller's own frame.
        if (added != CURLM_OK) {
            done(CURLE_FAILED_INIT);
            return;
        }
        transfers_.emplace(handle, std::move(done));
    }

  private:
    void run() {
        pthread_setname_np(pthread_self(), "network");
        for (;;) {
            std::deque<std::function<void()>> tasks;
            {
                std::lock_guard lock(mutex_);
                // The whole queue is taken under the lock and run outside it, so a task may call
                // post itself; such tasks wait for the next pass.
                tasks.swap(tasks_);
            }
            for (auto& task : tasks) guarded(task);

            int running = 0;
            curl_multi_perform(multi_, &running);
            finish_done_transfers();
            // Wakes for socket activity, libcurl's own time-outs, or a posted task.
            long timeout_ms = 1000;
            curl_multi_timeout(multi_, &timeout_ms);
            // libcurl reports -1 when it has no timer: -1 becomes 1000, 250 stays 250, 5000
            // becomes 1000.
            if (timeout_ms < 0 || timeout_ms > 1000)
                timeout_ms = 1000;
            curl_multi_poll(multi_, nullptr, 0, static_cast<int>(timeout_ms), nullptr);
        }
    }

    void finish_done_transfers() {
        // Callbacks run only after the messages are read, so a `done` that calls start does not
        // change the map or the message queue mid-loop.
        std::vector<std::pair<std::function<void(CURLcode)>, CURLcode>> finished;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* handle = message->easy_handle;
            const CURLcode code = message->data.result;
            // Taken off the multi handle before `done`, so `done` may add the same handle again
            // through start.
            curl_multi_remove_handle(multi_, handle);
            auto found = transfers_.find(handle);
            if (found == transfers_.end())
                continue;
            finished.emplace_back(std::move(found->second), code);
            // Erased before `done` runs, because emplace in start would not replace an entry
            // already there for a re-added handle.
            transfers_.erase(found);
        }
        for (auto& [done, code] : finished) {
            guarded([&] { done(code); });
        }
    }

    // Nothing a call's code throws may end the network thread.
    template <typename Task>
    static void guarded(Task&& task) {
        try {
            task();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kestrane: network task failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "kestrane: network task failed\n");
        }
    }

    CURLM* multi_;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    std::map<CURL*, std::function<void(CURLcode)>> transfers_;  // network thread only
};

}  // namespace

NetworkLoop& NetworkLoop::instance() {
    // Never destroyed: transfers may still run while the process ends.
    static CurlMultiLoop* loop = [] {
        // The local static's initializer runs once even with concurrent first calls, and
        // initializes libcurl before the multi handle is made.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return new CurlMultiLoop();
    }();
    return *loop;
}

}  // namespace kestrane
