// The frame of the page: panel sizes and their two-way link with the store, the layout
// controls, the help view, the theme key and the window title.
import { assert, near } from "./harness.mjs";

const appKey = "kestrane-app";

/** Opens the page; with `storage`, those local storage entries are in place before the load. */
async function open(page, url, storage) {
  await page.goto(url);
  if (storage) {
    await page.evaluate((entries) => {
      localStorage.clear();
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, storage);
    await page.reload();
  }
  await page.waitForSelector("[data-slot=main-layout]");
  await settle(page);
}

/** Waits a few animation frames, so size notifications and their effects have passed. */
function settle(page, frames = 4) {
  return page.evaluate(
    (n) =>
      new Promise((done) => {
        const step = (left) => (left === 0 ? done() : requestAnimationFrame(() => step(left - 1)));
        step(n);
      }),
    frames,
  );
}

/** Panel widths in pixels and in percent of the panel group. */
function widths(page) {
  return page.evaluate(() => {
    const group = document.getElementById("main-layout").getBoundingClientRect().width;
    const out = { group };
    for (const id of ["explorer", "workspace", "preview"]) {
      const px = document.getElementById(id).getBoundingClientRect().width;
      out[id] = { px, pct: (px / group) * 100 };
    }
    return out;
  });
}

/**
 * The stored part of the store as last written (null before the first action), once a pending
 * write has been made (the page's before-close step writes it at once).
 */
function stored(page) {
  return page.evaluate(async (key) => {
    await window.__kestraneBeforeClose?.();
    const text = localStorage.getItem(key);
    return text === null ? null : JSON.parse(text).state;
  }, appKey);
}

/** The stored flag, sampled frame by frame, changes at most once and ends at `expected`. */
async function expectNoFlicker(page, seen, expected) {
  const values = seen.map((s) => s.open);
  const changes = values.filter((value, index) => index > 0 && value !== values[index - 1]);
  assert(
    changes.length <= 1 && changes.every((value) => value === expected),
    `previewOpen flickered: ${values}`,
  );
  assert((await stored(page)).previewOpen === expected, `previewOpen stored as ${expected}`);
}

function storedEntry(state) {
  return JSON.stringify({ state, version: 0 });
}

async function pressed(page, name) {
  return page.getByRole("button", { name, exact: true }).getAttribute("aria-pressed");
}

async function expectDefaults(page, what) {
  const w = await widths(page);
  near(w.explorer.pct, 22, 1, `${what}: explorer %`);
  near(w.workspace.pct, 58, 1, `${what}: workspace %`);
  near(w.preview.pct, 20, 1, `${what}: preview %`);
}

/** Drags the separator with `id` horizontally to the page x coordinate `toX`. */
async function dragSeparator(page, id, toX) {
  const box = await page.locator(`#${id}`).boundingBox();
  assert(box, `separator ${id} is not visible`);
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width / 2, y);
  await page.mouse.down();
  await page.mouse.move(toX, y, { steps: 12 });
  await page.mouse.up();
  await settle(page);
}

