/**
 * The distribution chart as a standalone SVG document text (320 × 168) with fixed colours and
 * its texts written in place, for the PDF reports to rasterise: the chart's elements
 * (chartElements.ts) written out as text.
 */
import {
  chartColors as colors,
  chartHeight,
  chartWidth,
  computeChartGeometry,
  type ChartAnalysis,
} from "../core/chartGeometry";
import type { SpecLimit } from "../core/records";
import { chartElements, chartLabels, type ChartElement, type ChartStyle } from "./chartElements";
import { chartLabelFont } from "./labelWidth";

type Attributes = ChartElement["attributes"];

const escapeXml = (text: string) => text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

function markup(name: string, attributes: Attributes, content = ""): string {
  let text = `<${name}`;
  for (const [key, value] of Object.entries(attributes)) {
    if (value !== undefined) text += ` ${key}="${escapeXml(String(value))}"`;
  }
  return content === "" ? `${text}/>` : `${text}>${content}</${name}>`;
}

function written(element: ChartElement): string {
  const content = element.children?.map(written).join("") ?? escapeXml(element.text ?? "");
  return markup(element.name, element.attributes, content);
}

/** The reports' chart: fixed colours, every text in the face its labels are measured in. */
const reportChartStyle: ChartStyle = {
  baseline: { stroke: "#d4d4d4" },
  outline: { stroke: "#525252" },
  meanLine: { stroke: colors.meanStroke },
  meanLabel: { fill: colors.meanStroke },
  text: { "font-family": chartLabelFont.family },
  groupMarkers: false,
};

/** The chart's SVG text; undefined when μ or σ cannot be drawn. */
export function renderDistributionChartSvg(
  analysis: ChartAnalysis,
  lowerLimit: SpecLimit,
  upperLimit: SpecLimit,
  locale = "en-US",
): string | undefined {
  const geometry = computeChartGeometry(analysis, lowerLimit, upperLimit);
  if (geometry === null) return undefined;
  const english = locale === "en-US";
  const labels = chartLabels(geometry, (cpk, target) => ({
    target: `${english ? "Target Cpk " : "目标 Cpk "}${target}`,
    cpk: `Cpk ${cpk}`,
  }));
  return markup(
    "svg",
    {
      xmlns: "http://www.w3.org/2000/svg",
      viewBox: `0 0 ${chartWidth} ${chartHeight}`,
      width: chartWidth,
      height: chartHeight,
      role: "img",
      "aria-label": english ? "Tolerance distribution comparison chart" : "公差分布对比图",
    },
    chartElements(geometry, labels, reportChartStyle).map(written).join(""),
  );
}
