// Editing the chain in the built page: number entry, reordering rows by pointer and keyboard,
// and the split between the chain table and the diagram with its link to the store.
import { assert, near } from "./harness.mjs";

const appKey = "kestrane-app";

async function open(page, url) {
  await page.goto(url);
  await page.waitForSelector("[data-slot=chain-table] [data-slot=chain-row]");
  await frames(page);
}

/** Waits `n` animation frames, so size notifications and their effects have passed. */
function frames(page, n = 4) {
  return page.evaluate(
    (count) =>
      new Promise((done) => {
        const step = (left) =>
          left === 0 ? done() : requestAnimationFrame(() => step(left - 1));
        step(count);
      }),
    n,
  );
}

/**
 * The local storage entry's text: null until the first change of the store. The store writes
 * the entry once edits pause; the page's before-close step writes a pending one at once.
 */
function entryText(page) {
  return page.evaluate(async (key) => {
    await window.__kestraneBeforeClose?.();
    return localStorage.getItem(key);
  }, appKey);
}

async function storedRows(page) {
  const text = await entryText(page);
  assert(text !== null, "the store has written nothing yet");
  const { state } = JSON.parse(text);
  return state.project.chains.find((chain) => chain.id === state.activeChainId)
    .chainRows;
}

/** Part codes and numbers of the rows as the table shows them, top to bottom. */
function shownRows(page) {
  return page.$$eval("[data-slot=chain-row]", (bodies) =>
    bodies.map((body) => {
      const part = body.querySelector(
        "input[aria-label='Part'], input[aria-label='Hole part']",
      );
      const no = body.querySelector("input[aria-label='No.']");
      return `${no.value}:${part.value}`;
    }),
  );
}

function handle(page, index) {
  return page.getByRole("button", { name: "Drag to reorder" }).nth(index);
}