export const layoutCases = [
  [
    "first start: panels at 22 / 58 / 20 % and the English title",
    async ({ page, url }) => {
      await open(page, url);
      await expectDefaults(page, "first start");
      assert((await page.title()) === "Kestrane Calculator", `title: ${await page.title()}`);
      for (const name of ["Toggle Left Sidebar", "Toggle Bottom Panel", "Toggle Results Summary"]) {
        assert((await pressed(page, name)) === "true", `${name} should show active`);
      }
    },
  ],
  [
    "dragging the explorer shut and open again updates sidebarVisible",
    async ({ page, url }) => {
      await open(page, url);
      await dragSeparator(page, "explorer-separator", 50);
      let w = await widths(page);
      assert(w.explorer.px <= 4, `explorer should be collapsed, is ${w.explorer.px}px`);
      assert((await stored(page))?.sidebarVisible === false, "sidebarVisible should be false");
      assert(
        (await pressed(page, "Toggle Left Sidebar")) === "false",
        "control should be inactive",
      );

      await dragSeparator(page, "explorer-separator", 48 + 300);
      w = await widths(page);
      assert(w.explorer.px >= 200, `explorer should be open, is ${w.explorer.px}px`);
      assert((await stored(page))?.sidebarVisible === true, "sidebarVisible should be true");
      assert((await pressed(page, "Toggle Left Sidebar")) === "true", "control should be active");
    },
  ],
  [
    "dragging the results summary down to its strip clears previewOpen",
    async ({ page, url }) => {
      await open(page, url);
      await dragSeparator(page, "preview-separator", 1280 - 10);
      const w = await widths(page);
      near(w.preview.px, 32, 1, "collapsed results summary px");
      assert((await stored(page))?.previewOpen === false, "previewOpen should be false");
      assert((await pressed(page, "Toggle Results Summary")) === "false", "control inactive");
    },
  ],
  [
    "a layout control toggles a panel without flicker",
    async ({ page, url }) => {
      await open(page, url);
      const sample = () =>
        page.evaluate(
          (key) =>
            new Promise((done) => {
              const seen = [];
              const step = (left) => {
                const state = JSON.parse(localStorage.getItem(key) ?? "null")?.state;
                seen.push({
                  open: state?.previewOpen,
                  px: document.getElementById("preview").getBoundingClientRect().width,
                });
                if (left === 0) done(seen);
                else requestAnimationFrame(() => step(left - 1));
              };
              step(20);
            }),
          appKey,
        );
      await page.getByRole("button", { name: "Toggle Results Summary", exact: true }).click();
      let seen = await sample();
      await expectNoFlicker(page, seen, false);
      near(seen.at(-1).px, 32, 1, "collapsed results summary px");

      await page.getByRole("button", { name: "Toggle Results Summary", exact: true }).click();
      seen = await sample();
      await expectNoFlicker(page, seen, true);
      near((await widths(page)).preview.pct, 20, 1, "re-opened results summary %");

      await page.getByRole("button", { name: "Toggle Left Sidebar", exact: true }).click();
      await settle(page, 10);
      assert((await stored(page)).sidebarVisible === false, "sidebar should stay hidden");
      assert((await widths(page)).explorer.px <= 4, "explorer should be collapsed");
    },
  ],
  [
    "the help view collapses both side panels and hides the separators; Explorer restores them",
    async ({ page, url }) => {
      await open(page, url);
      await page.getByRole("button", { name: "Help", exact: true }).click();
      await settle(page);
      const w = await widths(page);
      assert(w.explorer.px <= 1, `explorer in help: ${w.explorer.px}px`);
      assert(w.preview.px <= 1, `preview in help: ${w.preview.px}px`);
      for (const id of ["explorer-separator", "preview-separator"]) {
        assert(!(await page.locator(`#${id}`).isVisible()), `${id} should be hidden`);
      }
      assert((await stored(page)).activeView === "help", "activeView should be help");
      assert(
        (await page.getByRole("button", { name: "Toggle Left Sidebar" }).count()) === 0,
        "panel toggles are hidden in help",
      );

      await page.getByRole("button", { name: "Tolerance Chains", exact: true }).click();
      await settle(page);
      await expectDefaults(page, "back from help");
      const state = await stored(page);
      assert(state.activeView === "explorer" && state.sidebarVisible && state.previewOpen, "flags");
      for (const id of ["explorer-separator", "preview-separator"]) {
        assert(await page.locator(`#${id}`).isVisible(), `${id} should be shown again`);
      }
    },
  ],
  [
    "a help round trip with the results summary hidden gives the explorer its width back",
    async ({ page, url }) => {
      await open(page, url);
      await page.getByRole("button", { name: "Toggle Results Summary", exact: true }).click();
      await settle(page);
      const before = (await widths(page)).explorer.px;
      for (let trip = 1; trip <= 2; trip += 1) {
        await page.getByRole("button", { name: "Help", exact: true }).click();
        await settle(page);
        near((await widths(page)).preview.px, 0, 1, `trip ${trip}: results summary in help`);
        await page.getByRole("button", { name: "Tolerance Chains", exact: true }).click();
        await settle(page);
        const w = await widths(page);
        near(w.explorer.px, before, 1, `trip ${trip}: explorer px after help`);
        near(w.preview.px, 32, 1, `trip ${trip}: results summary strip after help`);
      }
    },
  ],
  [
    "Reset restores the default widths, also twice in a row and from the help view",
    async ({ page, url }) => {
      await open(page, url);
      const reset = page.getByRole("button", { name: "Reset Layout", exact: true });
      await dragSeparator(page, "explorer-separator", 48 + 500);
      await page.getByRole("button", { name: "Toggle Results Summary", exact: true }).click();
      await settle(page);
      await reset.click();
      await settle(page);
      await expectDefaults(page, "first reset");

      await dragSeparator(page, "preview-separator", 700);
      await reset.click();
      await settle(page);
      await expectDefaults(page, "second reset");

      await page.getByRole("button", { name: "Help", exact: true }).click();
      await settle(page);
      await reset.click();
      await settle(page);
      await expectDefaults(page, "reset from help");
      assert((await stored(page)).activeView === "explorer", "reset leaves the help view");
    },
  ],
  [
    "panels hidden at start open at their minimum widths",
    async ({ page, url }) => {
      await open(page, url, {
        [appKey]: storedEntry({ locale: "en-US", sidebarVisible: false, previewOpen: false }),
      });
      let w = await widths(page);
      assert(w.explorer.px <= 4, `explorer hidden at start: ${w.explorer.px}px`);
      near(w.preview.px, 32, 1, "preview strip at start");
      await page.getByRole("button", { name: "Toggle Left Sidebar", exact: true }).click();
      await page.getByRole("button", { name: "Toggle Results Summary", exact: true }).click();
      await settle(page);
      w = await widths(page);
      near(w.explorer.px, 200, 2, "explorer opened at its minimum");
      near(w.preview.px, 220, 2, "results summary opened at its minimum");
    },
  ],
  [
    "a start in the help view; the explorer button leaves it with the summary still collapsed",
    async ({ page, url }) => {
      await open(page, url, {
        [appKey]: storedEntry({ activeView: "help", sidebarVisible: false, previewOpen: false }),
      });
      let w = await widths(page);
      assert(w.explorer.px <= 1 && w.preview.px <= 1, `help at start: ${JSON.stringify(w)}`);
      await page.getByRole("button", { name: "Tolerance Chains", exact: true }).click();
      await settle(page);
      w = await widths(page);
      near(w.explorer.px, 200, 2, "explorer opened at its minimum");
      near(w.preview.px, 32, 1, "results summary strip");
      const state = await stored(page);
      assert(state.sidebarVisible === true && state.previewOpen === false, "flags after help");
    },
  ],
  [
    "the title follows the stored language",
    async ({ page, url }) => {
      await open(page, url, { [appKey]: storedEntry({ locale: "zh-CN" }) });
      assert((await page.title()) === "Kestrane 计算", `title: ${await page.title()}`);
      assert(
        (await page.getByRole("button", { name: "Reset Layout", exact: true }).count()) === 0,
        "the layout controls should not speak English",
      );
      assert(
        (await page.getByRole("button", { name: "帮助", exact: true }).count()) === 1,
        "the activity bar should speak Chinese",
      );
    },
  ],
  [
    "the key d toggles the theme outside text fields, and Ctrl+D does not",
    async ({ page, url }) => {
      await page.emulateMedia({ colorScheme: "dark" });
      await open(page, url);
      const rootClass = () => page.evaluate(() => document.documentElement.className);
      assert((await rootClass()) === "dark", `system dark: ${await rootClass()}`);
      await page.keyboard.press("Control+d");
      assert((await rootClass()) === "dark", "Ctrl+D must not toggle");
      await page.keyboard.press("d");
      assert((await rootClass()) === "light", `after d: ${await rootClass()}`);
      assert((await page.evaluate(() => localStorage.getItem("theme"))) === "light", "stored");
      await page.keyboard.press("Shift+D");
      assert((await rootClass()) === "dark", `after Shift+D: ${await rootClass()}`);
    },
  ],
  [
    "light and dark screenshots",
    async ({ page, url }) => {
      const dir = process.env.E2E_SCREENSHOTS;
      await open(page, url);
      if (dir) await page.screenshot({ path: `${dir}/layout-light.png` });
      await page.keyboard.press("d");
      await settle(page);
      assert(
        await page.evaluate(() => document.documentElement.classList.contains("dark")),
        "dark class",
      );
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      assert(/oklch\(0\.145 0 0\)|rgb\(10, 10, 10\)/.test(background), `dark body: ${background}`);
      if (dir) await page.screenshot({ path: `${dir}/layout-dark.png` });
    },
  ],
];
