// Driven by the end-to-end harness through key presses; reports through the window title,
// which the harness reads from outside.
const log = (line) => {
  document.getElementById("log").textContent += line + "\n";
};
const setTitle = (value) => window.invoke("plugin:window|set_title", { label: "main", value });
const rejection = (promise) =>
  promise.then(
    (value) => ({ resolved: value }),
    (error) => ({ rejected: error }),
  );

async function runChecks() {
  const failures = [];
  const expect = (name, ok, detail) => {
    log((ok ? "ok   " : "FAIL ") + name + (ok ? "" : " " + JSON.stringify(detail)));
    if (!ok) failures.push(name);
  };

  expect("isDesktopHost", window.isDesktopHost === true);
  try {
    window.isDesktopHost = false;
  } catch {
    // read-only: assignment throws in strict code, is ignored otherwise
  }
  expect("isDesktopHost read-only", window.isDesktopHost === true);
  expect("label", window.__KESTRANE__ && window.__KESTRANE__.label === "main");
  expect("call key hidden", !Object.keys(window.__KESTRANE__).includes("callKey"));

  let r = await rejection(window.invoke("no_such_command", {}));
  expect("unknown command", r.rejected === "Command no_such_command not found", r);
  r = await rejection(window.invoke("HTTP_GET_JSON", {}));
  expect("case-sensitive name", r.rejected === "Command HTTP_GET_JSON not found", r);
  r = await rejection(window.invoke("plugin:dialog|confirm", { message: "x" }));
  expect("confirm refused", r.rejected === "Command plugin:dialog|confirm not allowed by ACL", r);
  r = await rejection(window.invoke("plugin:fs|scope-app-index", {}));
  expect("granted but unanswered", r.rejected === "Command scope-app-index not found", r);
  r = await rejection(window.invoke("http_get_json", {}));
  expect(
    "host command reached",
    typeof r.rejected === "string" && r.rejected.startsWith("invalid args `url`"),
    r,
  );
  r = await rejection(window.invoke("plugin:fs|read_text_file", { path: "/etc/hostname" }));
  expect("forbidden path", r.rejected === "forbidden path: /etc/hostname", r);

  // A call without the key, straight through fetch, is refused.
  let status = 0;
  try {
    const response = await fetch("ipc://localhost/plugin%3Awindow%7Cset_title", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ label: "main", value: "hijacked" }),
    });
    status = response.status;
  } catch {
    status = -1;
  }
  expect("call without key refused", status === 403 || status === -1, status);

  // The page keeps state across runs in local storage.
  const runs = Number(localStorage.getItem("e2e-runs") || "0") + 1;
  localStorage.setItem("e2e-runs", String(runs));

  const verdict = failures.length === 0 ? "PASS" : "FAIL " + failures.join(",");
  document.getElementById("status").textContent = "checks: " + verdict + " runs=" + runs;
  await setTitle("e2e-checks " + verdict + " runs=" + runs);
}

async function saveThroughDialog() {
  const path = await window.invoke("plugin:dialog|save", {
    options: {
      title: "Save check file",
      defaultPath: "check-note",
      filters: [
        { name: "Kestrane project", extensions: ["kestrane.json"] },
        { name: "JSON", extensions: ["json"] },
      ],
    },
  });
  if (path === null) {
    await setTitle("e2e-save cancelled");
    return;
  }
  const text = JSON.stringify({ saved: "through the dialog", runs: localStorage.getItem("e2e-runs") });
  await window.invoke("plugin:fs|write_text_file", new TextEncoder().encode(text), {
    headers: { path: encodeURIComponent(path), options: String(undefined) },
  });
  const back = await window.invoke("plugin:fs|read_text_file", { path });
  const same = back instanceof Uint8Array && new TextDecoder().decode(back) === text;
  const what = back instanceof Uint8Array ? new TextDecoder().decode(back) : typeof back;
  await setTitle("e2e-saved " + (same ? "ok " : "mismatch " + what + " ") + path);
}

async function showMessage() {
  // The alert replacement returns at once; the box stays up until the harness presses OK.
  const replaced = !String(window.alert).includes("[native code]");
  window.alert("Message from the check page");
  await setTitle("e2e-alert " + (replaced ? "replaced" : "native"));
}

window.addEventListener("keydown", (event) => {
  const action =
    event.key === "p"
      ? () => setTitle("e2e-ready")
      : event.key === "r"
      ? runChecks
      : event.key === "s"
        ? saveThroughDialog
        : event.key === "m"
          ? showMessage
          : null;
  if (!action) return;
  // A key the page handles must not travel on: WebKit hands unhandled keys back to the window,
  // where a dialog that just opened would receive it.
  event.preventDefault();
  Promise.resolve(action()).catch((error) => {
    log("error: " + String(error));
    setTitle("e2e-error " + String(error));
  });
});
