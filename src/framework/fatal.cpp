#include "framework/fatal.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace kestrane {

void fatal_exit(std::string_view message) {
    std::string line(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::fflush(stdout);
    // Nothing is torn down: other threads may still be running, and the web processes end
    // when their connection to this process closes.
    _exit(kFatalExitStatus);
}

}  // namespace kestrane
