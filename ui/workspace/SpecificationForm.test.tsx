import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Specification } from "../core/records";
import { appActions, appStore } from "../core/store";
import { useSpecification } from "./storeHooks";
import { TooltipProvider } from "../kit";
import { stubLayout } from "../testing/layoutStubs";
import { tabNames } from "../testing/tabOrder";
import { SpecificationForm } from "./SpecificationForm";
import { Workspace } from "./Workspace";

function Form() {
  const spec = useSpecification();
  return <SpecificationForm spec={spec} setSpecification={appActions.setSpecification} />;
}

const spec = () => appStore.getState().specification;
const box = (name: string) => screen.getByRole<HTMLInputElement>("textbox", { name });
const gasketSwitchName = "Use gasket compression ratio to define spec limits";
const gasketSwitch = () => screen.getByRole("checkbox", { name: gasketSwitchName });

beforeEach(() => {
  act(() => appActions.newProject("Form"));
});

describe("SpecificationForm", () => {
  it("stores an emptied limit as NA and shows the placeholder; unreadable text changes nothing", async () => {
    const user = userEvent.setup({ delay: null });
    render(<Form />);
    await user.clear(box("Lower Spec Limit"));
    expect(spec().lowerLimit).toBe("NA");
    expect(box("Lower Spec Limit")).toHaveAttribute("placeholder", "NA");
    await user.type(box("Lower Spec Limit"), "-2");
    expect(spec().lowerLimit).toBe(-2);
    await user.clear(box("Lower Spec Limit"));
    await user.type(box("Lower Spec Limit"), "NA");
    expect(spec().lowerLimit).toBe("NA");
    await user.tab();
    expect(box("Lower Spec Limit")).toHaveValue("");
    expect(box("Lower Spec Limit")).not.toHaveAttribute("aria-invalid", "true");
    await user.type(box("Lower Spec Limit"), "abc");
    expect(spec().lowerLimit).toBe("NA");
    await user.tab();
    expect(box("Lower Spec Limit")).toHaveValue("abc");
    expect(box("Lower Spec Limit")).toHaveAttribute("aria-invalid", "true");
    await user.click(box("Lower Spec Limit"));
    await user.keyboard("{Escape}");
    expect(box("Lower Spec Limit")).toHaveValue("");
    await user.clear(box("Upper Spec Limit"));
    await user.type(box("Upper Spec Limit"), "-0.25");
    expect(spec().upperLimit).toBe(-0.25);
  });

  it("derives the limits from the gasket data on every gasket edit", async () => {
    const user = userEvent.setup({ delay: null });
    render(<Form />);
    await user.click(gasketSwitch());
    expect(spec()).toMatchObject({
      objectiveType: "gasket-compression",
      lowerLimit: "NA",
      upperLimit: "NA",
    });
    expect(screen.queryByRole("textbox", { name: "Lower Spec Limit" })).toBeNull();
    await user.type(box("Gasket Nominal Thickness"), "2");
    // Without percentages both limits stay open.
    expect(spec()).toMatchObject({ lowerLimit: "NA", upperLimit: "NA" });
    await user.type(box("Gasket Tolerance (±)"), "0.1");
    await user.type(box("Min Compression %"), "10");
    expect(spec().upperLimit).toBeCloseTo(1.71, 12);
    expect(spec().lowerLimit).toBe("NA");
    await user.type(box("Max Compression %"), "-30");
    expect(spec().gasketMaxCompressionPct).toBe(30);
    expect(spec().lowerLimit).toBeCloseTo(1.47, 12);

    // Switching off keeps the last derived limits, now shown in the limit fields.
    await user.click(gasketSwitch());
    expect(spec().objectiveType).toBe("limits");
    expect(spec().lowerLimit).toBeCloseTo(1.47, 12);
    expect(box("Upper Spec Limit").value).toBe(String(spec().upperLimit));
  });

  it("switches gasket mode on and off with empty gasket data: both limits open", async () => {
    const user = userEvent.setup({ delay: null });
    render(<Form />);
    await user.click(gasketSwitch());
    await user.click(gasketSwitch());
    expect(spec()).toMatchObject({ objectiveType: "limits", lowerLimit: "NA", upperLimit: "NA" });
    expect(box("Lower Spec Limit")).toHaveValue("");
    expect(box("Upper Spec Limit")).toHaveValue("");
  });
});

