// The top menu, its file shortcuts, the explorer and the project dialogs in the built page.
// Without the desktop host a save is offered as a download.
import { readFile } from "node:fs/promises";
import { assert } from "./harness.mjs";

async function open(page, url) {
  // Menus and dialogs animate; on a loaded machine a step can take longer than the default.
  page.setDefaultTimeout(15000);
  await page.goto(url);
  await page.waitForSelector("[data-slot=top-menu-bar] [data-slot=menubar]");
}

/** Opens a top-level menu by its title and selects an entry by its exact text. */
async function choose(page, menu, entry) {
  await page.getByRole("menuitem", { name: menu, exact: true }).click();
  await page
    .locator("[data-slot=menubar-item]", { hasText: entry })
    .first()
    .click();
}

/** Opens View > Language (by the keyboard, so no pointer path can close it) and picks `entry`. */
async function chooseLanguage(page, view, language, entry) {
  await page.getByRole("menuitem", { name: view, exact: true }).click();
  await page.getByRole("menuitem", { name: language, exact: true }).focus();
  await page.keyboard.press("ArrowRight");
  await page.locator("[data-slot=menubar-sub-content]").waitFor();
  if (entry !== undefined) {
    await page.getByRole("menuitem", { name: entry, exact: true }).focus();
    await page.keyboard.press("Enter");
    // A menu title clicked while the closing menu still animates out may not open its menu.
    await page
      .locator("[data-slot=menubar-content]")
      .waitFor({ state: "detached" });
  }
}

/** The texts of the open menu's entries, each with its shortcut label, if any, after "|". */
async function entryTexts(page) {
  await page.locator("[data-slot=menubar-content]").waitFor();
  return page.$$eval(
    "[data-slot=menubar-content] [data-slot=menubar-item]",
    (items) =>
      items.map((item) => {
        const shortcut = item.querySelector("[data-slot=menubar-shortcut]");
        const own = [...item.childNodes]
          .filter((node) => node !== shortcut)
          .map((node) => node.textContent)
          .join("");
        return shortcut ? `${own}|${shortcut.textContent}` : own;
      }),
  );
}

/** The project line's name and the label of the active chain entry. */
function explorer(page) {
  return page.evaluate(() => ({
    project: document.querySelector("[data-slot=explorer-project] span[title]")
      ?.textContent,
    active: document.querySelector(
      "[data-slot=explorer-chains] [aria-current=true]",
    )?.textContent,
    chains: document.querySelectorAll("[data-slot=explorer-chain]").length,
  }));
}

async function expectDownload(page, press) {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    press(),
  ]);
  const text = await readFile(await download.path(), "utf8");
  return { name: download.suggestedFilename(), project: JSON.parse(text) };
}

