/*
 * Builds the page-side bridge as one JavaScript text: a strict function that is called at once. It
 * first declares the call key, the window label and the input handler name as string literals,
 * then the fixed bridge body, then each non-empty service script in its own try block. Everything
 * sits in one function, so service scripts can see callKey, label, invoke and the body's other
 * constants.
 */
#include "framework/bridge_script.hpp"

#include <nlohmann/json.hpp>

#include "framework/input_gate.hpp"

namespace kestrane {

namespace {

// The early return leaves the function when __KESTRANE__ already exists, so a second run in the
// same window defines nothing again. fetch is bound at the start, so a page that later replaces
// window.fetch does not change how calls travel. The call-key header is set after the caller's
// headers, so they cannot replace it. For button changes: a mouse pointermove naming button 2,
// with buttons 1 held before and 3 after, differs in bit 2 and is reported as [1, 2, 1, time].
constexpr std::string_view kBridgeBody = R"js(
  if (Object.prototype.hasOwnProperty.call(window, "__KESTRANE__")) return;
  const nativeFetch = window.fetch.bind(window);
  const meta = {};
  Object.defineProperty(meta, "label", { value: label, enumerable: true });
  Object.defineProperty(meta, "callKey", { value: callKey, enumerable: false });
  Object.freeze(meta);

  const asBytes = (value) => {
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    if (ArrayBuffer.isView(value)) {
      return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    }
    return null;
  };
  // Byte arrays inside an argument object become lists of numbers, maps become objects.
  const replacer = function (_key, value) {
    if (value instanceof Map) return Object.fromEntries(value);
    const bytes = asBytes(value);
    return bytes ? Array.from(bytes) : value;
  };
  const headerEntries = (extra) => {
    if (!extra) return [];
    if (typeof extra.entries === "function" && !(extra.constructor === Object)) {
      return Array.from(extra.entries());
    }
    return Object.entries(extra);
  };
  const errorText = (error) =>
    typeof error === "string" ? error : String((error && error.message) || error);

  async function call(cmd, args, options) {
    const headers = new Headers();
    for (const [name, value] of headerEntries(options && options.headers)) {
      headers.set(name, String(value));
    }
    headers.set("Kestrane-Call-Key", callKey);
    const bytes = args == null ? null : asBytes(args);
    let body;
    if (bytes) {
      headers.set("Content-Type", "application/octet-stream");
      body = bytes;
    } else {
      headers.set("Content-Type", "application/json");
      body = JSON.stringify(args === undefined || args === null ? {} : args, replacer);
    }
    const response = await nativeFetch("ipc://localhost/" + encodeURIComponent(String(cmd)), {
      method: "POST",
      headers,
      body,
      cache: "no-store",
    });
    const type = response.headers.get("Content-Type") || "";
    if (!response.ok) throw await response.text();
    if (type.startsWith("application/octet-stream")) {
      return new Uint8Array(await response.arrayBuffer());
    }
    const text = await response.text();
    return text === "" ? null : JSON.parse(text);
  }

  function invoke(cmd, args = {}, options = {}) {
    return call(cmd, args, options).catch((error) => {
      throw errorText(error);
    });
  }

  // Each keydown and each change of a mouse button that the page takes is reported to the host
  // as [kind (0 key, 1 button), button, down (1) or up (0), the event's time stamp]; the host
  // holds a click until the page has taken the keys typed before it, and keys until it has taken
  // a click made before them. These listeners come first.
  const handlers = window.webkit && window.webkit.messageHandlers;
  const taken = handlers && handlers[inputTakenHandler];
  if (taken) {
    window.addEventListener(
      "keydown",
      (event) => {
        if (event.isTrusted) taken.postMessage([0, 0, 1, event.timeStamp]);
      },
      true,
    );
    // A button's change comes as a pointer event and as a mouse event: the first button down
    // and the last up as pointerdown and pointerup, any other button's change as a pointermove
    // naming it, and mousedown or mouseup unless the page prevented those. Both are reported
    // (one of them may not come); the host takes the second as the same change. The buttons
    // held after each pointer event tell a pointermove that changes a button from one that
    // only names one.
    const bits = [1, 4, 2, 8, 16];
    let buttonsHeld = 0;
    const button = (change) => (event) => {
      if (!event.isTrusted) return;
      let down = change;
      if (event.pointerType !== undefined) {
        if (event.pointerType !== "mouse") return;
        const held = buttonsHeld;
        buttonsHeld = event.buttons;
        if (change === null) {
          const bit = bits[event.button] || 0;
          if (((held ^ event.buttons) & bit) === 0) return;
          down = (event.buttons & bit) !== 0;
        }
      }
      if (event.button >= 0 && event.button <= 4) {
        taken.postMessage([1, event.button, down ? 1 : 0, event.timeStamp]);
      }
    };
    window.addEventListener("pointerdown", button(true), true);
    window.addEventListener("pointerup", button(false), true);
    window.addEventListener("pointermove", button(null), true);
    window.addEventListener("mousedown", button(true), true);
    window.addEventListener("mouseup", button(false), true);
  }

  const fixed = (value) => ({ value, writable: false, enumerable: false, configurable: false });
  Object.defineProperty(window, "isDesktopHost", fixed(true));
  Object.defineProperty(window, "invoke", fixed(invoke));
  Object.defineProperty(window, "__KESTRANE__", fixed(meta));
)js";

}  // namespace

std::string bridge_script(std::string_view call_key, std::string_view window_label,
                          const std::vector<std::string>& service_scripts) {
    std::string script;
    script += "(function () {\n  \"use strict\";\n";
    // Each value is written with nlohmann::json's dump, which quotes and escapes it as a JSON
    // string, and that is also a valid JavaScript literal. A label containing quotes or
    // backslashes therefore cannot end the literal early.
    script += "  const callKey = " + nlohmann::json(std::string(call_key)).dump() + ";\n";
    script += "  const label = " + nlohmann::json(std::string(window_label)).dump() + ";\n";
    script += "  const inputTakenHandler = " + nlohmann::json(kInputTakenHandler).dump() + ";\n";
    script += kBridgeBody;
    // Empty service scripts are skipped; the rest follow in the order given.
    for (const auto& service_script : service_scripts) {
        if (service_script.empty())
            continue;
        // Each service script runs on its own: one that throws leaves the others working.
        script += "  try {\n" + service_script + "\n  } catch (error) {\n";
        script += "    console.error(\"host bridge:\", error);\n  }\n";
    }
    // This ends the function and calls it. The page's global scope gains only what the body and
    // the service scripts put on window.
    script += "})();\n";
    return script;
}

}  // namespace kestrane
