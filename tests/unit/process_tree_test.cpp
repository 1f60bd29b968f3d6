#include "framework/process_tree.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

namespace kestrane {
namespace {

TEST(ProcessTree, ReadsParentAndStateFromStatLines) {
    struct Case {
        const char* line;
        bool reads;
        pid_t parent;
        char state;
    };
    const Case cases[] = {
        {"1234 (WebKitWebProcess) S 1200 1234 1200 0 -1 4194560", true, 1200, 'S'},
        // The command may hold blanks and parentheses of its own.
        {"77 (a (b) c) R 5 77 5", true, 5, 'R'},
        {"78 (zombie) Z 1 78", true, 1, 'Z'},
        {"79 no parenthesis S 1", false, 0, '?'},
        {"80 (cut) S", false, 0, '?'},
        {"", false, 0, '?'},
    };
    for (const auto& c : cases) {
        const auto fields = parse_stat_line(c.line);
        ASSERT_EQ(fields.has_value(), c.reads) << c.line;
        if (fields) {
            EXPECT_EQ(fields->parent, c.parent) << c.line;
            EXPECT_EQ(fields->state, c.state) << c.line;
        }
    }
}

// A child that leaves a grandchild behind and ends: as the reaper, this process still finds
// the grandchild in its tree, and ending the tree kills a descendant that ignores SIGTERM.
TEST(ProcessTree, EndsEveryDescendantIncludingOrphanedGrandchildren) {
    ASSERT_TRUE(become_subreaper());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGTERM, SIG_IGN);
        if (fork() == 0) {
            signal(SIGTERM, SIG_IGN);
            (void)!write(ready[1], "g", 1);
            for (;;) pause();
        }
        _exit(0);  // the grandchild is left behind
    }
    char mark = 0;
    ASSERT_EQ(read(ready[0], &mark, 1), 1);
    close(ready[0]);
    close(ready[1]);
    waitpid(child, nullptr, 0);
    // The orphan is re-parented to this process.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (live_descendants(getpid()).empty() && std::chrono::steady_clock::now() < deadline) {
        usleep(1000);
    }
    ASSERT_EQ(live_descendants(getpid()).size(), 1u);

    int looks = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(end_descendants(std::chrono::milliseconds(100), [&] { ++looks; }), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_GT(looks, 0);
    EXPECT_TRUE(live_descendants(getpid()).empty());
}

TEST(ProcessTree, AnEmptyTreeEndsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(end_descendants(std::chrono::milliseconds(500)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

}  // namespace
}  // namespace kestrane
