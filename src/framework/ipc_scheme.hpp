// The call transport, ipc://localhost/: each request becomes a page call (parse_ipc_request)
// that is routed to its service or the host's dispatcher; the answer goes back to the web view
// from whichever thread replies.
#pragma once

#include <string>

#include "framework/ipc_transport.hpp"
#include "framework/uri_scheme.hpp"

namespace kestrane {

class IpcScheme : public UriScheme {
  public:
    IpcScheme(std::string call_key, CallRouter router)
        : call_key_(std::move(call_key)), router_(std::move(router)) {}
    void answer(WebKitURISchemeRequest* request) override;

  private:
    std::string call_key_;
    CallRouter router_;
};

}  // namespace kestrane