async function centreOf(locator) {
  const box = await locator.boundingBox();
  assert(box, "element is not visible");
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** Presses on the handle of row `index`, moves by `dy` in `steps`, optionally back, releases. */
async function dragHandle(page, index, moves) {
  const start = await centreOf(handle(page, index));
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  for (const { dy, steps } of moves) {
    await page.mouse.move(start.x, start.y + dy, { steps });
    await frames(page, 2);
  }
  await page.mouse.up();
  await frames(page);
}

function heights(page) {
  return page.evaluate(() => {
    const px = (id) =>
      document.getElementById(id).getBoundingClientRect().height;
    return {
      group: px("workspace-split"),
      table: px("chain-input"),
      diagram: px("diagram"),
    };
  });
}

const bottomPanelControl = (page) =>
  page.getByRole("button", { name: "Toggle Bottom Panel", exact: true });

/**
 * The widths of the seed chain's part inputs (the linear rows', the fit row's) and every
 * header whose text does not fit its cell.
 */
function tableFit(page) {
  return page.evaluate(() => {
    const width = (row, label) =>
      row.querySelector(`input[aria-label="${label}"]`)?.getBoundingClientRect()
        .width ?? 0;
    const rows = [...document.querySelectorAll("[data-slot=chain-row]")];
    const linear = rows.filter((row) => row.dataset.rowType === "linear");
    const fit = rows.find((row) => row.dataset.rowType === "shaft-hole");
    const partHead = document.querySelectorAll(
      "[data-slot=chain-table] thead th",
    )[3];
    const partColumn = partHead.getBoundingClientRect();
    // The fit row's inputs that stand in the part column, one on each line.
    const inPartColumn = (input) => {
      const box = input.getBoundingClientRect();
      return box.left >= partColumn.left && box.right <= partColumn.right;
    };
    return {
      linear: Math.min(
        ...linear.map((row) => width(row, partHead.textContent)),
      ),
      fit: fit
        ? [...fit.querySelectorAll("input")]
            .filter(inPartColumn)
            .map((input) => input.getBoundingClientRect().width)
        : [],
      cut: [...document.querySelectorAll("[data-slot=chain-table] thead th")]
        .filter((th) => th.scrollWidth > th.clientWidth)
        .map((th) => th.textContent),
    };
  });
}

export const editingCases = [
  [
    "a fit row's part inputs are as wide as a linear row's, and every header shows whole, at 1280 and 1600 px",
    async ({ page, url }) => {
      await open(page, url);
      for (const locale of ["English", "Chinese"]) {
        if (locale === "Chinese") {
          await page.getByRole("menuitem", { name: "View" }).click();
          await page.getByRole("menuitem", { name: "Language" }).click();
          await page.getByRole("menuitem", { name: "Chinese" }).click();
        }
        for (const width of [1280, 1600]) {
          await page.setViewportSize({ width, height: 860 });
          await frames(page);
          const fit = await tableFit(page);
          assert(
            fit.fit.length === 2,
            `${locale} ${width}: the fit row's two part inputs`,
          );
          for (const w of fit.fit) {
            assert(
              w >= fit.linear - 0.5,
              `${locale} ${width}: fit part ${w} px, linear ${fit.linear} px`,
            );
          }
          assert(
            fit.cut.length === 0,
            `${locale} ${width}: headers cut: ${fit.cut.join(", ")}`,
          );
        }
      }
    },
  ],
  [
    "typing 1.50 into a nominal stores 1.5 at once and keeps the text until blur",
    async ({ page, url }) => {
      await open(page, url);
      const nominal = page
        .getByRole("textbox", { name: "Nominal dimension" })
        .first();
      await nominal.click();
      await page.keyboard.press("Control+A");
      await page.keyboard.type("1.5");
      assert(
        (await storedRows(page))[0].nominalDim === 1.5,
        "1.5 should be stored at once",
      );
      await page.keyboard.type("0");
      assert(
        (await nominal.inputValue()) === "1.50",
        "the typed text should stay",
      );
      assert(
        (await storedRows(page))[0].nominalDim === 1.5,
        "the value stays 1.5",
      );
      await page.keyboard.press("Tab");
      assert(
        (await nominal.inputValue()) === "1.5",
        "blur should normalise the text",
      );
      // Tab lands in the tolerance with its text selected; it takes no minus sign but an
      // exponent's.
      await page.keyboard.type("-1e-3");
      const tolerance = page
        .getByRole("textbox", { name: "Dimension tolerance ±" })
        .first();
      assert(
        (await tolerance.inputValue()) === "1e-3",
        `tolerance: ${await tolerance.inputValue()}`,
      );
      assert(
        (await storedRows(page))[0].dimTolerance === 0.001,
        "tolerance 0.001 stored",
      );
    },
  ],
  [
    "Tab and Shift+Tab across a chain row reach every control in order, show the focus in its border alone and select a field's text; a key typed at once replaces it",
    async ({ page, url }) => {
      await open(page, url);
      // WebKit repaints the whole row of panels for any change of an element's box shadow, so
      // the focus must change only what repaints the control alone.
      const looks = () =>
        page
          .locator("[data-slot=chain-row]")
          .first()
          // As the focus's transitions leave it, and a frame later (a field's text is selected
          // once the move has been drawn).
          .evaluate(async (body) => {
            await Promise.all(
              body
                .getAnimations({ subtree: true })
                .map((each) => each.finished),
            );
            for (let frame = 0; frame < 2; frame += 1) {
              await new Promise((resolve) =>
                requestAnimationFrame(() => setTimeout(resolve, 0)),
              );
            }
            return [...body.querySelectorAll("input, button")].map(
              (control) => {
                const style = getComputedStyle(control);
                return {
                  name: control.getAttribute("aria-label"),
                  focused: control === document.activeElement,
                  shadow: style.boxShadow,
                  border: style.borderTopColor,
                  field: control instanceof HTMLInputElement,
                  selected:
                    control instanceof HTMLInputElement &&
                    control.selectionStart === 0 &&
                    control.selectionEnd === control.value.length,
                };
              },
            );
          });
      const rest = await looks();
      assert(
        rest.length >= 10,
        `the row's controls: ${rest.map((look) => look.name)}`,
      );
      const check = async (at, key) => {
        const now = await looks();
        const focused = now.findIndex((look) => look.focused);
        assert(
          focused === at,
          `${key} should focus ${rest[at].name}, not ${now[focused]?.name}`,
        );
        const { name, shadow, border } = now[at];
        assert(
          shadow === rest[at].shadow,
          `${name}'s shadow in focus: ${shadow}, at rest: ${rest[at].shadow}`,
        );
        assert(
          border !== rest[at].border,
          `${name}'s border shows no focus (${border})`,
        );
        assert(
          !now[at].field || now[at].selected,
          `${key} into ${name} should select its text`,
        );
      };
      await handle(page, 0).focus();
      await check(0, "focus");
      for (let at = 1; at < rest.length; at += 1) {
        await page.keyboard.press("Tab");
        await check(at, "Tab");
      }
      for (let at = rest.length - 2; at >= 0; at -= 1) {
        await page.keyboard.press("Shift+Tab");
        await check(at, "Shift+Tab");
      }
      // From the nominal to its tolerance and straight on with a digit, before any frame.
      const nominal = page
        .getByRole("textbox", { name: "Nominal dimension" })
        .first();
      await nominal.focus();
      const tolerance = await page.evaluate(() => {
        const from = document.activeElement;
        const fields = [
          ...from.closest("[data-slot=chain-row]").querySelectorAll("input"),
        ];
        return fields[fields.indexOf(from) + 1].getAttribute("aria-label");
      });
      await page.keyboard.press("Tab");
      await page.keyboard.type("7");
      const typed = await page.evaluate(() => [
        document.activeElement.getAttribute("aria-label"),
        document.activeElement.value,
      ]);
      assert(
        typed[0] === tolerance && typed[1] === "7",
        `Tab then 7 should leave ${tolerance} at 7, not ${typed}`,
      );
    },
  ],
  [
    "a pointer drag of a row handle reorders and renumbers; a 5 px move does nothing",
    async ({ page, url }) => {
      await open(page, url);
      const before = await shownRows(page);
      assert(before.join() === "1:A,2:B,3:D", `seed rows: ${before}`);
      await dragHandle(page, 0, [{ dy: 5, steps: 5 }]);
      assert(
        (await entryText(page)) === null,
        "a 5 px move must not change the store",
      );
      assert(
        (await shownRows(page)).join() === before.join(),
        "a 5 px move must not reorder",
      );

      const target = await centreOf(
        page.locator("[data-slot=chain-row]").nth(2),
      );
      const start = await centreOf(handle(page, 0));
      await dragHandle(page, 0, [
        { dy: 10, steps: 4 },
        { dy: target.y - start.y + 10, steps: 12 },
      ]);
      const after = await shownRows(page);
      assert(after.join() === "1:B,2:D,3:A", `after the drag: ${after}`);
      const stored = (await storedRows(page)).map(
        (row) => `${row.no}:${row.partCode}`,
      );
      assert(stored.join() === after.join(), `stored: ${stored}`);
    },
  ],
  [
    "dropping a row on itself changes nothing",
    async ({ page, url }) => {
      await open(page, url);
      await dragHandle(page, 1, [
        { dy: 12, steps: 6 },
        { dy: 0, steps: 6 },
      ]);
      assert((await entryText(page)) === null, "the store must not change");
      // The same after an edit: the entry (and with it the dirty project) stays as it was.
      await page.getByRole("textbox", { name: "Part" }).first().fill("A1");
      const edited = await entryText(page);
      await dragHandle(page, 0, [
        { dy: 12, steps: 6 },
        { dy: 0, steps: 6 },
      ]);
      assert(
        (await entryText(page)) === edited,
        "the entry must stay as it was",
      );
      assert(
        (await shownRows(page)).join() === "1:A1,2:B,3:D",
        "rows unchanged",
      );
    },
  ],
  [
    "the keyboard picks a row up, moves it and drops it; Escape puts it back",
    async ({ page, url }) => {
      await open(page, url);
      await handle(page, 0).focus();
      await page.keyboard.press("Space");
      await frames(page);
      await page.keyboard.press("ArrowDown");
      await frames(page, 20);
      await page.keyboard.press("Escape");
      await frames(page, 20);
      assert(
        (await shownRows(page)).join() === "1:A,2:B,3:D",
        "Escape should cancel",
      );
      assert(
        (await entryText(page)) === null,
        "a cancelled move must not change the store",
      );

      await handle(page, 0).focus();
      await page.keyboard.press("Enter");
      await frames(page);
      await page.keyboard.press("ArrowDown");
      await frames(page, 20);
      await page.keyboard.press("Space");
      await frames(page, 20);
      let rows = await shownRows(page);
      assert(rows.join() === "1:B,2:A,3:D", `after Space: ${rows}`);

      await handle(page, 2).focus();
      await page.keyboard.press("Space");
      await frames(page);
      await page.keyboard.press("ArrowUp");
      await frames(page, 20);
      await page.keyboard.press("Tab");
      await frames(page, 20);
      rows = await shownRows(page);
      assert(rows.join() === "1:B,2:D,3:A", `after Tab: ${rows}`);
    },
  ],
  [
    "dragging the split handle down collapses the diagram and clears bottomPanelOpen; Reset restores 45 / 55",
    async ({ page, url }) => {
      await open(page, url);
      let h = await heights(page);
      near((h.table / h.group) * 100, 45, 1, "table %");
      near((h.diagram / h.group) * 100, 55, 1, "diagram %");
      assert(
        (await bottomPanelControl(page).getAttribute("aria-pressed")) ===
          "true",
        "open",
      );

      const separator = await centreOf(page.locator("#workspace-separator"));
      await page.mouse.move(separator.x, separator.y);
      await page.mouse.down();
      await page.mouse.move(separator.x, 795, { steps: 15 });
      await page.mouse.up();
      await frames(page);
      h = await heights(page);
      assert(h.diagram <= 4, `diagram should be collapsed, is ${h.diagram}px`);
      const state = JSON.parse((await entryText(page)) ?? "null")?.state;
      assert(
        state?.bottomPanelOpen === false,
        "bottomPanelOpen should be false",
      );
      assert(
        (await bottomPanelControl(page).getAttribute("aria-pressed")) ===
          "false",
        "the bottom-panel control should follow",
      );

      await page
        .getByRole("button", { name: "Reset Layout", exact: true })
        .click();
      await frames(page);
      h = await heights(page);
      near((h.table / h.group) * 100, 45, 1, "table % after reset");
      near((h.diagram / h.group) * 100, 55, 1, "diagram % after reset");
      assert(
        (await bottomPanelControl(page).getAttribute("aria-pressed")) ===
          "true",
        "reopened",
      );

      // The control closes and reopens the panel too.
      await bottomPanelControl(page).click();
      await frames(page);
      assert(
        (await heights(page)).diagram <= 4,
        "the control should collapse the diagram",
      );
      await bottomPanelControl(page).click();
      await frames(page);
      assert(
        (await heights(page)).diagram >= 180,
        "the control should expand the diagram",
      );
    },
  ],
  [
    "the chain table's scroll bars show while the pointer is over it and hide once it has left, staying in the page; a hidden bar takes no click and a shown one's thumb drags",
    async ({ page, url }) => {
      await open(page, url);
      const add = page.getByRole("button", { name: "Add Dimension Row" });
      for (let i = 0; i < 12; i += 1) await add.click();
      const away = await centreOf(
        page.getByRole("button", { name: "Help", exact: true }),
      );
      // The vertical bar: whether it is the element seen first, its visibility, what a click at
      // its middle reaches, and the table's scroll.
      const bar = () =>
        page.evaluate(() => {
          const viewport = document
            .querySelector("[data-slot=chain-table]")
            .closest("[data-slot=scroll-area-viewport]");
          const element = viewport.parentElement.querySelector(
            "[data-slot=scroll-area-scrollbar][data-orientation=vertical]",
          );
          if (!element) return { seen: "none", top: viewport.scrollTop };
          element.dataset.seen ??= "first";
          const box = element.getBoundingClientRect();
          const hit = document.elementFromPoint(
            box.left + box.width / 2,
            box.top + box.height / 2,
          );
          const reaches = element.contains(hit)
            ? "bar"
            : viewport.contains(hit)
              ? "content"
              : "";
          const { visibility } = getComputedStyle(element);
          return {
            seen: element.dataset.seen,
            visibility,
            reaches,
            top: viewport.scrollTop,
          };
        });
      const hidden = {
        seen: "first",
        visibility: "hidden",
        reaches: "content",
      };
      const shown = { seen: "first", visibility: "visible", reaches: "bar" };
      // Waits until the bar is as wanted (the bar hides 0.6 s after the pointer has left);
      // resolves with the table's scroll.
      const until = async (wanted, when) => {
        const deadline = Date.now() + 15000;
        for (;;) {
          const { top, ...state } = await bar();
          if (JSON.stringify(state) === JSON.stringify(wanted)) return top;
          assert(Date.now() < deadline, `${when}: ${JSON.stringify(state)}`);
          await page.waitForTimeout(50);
        }
      };
      await page.mouse.move(away.x, away.y);
      await until(hidden, "pointer away");

      const over = await centreOf(
        page.locator("[data-slot=chain-row]").first(),
      );
      await page.mouse.move(over.x, over.y, { steps: 4 });
      assert(
        (await until(shown, "pointer over the table")) === 0,
        "scrolled already",
      );
      // Pressed left of its middle: the grab area of the separator beside the bar takes in the
      // bar's right half.
      const thumb = await page
        .locator(
          "[data-slot=scroll-area]:has([data-slot=chain-table]) > [data-orientation=vertical] [data-slot=scroll-area-thumb]",
        )
        .boundingBox();
      const press = { x: thumb.x + 2, y: thumb.y + thumb.height / 2 };
      await page.mouse.move(press.x, press.y, { steps: 4 });
      await page.mouse.down();
      await page.mouse.move(press.x, press.y + 60, { steps: 6 });
      await page.mouse.up();
      assert(
        (await until(shown, "after the drag")) > 0,
        "the thumb's drag did not scroll",
      );

      await page.mouse.move(away.x, away.y, { steps: 4 });
      await until(hidden, "after leaving");
    },
  ],
];
