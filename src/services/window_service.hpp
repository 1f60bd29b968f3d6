// The window service ("window"): the page's commands for its own window. Answers set_title.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/service.hpp"

namespace kestrane {

class WindowService : public Service {
  public:
    // Sets the title of the window with that label; false when there is no such window.
    using TitleSetter = std::function<bool(std::string_view label, const std::string& title)>;

    explicit WindowService(TitleSetter set_title) : set_title_(std::move(set_title)) {}

    std::string_view name() const override { return "window"; }
    bool handle(const std::string& command, PageCall call, Reply reply) override;

  private:
    TitleSetter set_title_;
};

}  // namespace kestrane
