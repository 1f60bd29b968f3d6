import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useAfterFirstFrame } from "./afterFirstFrame";

function Probe({ name }: { name: string }) {
  return <p>{`${name} ${useAfterFirstFrame() ? "drawn" : "waiting"}`}</p>;
}

const frame = () =>
  act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

describe("useAfterFirstFrame", () => {
  it("holds a drawing back during the first frame only; later mounts draw at once", async () => {
    render(<Probe name="chart" />);
    expect(screen.getByText("chart waiting")).toBeInTheDocument();
    await frame();
    expect(screen.getByText("chart drawn")).toBeInTheDocument();
    render(<Probe name="diagram" />);
    expect(screen.getByText("diagram drawn")).toBeInTheDocument();
  });
});
