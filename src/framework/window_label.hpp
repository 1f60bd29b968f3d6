// The label of the application's one window: the configuration's default, the window every page
// call comes from, and the parent of the native dialogs.
#pragma once

namespace kestrane {

inline constexpr const char* kMainWindowLabel = "main";

}  // namespace kestrane
