/**
 * The distribution chart as the screen shows it: its elements (chartElements.ts) as SVG
 * elements of the page, in a root that takes the panel's width.
 */
import { createElement } from "react";
import { chartHeight, chartWidth } from "../core/chartGeometry";
import type { ChartElement } from "./chartElements";

/** An SVG attribute's name as React takes it: class as className, the others in camel case. */
const propName = (name: string) =>
  name === "class"
    ? "className"
    : name.replace(/-([a-z])/g, (_, letter: string) => letter.toUpperCase());

function ChartShape({ element }: { element: ChartElement }) {
  const props = Object.fromEntries(
    Object.entries(element.attributes).map(([name, value]) => [propName(name), value]),
  );
  const children =
    element.children?.map((child, index) => <ChartShape key={index} element={child} />) ??
    element.text;
  return createElement(element.name, props, children);
}

export function DistributionChartDrawing({
  elements,
  label,
  className,
}: {
  elements: readonly ChartElement[];
  /** The chart's accessible name. */
  label: string;
  className?: string;
}) {
  return (
    <svg
      viewBox={`0 0 ${chartWidth} ${chartHeight}`}
      className={className}
      role="img"
      aria-label={label}
    >
      {elements.map((element, index) => (
        <ChartShape key={index} element={element} />
      ))}
    </svg>
  );
}
