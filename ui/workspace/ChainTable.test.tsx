import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChainRow } from "../core/records";
import { appActions, appStore } from "../core/store";
import { ScrollArea, TooltipProvider } from "../kit";
import { stubLayout } from "../testing/layoutStubs";
import { controlName, tabNames } from "../testing/tabOrder";
import { createChain, createProject, seedChainRows } from "../core/records";
import { normalizeChain } from "../core/normalize";
import { ChainTable, chainTableHeaders, windowedRowCount } from "./ChainTable";

// Every draw of a row editor, by row id.
const drawn = vi.hoisted(() => [] as string[]);
vi.mock("./ChainRowEditor", async (importOriginal) => {
  const real = await importOriginal<typeof import("./ChainRowEditor")>();
  const { createElement, memo } = await import("react");
  const Counted = memo(function Counted(props: Parameters<typeof real.ChainRowEditor>[0]) {
    drawn.push(props.row.id);
    return createElement(real.ChainRowEditor, props);
  });
  return { ...real, ChainRowEditor: Counted };
});

const rows = () => appStore.getState().chainRows;
const bodies = () => Array.from(document.querySelectorAll<HTMLElement>("[data-slot=chain-row]"));

function renderTable() {
  render(
    <TooltipProvider>
      <ChainTable />
    </TooltipProvider>,
  );
}

/** The table in a scroll area, as the workspace shows it; returns the area's viewport. */
function renderInScrollArea() {
  render(
    <TooltipProvider>
      <ScrollArea>
        <ChainTable />
      </ScrollArea>
    </TooltipProvider>,
  );
  return document.querySelector<HTMLElement>("[data-slot=scroll-area-viewport]")!;
}

beforeEach(() => {
  stubLayout();
  act(() => appActions.newProject("Table"));
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  act(() => appActions.setLocale("en-US"));
});

/** A chain of four times the windowed length, rows r0, r1, … cycling through the seed rows. */
function loadLongChain() {
  const seed = seedChainRows();
  const chain = normalizeChain({
    ...createChain("1"),
    chainRows: Array.from({ length: windowedRowCount * 4 }, (_, i) => ({
      ...seed[i % 3],
      id: `r${i}`,
      no: i + 1,
    })),
  });
  act(() => appActions.loadProject(null, { ...createProject("Long", false), chains: [chain] }));
  return chain;
}

const afterFirstFrame = () =>
  act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve))));

