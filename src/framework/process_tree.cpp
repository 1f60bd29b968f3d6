/*
 * Reads /proc to find the host's descendants and ends them at shutdown. all_processes parses the
 * stat line of each numeric /proc entry with parse_stat_line, and live_descendants builds a
 * parent-to-children map from that one snapshot and walks it from the root. end_descendants
 * repeats that walk, reaping its own ended children each round, until none are left or the grace
 * runs out, then kills the rest. become_subreaper has to come first so that orphaned grandchildren
 * are reparented to the host and stay reachable in the walk.
 */
#include "framework/process_tree.hpp"

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace kestrane {

namespace {

using Clock = std::chrono::steady_clock;

// Every process of the system with its stat fields.
std::map<pid_t, StatFields> all_processes() {
    std::map<pid_t, StatFields> processes;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return processes;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Only all-digit names are processes: "self" or "123a" stop strtol early and are skipped.
        if (end == entry->d_name || *end != '\0' || pid <= 0)
            continue;
        std::ifstream file(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(file, line))
            continue;  // ended meanwhile
        if (auto fields = parse_stat_line(line))
            processes[static_cast<pid_t>(pid)] = *fields;
    }
    closedir(proc);
    return processes;
}

void reap_ended_children() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace

bool become_subreaper() {
    return prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
}

std::optional<StatFields> parse_stat_line(std::string_view line) {
    // "<pid> (<command>) <state> <parent> …": the command may hold blanks and parentheses,
    // so the fields start after the last closing parenthesis.
    const auto close = line.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    // For "12 (a) b) S 1 …" the last ')' is the one after "b", so the rest " S 1 …" reads state
    // 'S' and parent 1.
    std::istringstream rest{std::string(line.substr(close + 1))};
    StatFields fields;
    long parent = -1;
    if (!(rest >> fields.state >> parent) || parent < 0)
        return std::nullopt;
    fields.parent = static_cast<pid_t>(parent);
    return fields;
}

std::vector<pid_t> live_descendants(pid_t root) {
    const auto processes = all_processes();
    std::multimap<pid_t, pid_t> children;
    for (const auto& [pid, fields] : processes) children.emplace(fields.parent, pid);
    std::vector<pid_t> found;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            pending.push_back(it->second);
            // A zombie has already ended and only waits to be reaped, so it is walked but not
            // counted as live.
            if (processes.at(it->second).state != 'Z')
                found.push_back(it->second);
        }
    }
    return found;
}

int end_descendants(std::chrono::milliseconds grace, const std::function<void()>& while_waiting) {
    const pid_t self = getpid();
    const auto deadline = Clock::now() + grace;
    std::vector<pid_t> left;
    for (;;) {
        reap_ended_children();
        left = live_descendants(self);
        // The deadline is checked only after a look, so a zero grace still reaps once and kills
        // whatever is live.
        if (left.empty() || Clock::now() >= deadline)
            break;
        if (while_waiting)
            while_waiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (pid_t pid : left) kill(pid, SIGKILL);
    // A killed process is gone once its parent (this process, or the one it reaped for) has
    // reaped it; wait a short while for that.
    const auto reaped_by = Clock::now() + std::chrono::milliseconds(500);
    while (!live_descendants(self).empty() && Clock::now() < reaped_by) {
        reap_ended_children();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reap_ended_children();
    // Counts every process signalled, including one that ended between the last look and the kill.
    return static_cast<int>(left.size());
}

}  // namespace kestrane
