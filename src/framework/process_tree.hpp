// The host's own process tree: the web view's web and network processes are children of the
// host, and none of them may outlive it. The host makes itself the reaper of its descendants
// (so that a grandchild whose parent ended stays in the tree) and, before it exits, waits a
// moment for them to end on their own, then kills the rest.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrane {

// Makes the calling process the reaper of its orphaned descendants. False when the system
// refuses.
bool become_subreaper();

// The parent process id and the state letter of one /proc/<pid>/stat line; none when the
// line does not read.
struct StatFields {
    pid_t parent = 0;
    char state = '?';
};
std::optional<StatFields> parse_stat_line(std::string_view line);

// Every live (not zombie) descendant of `root`, from /proc.
std::vector<pid_t> live_descendants(pid_t root);

// Reaps the calling process's ended children, waits up to `grace` for every descendant to
// end (running `while_waiting` between looks), then kills those left and reaps them. Returns
// how many had to be killed.
int end_descendants(std::chrono::milliseconds grace,
                    const std::function<void()>& while_waiting = {});

}  // namespace kestrane