describe("the target Cpk field", () => {
  beforeEach(stubLayout);
  afterEach(() => vi.unstubAllGlobals());

  it("stores null when cleared and 0 when typed; the analysis falls back to 1.5", async () => {
    const user = userEvent.setup({ delay: null });
    render(
      <TooltipProvider>
        <Workspace />
      </TooltipProvider>,
    );
    const field = box("Target Cpk");
    expect(field).toHaveValue("1.5");
    await user.clear(field);
    expect(spec().targetCpk).toBeNull();
    expect(field).toHaveAttribute("placeholder", "1.5");
    // The split panels take every pointer press in jsdom (no layout: all boxes at 0, 0), so
    // the field is focused directly.
    act(() => field.focus());
    await user.keyboard("0");
    expect(spec().targetCpk).toBe(0);
    expect(field).toHaveValue("0");
    expect(appStore.getState().analysis.targetCpk).toBe(1.5);
  });

  it.each<[string, Specification["objectiveType"], string[]]>([
    ["limits", "limits", ["Lower Spec Limit", "Upper Spec Limit"]],
    [
      "gasket",
      "gasket-compression",
      [
        "Gasket Nominal Thickness",
        "Gasket Tolerance (±)",
        "Min Compression %",
        "Max Compression %",
      ],
    ],
  ])(
    "is reached from the keyboard after the %s fields on its line, before the gasket switch",
    async (_, objectiveType, fields) => {
      const user = userEvent.setup({ delay: null });
      act(() => appActions.setSpecification({ objectiveType }));
      render(
        <TooltipProvider>
          <Workspace />
        </TooltipProvider>,
      );
      const form = document.querySelector<HTMLElement>("[data-slot=specification-form]")!;
      expect(await tabNames(user, box(fields[0]), form)).toEqual([
        ...fields,
        "Target Cpk",
        gasketSwitchName,
      ]);
      expect(document.activeElement).toBe(
        screen.getByRole("button", { name: "Add Dimension Row" }),
      );
    },
  );
});

describe("a key in the workspace's specification", () => {
  beforeEach(stubLayout);
  afterEach(() => vi.unstubAllGlobals());

  const gasketData = {
    gasketNominalGap: 2,
    gasketTolerance: 0.1,
    gasketMinCompressionPct: 10,
    gasketMaxCompressionPct: 30,
  };
  it.each<[string, Partial<Specification>, keyof Specification, number]>([
    ["Lower Spec Limit", {}, "lowerLimit", -15],
    ["Upper Spec Limit", {}, "upperLimit", 15],
    ["Target Cpk", {}, "targetCpk", 1.55],
    [
      "Gasket Nominal Thickness",
      { ...gasketData, objectiveType: "gasket-compression" },
      "gasketNominalGap",
      25,
    ],
  ])(
    "in %s writes to no input of the workspace but the one typed into",
    async (name, start, member, value) => {
      // Drawing an input again makes React rewrite its attributes, each change for the web view to
      // restyle: a key in one field drew every field of the form again, and its switch.
      const user = userEvent.setup({ delay: null });
      act(() => appActions.setSpecification(start));
      render(
        <TooltipProvider>
          <Workspace />
        </TooltipProvider>,
      );
      const field = box(name);
      act(() => field.focus());
      await user.keyboard("{End}");
      const written = new Set<Element>();
      const observer = new MutationObserver((records) => {
        for (const record of records) written.add(record.target as Element);
      });
      observer.observe(document.body, { subtree: true, attributes: true });
      await user.keyboard("5");
      await Promise.resolve();
      observer.disconnect();
      expect(spec()[member]).toBe(value);
      expect([...written].filter((element) => element.tagName === "INPUT")).toEqual([field]);
    },
  );
});