export const shellCases = [
  [
    "Ctrl+S and Meta+S in a row field save (a download) and type no s",
    async ({ page, url }) => {
      await open(page, url);
      const field = page
        .getByRole("textbox", { name: "Part", exact: true })
        .first();
      await field.fill("");
      await field.pressSequentially("A1");
      let saved = await expectDownload(page, () =>
        page.keyboard.press("Control+s"),
      );
      assert(
        saved.name === "Untitled Project.kestrane.json",
        `download name: ${saved.name}`,
      );
      assert(saved.project.version === 6, "the download is a project file");
      const partCode = saved.project.chains[0].chainRows[0].partCode;
      assert(partCode === "A1", `saved part code: ${partCode}`);
      assert(
        (await field.inputValue()) === "A1",
        `field: ${await field.inputValue()}`,
      );
      await expectDownload(page, () => page.keyboard.press("Meta+S"));
      assert(
        (await field.inputValue()) === "A1",
        `after Meta+S: ${await field.inputValue()}`,
      );
    },
  ],
  [
    "Ctrl+S saves from inside the Project Settings dialog too",
    async ({ page, url }) => {
      await open(page, url);
      await choose(page, "File", "Project Settings…");
      const field = page.locator("#project-settings-name");
      await field.waitFor();
      await field.fill("");
      await field.pressSequentially("Bracket");
      await expectDownload(page, () => page.keyboard.press("Control+s"));
      assert(
        (await field.inputValue()) === "Bracket",
        `field: ${await field.inputValue()}`,
      );
      await field.press("Enter");
      await page.locator("[role=dialog]").waitFor({ state: "detached" });
      const saved = await expectDownload(page, () =>
        page.keyboard.press("Control+s"),
      );
      assert(
        saved.project.projectName === "Bracket",
        `saved name: ${saved.project.projectName}`,
      );
    },
  ],
  [
    "the language submenu switches every menu text; the shortcut labels stay",
    async ({ page, url }) => {
      await open(page, url);
      await chooseLanguage(page, "View", "Language", "Chinese");
      const titles = await page.$$eval("[data-slot=menubar-trigger]", (all) =>
        all.map((each) => each.textContent),
      );
      assert(titles.join() === "文件,视图,帮助", `menu titles: ${titles}`);
      const expected = {
        文件: [
          "新建项目",
          "新建尺寸链",
          "打开…|Ctrl+O",
          "保存|Ctrl+S",
          "另存为…",
          "项目设置…",
        ],
        视图: ["切换侧边栏", "切换底部面板", "切换结果汇总", "重置页面布局"],
        帮助: ["使用指南", "检查更新", "关于"],
      };
      for (const [menu, entries] of Object.entries(expected)) {
        await page.getByRole("menuitem", { name: menu, exact: true }).click();
        const texts = await entryTexts(page);
        for (const entry of entries) {
          assert(
            texts.includes(entry),
            `${menu}: ${entry} missing from ${texts}`,
          );
        }
        await page.keyboard.press("Escape");
        await page
          .locator("[data-slot=menubar-content]")
          .waitFor({ state: "detached" });
      }
      await chooseLanguage(page, "视图", "语言");
      const languages = await page.$$eval(
        "[data-slot=menubar-sub-content] [data-slot=menubar-item]",
        (all) => all.map((each) => each.textContent),
      );
      assert(languages.join() === "English,中文", `languages: ${languages}`);
    },
  ],
  [
    "with two chains, deleting the active one selects the other",
    async ({ page, url }) => {
      await open(page, url);
      assert(
        (await page.getByRole("button", { name: "Delete Chain" }).count()) ===
          0,
        "delete with one chain",
      );
      await page
        .getByRole("button", { name: "Add Tolerance Chain", exact: true })
        .click();
      let state = await explorer(page);
      assert(
        state.chains === 2 && state.active === "ID 2",
        `after add: ${JSON.stringify(state)}`,
      );
      const second = page.locator("[data-slot=explorer-chain]").nth(1);
      await second.hover();
      await second.getByRole("button", { name: "Delete Chain" }).click();
      state = await explorer(page);
      assert(
        state.chains === 1 && state.active === "ID 1",
        `after delete: ${JSON.stringify(state)}`,
      );
    },
  ],
  [
    "New Project asks about unsaved changes first; with an empty name it gives Untitled Project / 未命名项目",
    async ({ page, url }) => {
      await open(page, url);
      await page
        .getByRole("button", { name: "Project Settings", exact: true })
        .click();
      await page.locator("#project-settings-name").fill("Bracket");
      await page.getByRole("button", { name: "OK", exact: true }).click();
      assert((await explorer(page)).project === "Bracket", "renamed");

      // The renamed project is unsaved: Don't Save goes on to the name dialog.
      await choose(page, "File", "New Project");
      const question = page.getByRole("dialog", { name: "Unsaved Changes" });
      await question
        .getByRole("button", { name: "Don't Save", exact: true })
        .click();
      await page.locator("#new-project-name").waitFor();
      await page.keyboard.press("Enter");
      assert(
        (await explorer(page)).project === "Untitled Project",
        "English untitled name",
      );

      // A new project is unsaved too: Save offers it as a download, then goes on.
      await chooseLanguage(page, "View", "Language", "Chinese");
      await choose(page, "文件", "新建项目");
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        page
          .getByRole("dialog", { name: "未保存的更改" })
          .getByRole("button", { name: "保存", exact: true })
          .click(),
      ]);
      assert(
        download.suggestedFilename() === "Untitled Project.kestrane.json",
        `download name: ${download.suggestedFilename()}`,
      );
      await page.locator("#new-project-name").waitFor();
      await page.getByRole("button", { name: "确定", exact: true }).click();
      const state = await explorer(page);
      assert(
        state.project === "未命名项目",
        `Chinese untitled name: ${state.project}`,
      );
      assert(state.active === "编号 1", `first chain: ${state.active}`);
    },
  ],
  [
    "Print Project Report offers the whole project as one PDF and leaves the stored state alone",
    async ({ page, url }) => {
      await open(page, url);
      await page
        .getByRole("button", { name: "Add Tolerance Chain", exact: true })
        .click();
      const stored = () =>
        page.evaluate(async () => {
          await window.__kestraneBeforeClose?.();
          return localStorage.getItem("kestrane-app");
        });
      const before = await stored();
      const [download] = await Promise.all([
        page.waitForEvent("download", { timeout: 25000 }),
        choose(page, "File", "Print Project Report"),
      ]);
      assert(
        download.suggestedFilename() ===
          "Untitled Project_project-tolerance-analysis.pdf",
        `report name: ${download.suggestedFilename()}`,
      );
      const bytes = await readFile(await download.path());
      assert(
        bytes.subarray(0, 5).toString() === "%PDF-",
        "the download is a PDF",
      );
      assert(
        (await stored()) === before,
        "the report changed the stored state",
      );
      await page.getByRole("menuitem", { name: "File", exact: true }).click();
      await page
        .locator("[data-slot=menubar-item]", {
          hasText: "Print Project Report",
        })
        .waitFor();
    },
  ],
];
