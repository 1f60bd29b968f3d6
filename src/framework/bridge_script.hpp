// The bridge script, injected into the top frame at document start, before any page script.
//
// It defines on the page's global object:
//   window.isDesktopHost                      read-only, true
//   window.invoke(cmd, args = {}, { headers }) -> Promise
//       POST ipc://localhost/<encodeURIComponent(cmd)> with the call key in the
//       `Kestrane-Call-Key` header. An argument object travels as JSON; a Uint8Array,
//       ArrayBuffer or other typed array given as the whole argument travels as the raw body
//       (application/octet-stream) with the extra headers. Resolves with the parsed JSON, or
//       with a Uint8Array for a raw answer; rejects with the host's error text (a string).
//   window.__KESTRANE__                       frozen { label } (the window label, "main"),
//                                             with a non-enumerable `callKey`
// and then runs each registered service's page script in registration order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

std::string bridge_script(std::string_view call_key, std::string_view window_label,
                          const std::vector<std::string>& service_scripts);

}  // namespace kestrane