describe("ChainTable", () => {
  it("heads the ten columns and draws one body per row, a fit row on two lines", () => {
    renderTable();
    const heads = screen.getAllByRole("columnheader").map((cell) => cell.textContent);
    expect(heads).toEqual(["Drag", ...Object.values(chainTableHeaders("en-US")), "Delete"]);
    expect(bodies().map((body) => body.dataset.rowType)).toEqual([
      "linear",
      "linear",
      "shaft-hole",
    ]);
    const fitLines = ["Hole description", "Shaft description"].map((name) =>
      within(bodies()[2]).getByRole("textbox", { name }).closest("tr"),
    );
    expect(new Set(fitLines).size).toBe(2);
    expect(chainTableHeaders("zh-CN").nominal).toBe("名义尺寸");
  });

  it("redraws only the row being typed into", async () => {
    const user = userEvent.setup({ delay: null });
    renderTable();
    const [, second] = rows();
    const nominal = within(bodies()[1]).getByRole("textbox", { name: "Nominal dimension" });
    drawn.length = 0;
    await user.type(nominal, "5");
    expect(rows()[1].nominalDim).toBe(8.35);
    expect(new Set(drawn)).toEqual(new Set([second.id]));
    drawn.length = 0;
    await user.click(within(bodies()[0]).getByRole("button", { name: /click to toggle/ }));
    expect(rows()[0].direction).toBe(-1);
    expect(new Set(drawn)).toEqual(new Set([rows()[0].id]));
  });

  it("writes to no field of the row but the one typed into", async () => {
    // Drawing a controlled input again rewrites its attributes (React resets its name and
    // type), each change for WebKit to restyle and repaint.
    const user = userEvent.setup({ delay: null });
    renderTable();
    const [, second, fit] = bodies();
    const nominal = within(second).getByRole("textbox", { name: "Nominal dimension" });
    const holeNominal = within(fit).getByRole("textbox", { name: "Hole nominal" });
    for (const field of [nominal, holeNominal]) {
      const written = new Set<Element>();
      const observer = new MutationObserver((records) => {
        for (const record of records) written.add(record.target as Element);
      });
      observer.observe(document.body, { subtree: true, attributes: true });
      await user.type(field, "5");
      await Promise.resolve();
      observer.disconnect();
      expect([...written].filter((element) => element.tagName === "INPUT")).toEqual([field]);
    }
  });

  it("keeps each body on its own row as rows are moved, removed, added and edited", () => {
    renderTable();
    const parts = () =>
      bodies().map(
        (body) =>
          body.querySelector<HTMLInputElement>(
            'input[aria-label="Part"], input[aria-label="Hole part"]',
          )!.value,
      );
    expect(parts()).toEqual(["A", "B", "D"]);
    act(() => appActions.reorderChainRows(0, 2));
    expect(parts()).toEqual(["B", "D", "A"]);
    act(() => appActions.removeChainRow(rows()[1].id));
    expect(parts()).toEqual(["B", "A"]);
    act(() => appActions.addChainRow());
    act(() => appActions.updateChainRow(rows()[0].id, { partCode: "B2" }));
    act(() => appActions.updateChainRow(rows()[2].id, { partCode: "N" }));
    expect(parts()).toEqual(["B2", "A", "N"]);
  });

  it("edits every field of a linear row with a one-field patch", async () => {
    const user = userEvent.setup({ delay: null });
    renderTable();
    const body = within(bodies()[0]);
    await user.type(body.getByRole("textbox", { name: "Part" }), "2");
    await user.type(body.getByRole("textbox", { name: "Description" }), "!");
    // A tolerance takes no sign: the minus typed before the figure goes.
    await user.clear(body.getByRole("textbox", { name: "Dimension tolerance ±" }));
    await user.type(body.getByRole("textbox", { name: "Dimension tolerance ±" }), "-0.25");
    await user.type(body.getByRole("textbox", { name: "Cp" }), ".3");
    await user.clear(body.getByRole("textbox", { name: "No." }));
    expect(rows()[0]).toMatchObject({
      partCode: "A2",
      dimTolerance: 0.25,
      cp: 1.3,
      no: null,
    });
    expect(rows()[0].description.endsWith("!")).toBe(true);
    await user.click(body.getByRole("button", { name: "Delete row" }));
    expect(rows().map((row) => row.no)).toEqual([2, 3]);
  });

  it("draws a fit row's members in its order, each input editing its own member", async () => {
    const user = userEvent.setup({ delay: null });
    const fit = rows()[2];
    act(() =>
      appActions.updateChainRow(fit.id, { shaftHoleOrder: "shaft-first", holeNominal: null }),
    );
    renderTable();
    const body = within(bodies()[2]);
    const parts = body.getAllByRole("textbox", { name: /part$/ });
    expect(parts.map((input) => input.getAttribute("aria-label"))).toEqual([
      "Shaft part",
      "Hole part",
    ]);
    const holeLabel = body.getByTitle("Hole");
    expect(holeLabel).toHaveClass("text-destructive");
    expect(body.getByTitle("Shaft")).toHaveClass("text-muted-foreground");
    await user.type(parts[0], "2");
    await user.type(body.getByRole("textbox", { name: "Hole nominal" }), "3.5");
    expect(rows()[2]).toMatchObject({ shaftPartCode: "d2", partCode: "D", holeNominal: 3.5 });
    expect(holeLabel).toHaveClass("text-muted-foreground");

    await user.click(body.getByRole("button", { name: "Swap hole/shaft order" }));
    expect(rows()[2].shaftHoleOrder).toBe("hole-first");
    expect(
      body
        .getAllByRole("textbox", { name: /part$/ })
        .map((input) => input.getAttribute("aria-label")),
    ).toEqual(["Hole part", "Shaft part"]);
  });

  const sharedCells = ["Drag to reorder", "No.", "Linear dimension", "Hole/Shaft tolerance"];
  const memberFields = (member: "Hole" | "Shaft") => [
    `${member} part`,
    `${member} description`,
    `${member} nominal`,
    `${member} tolerance ±`,
    `${member} Cp`,
  ];
  const fitControls = ["Hole/shaft alignment: Float align", "Swap hole/shaft order", "Delete row"];
  it.each<[string, number, Partial<ChainRow>, string[]]>([
    [
      "a linear row",
      0,
      {},
      [
        ...sharedCells,
        "Part",
        "Description",
        "Positive (+1), click to toggle",
        "Nominal dimension",
        "Dimension tolerance ±",
        "Cp",
        "Delete row",
      ],
    ],
    [
      "a fit row",
      2,
      {},
      [...sharedCells, ...memberFields("Hole"), ...memberFields("Shaft"), ...fitControls],
    ],
    [
      "a fit row with its shaft first",
      2,
      { shaftHoleOrder: "shaft-first" },
      [...sharedCells, ...memberFields("Shaft"), ...memberFields("Hole"), ...fitControls],
    ],
  ])("tabs through %s in the order it is drawn", async (_, index, patch, names) => {
    const user = userEvent.setup({ delay: null });
    act(() => appActions.updateChainRow(rows()[index].id, patch));
    renderTable();
    const body = bodies()[index];
    const handle = within(body).getByRole("button", { name: "Drag to reorder" });
    expect(await tabNames(user, handle, body)).toEqual(names);
    // From the row's last control the keyboard goes on to the next row.
    const next = bodies()[index + 1];
    expect(controlName(document.activeElement)).toBe(next ? "Drag to reorder" : null);
    if (next) expect(next.contains(document.activeElement)).toBe(true);
  });

  it("switches a row's type with the toggle, also on the type it has", async () => {
    const user = userEvent.setup({ delay: null });
    const fit = rows()[2];
    act(() => appActions.updateChainRow(fit.id, { holeCp: null, nominalDim: 4 }));
    renderTable();
    await user.click(within(bodies()[2]).getByRole("button", { name: "Hole/Shaft tolerance" }));
    expect(rows()[2]).toMatchObject({ itemType: "shaft-hole", holeCp: 1, nominalDim: null });
    await user.click(within(bodies()[2]).getByRole("button", { name: "Linear dimension" }));
    expect(rows()[2]).toMatchObject({ itemType: "linear", holeNominal: null, shaftCp: null });
    expect("shaftHoleAlign" in rows()[2]).toBe(false);
    expect(bodies()[2].dataset.rowType).toBe("linear");
  });

  it("chooses a fit row's alignment from its menu", async () => {
    const user = userEvent.setup({ delay: null });
    renderTable();
    const trigger = within(bodies()[2]).getByRole("button", {
      name: "Hole/shaft alignment: Float align",
    });
    await user.click(trigger);
    const items = screen.getAllByRole("menuitemradio");
    expect(items.map((item) => item.textContent)).toEqual([
      "Float align",
      "Left align",
      "Right align",
    ]);
    expect(items[0]).toHaveAttribute("aria-checked", "true");
    await user.click(items[1]);
    expect((rows()[2] as ChainRow).shaftHoleAlign).toBe("left");
    expect(
      within(bodies()[2]).getByRole("button", { name: "Hole/shaft alignment: Left align" }),
    ).toBeInTheDocument();
  });

  it("opens a fit row's alignment menu from the keyboard before the menu is first mounted", async () => {
    const user = userEvent.setup({ delay: null });
    renderTable();
    expect(screen.queryAllByRole("menuitemradio")).toHaveLength(0);
    within(bodies()[2]).getByRole("button", { name: "Hole/shaft alignment: Float align" }).focus();
    await user.keyboard("{Enter}");
    expect(screen.getAllByRole("menuitemradio")).toHaveLength(3);
  });

  it("draws only the rows in view of a long chain, with space of their height for the rest", async () => {
    const chain = loadLongChain();
    const count = chain.chainRows.length;
    renderTable();
    const drawnIds = () => bodies().map((body) => body.dataset.rowId);
    // The rows beyond the visible part (none of it in a page without layout) follow the first
    // frame.
    await afterFirstFrame();
    expect(drawnIds().slice(0, 3)).toEqual(["r0", "r1", "r2"]);
    expect(bodies().length).toBeLessThan(count / 2);
    const spacers = [...document.querySelectorAll<HTMLElement>("[data-slot=chain-row-spacer] tr")];
    const space = spacers.reduce((sum, row) => sum + parseFloat(row.style.height), 0);
    // The rows not drawn, a third of them fit rows on two lines.
    const notDrawn = chain.chainRows.filter((row) => !drawnIds().includes(row.id));
    const fits = notDrawn.filter((row) => row.itemType === "shaft-hole").length;
    expect(space).toBe((notDrawn.length - fits) * 33 + fits * 65);

    // Typing into a drawn row goes to the store as in a short chain.
    const user = userEvent.setup({ delay: null });
    await user.type(within(bodies()[0]).getByRole("textbox", { name: "Nominal dimension" }), "5");
    expect(rows()[0].nominalDim).toBe(85);
  });

  it("draws the rows a scroll of a long chain brings into view before the scroll's frame", async () => {
    // A view 400 px high below the header; the rows' place follows the scroll area's offset.
    loadLongChain();
    const rect = (top: number, bottom: number) => new DOMRect(0, top, 800, bottom - top);
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (
      this: Element,
    ) {
      const viewport = this.closest<HTMLElement>("[data-slot=scroll-area-viewport]");
      if (this.matches("[data-slot=scroll-area-viewport]")) return rect(0, 400);
      if (this.matches("thead") && viewport) return rect(-viewport.scrollTop, -viewport.scrollTop);
      return rect(0, 0);
    });
    const viewport = renderInScrollArea();
    await afterFirstFrame();
    // Rows of 33 px and fit rows of 65 px: each three rows take 131 px.
    const rowAt = (y: number) => {
      const within = y % 131;
      return `r${Math.floor(y / 131) * 3 + (within < 33 ? 0 : within < 66 ? 1 : 2)}`;
    };
    const drawnIds = () => new Set(bodies().map((body) => body.dataset.rowId));
    const scrollTo = (top: number) => {
      let drawnInScroll = new Set<string | undefined>();
      act(() => {
        viewport.scrollTop = top;
        viewport.dispatchEvent(new Event("scroll"));
        drawnInScroll = drawnIds();
      });
      return drawnInScroll;
    };
    expect(drawnIds()).toContain(rowAt(950));

    // Far away: the rows in view, at once, and none of those beyond it until the scroll stops.
    const far = scrollTo(20_000);
    for (const y of [20_000, 20_200, 20_399]) expect(far).toContain(rowAt(y));
    for (const y of [19_800, 20_700]) expect(far).not.toContain(rowAt(y));
    // A little further: the rows it leaves stay drawn.
    const near = scrollTo(20_100);
    expect(near).toContain(rowAt(20_050));
    expect(near).toContain(rowAt(20_499));
    expect(near).not.toContain(rowAt(20_700));
    await act(() => new Promise((resolve) => setTimeout(resolve, 300)));
    for (const y of [19_600, 20_050, 20_700, 21_000]) expect(drawnIds()).toContain(rowAt(y));
    expect(drawnIds()).not.toContain(rowAt(950));
  });

  it("starts a chain shown afresh at its top-left, and keeps the place through an edit", async () => {
    const user = userEvent.setup({ delay: null });
    const viewport = renderInScrollArea();
    const scrolled = () => {
      viewport.scrollLeft = 120;
      viewport.scrollTop = 400;
    };
    const place = () => [viewport.scrollLeft, viewport.scrollTop];
    scrolled();
    await user.type(within(bodies()[0]).getByRole("textbox", { name: "Cp" }), "5");
    expect(place()).toEqual([120, 400]);
    const saved = appStore.getState().project;
    const shownAfresh: [string, () => void][] = [
      ["a chain added", () => appActions.addToleranceChain()],
      ["another chain selected", () => appActions.selectChain(saved.chains[0].id)],
      ["a new project", () => appActions.newProject("Next")],
      ["a project opened", () => appActions.loadProject(null, saved)],
    ];
    for (const [name, show] of shownAfresh) {
      scrolled();
      act(show);
      expect(place(), name).toEqual([0, 0]);
    }
  });

  it("writes its texts in the interface language", () => {
    act(() => appActions.setLocale("zh-CN"));
    renderTable();
    expect(within(bodies()[2]).getByTitle("孔")).toHaveClass("w-3");
    expect(screen.getAllByRole("button", { name: "拖拽调整顺序" })).toHaveLength(3);
  });
});
