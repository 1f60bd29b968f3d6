// Start-up failures: the message goes to the error stream and the process ends with 101.
#pragma once

#include <string_view>

namespace kestrane {

inline constexpr int kFatalExitStatus = 101;

[[noreturn]] void fatal_exit(std::string_view message);

}  // namespace kestrane
