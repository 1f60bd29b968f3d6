/*
 * Answers the page's set_title command. It checks that the call carries a JSON object with a
 * string "value", picks the window label, and passes both to the TitleSetter given at
 * construction. It then replies with a null result or with an error text.
 */
#include "services/window_service.hpp"

namespace kestrane {

namespace {

// Builds the shared text for every argument refusal here. For key "value" and command "set_title"
// it gives "invalid args `value` for command `set_title`: " followed by the reason.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view why) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(why);
}

}  // namespace

// Returns false only for commands other than set_title, and never replies to them, so another
// service can take them. Every path that returns true calls the reply exactly once first.
bool WindowService::handle(const std::string& command, PageCall call, Reply reply) {
    if (command != "set_title")
        return false;
    // A raw bytes body, or JSON that is not an object, has no keys to read, so it is refused
    // before any lookup.
    if (call.body_kind != PageCall::BodyKind::json || !call.args.is_object()) {
        reply(call_error(invalid_args("value", command,
                                      "command set_title expected a value for key value but the "
                                      "IPC call used a bytes payload")));
        return true;
    }
    auto value = call.args.find("value");
    if (value == call.args.end()) {
        reply(call_error(
            invalid_args("value", command, "command set_title missing required key value")));
        return true;
    }
    if (!value->is_string()) {
        reply(call_error(invalid_args("value", command, "invalid type, expected a string")));
        return true;
    }
    // The label names the window to retitle; a call without one means the caller's own window.
    std::string label = call.window_label;
    // A label that is present but is not a string is ignored. The call then falls back to the
    // caller's own window instead of failing.
    if (auto it = call.args.find("label"); it != call.args.end() && it->is_string()) {
        label = it->get<std::string>();
    }
    // The setter's false means no window has that label.
    if (!set_title_(label, value->get<std::string>())) {
        reply(call_error("window not found"));
        return true;
    }
    reply(call_ok(nullptr));
    return true;
}

}  // namespace kestrane
