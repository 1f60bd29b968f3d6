/**
 * The distribution chart of the results panel: the bell curve of the stack-up result against
 * the limits, made of the same elements as the report's SVG text (chartElements.ts), in the
 * theme's colours.
 */
import { memo, useMemo } from "react";
import { computeChartGeometry, type ChartAnalysis } from "../core/chartGeometry";
import type { SpecLimit } from "../core/records";
import { translate } from "../core/texts";
import { chartElements, chartLabels, type ChartStyle } from "../drawing/chartElements";
import { DistributionChartDrawing } from "../drawing/DistributionChartDrawing";
import type { LabelFont } from "../drawing/labelWidth";
import { cn } from "../kit";
import { useLocale } from "./storeHooks";

export interface DistributionChartProps {
  analysis: ChartAnalysis;
  lowerLimit: SpecLimit;
  upperLimit: SpecLimit;
  className?: string;
}

/** The screen chart's texts are set in the page's own face. */
const screenLabelFont: LabelFont = { family: '"Geist Variable", sans-serif' };

/** The screen's chart: the baseline, the outline and μ in the theme's colours. */
const screenChartStyle: ChartStyle = {
  baseline: { class: "stroke-border" },
  outline: { class: "stroke-foreground/70" },
  meanLine: { class: "stroke-chart-2" },
  meanLabel: { class: "fill-chart-2" },
  text: {},
  groupMarkers: true,
};

function DistributionChartView({
  analysis,
  lowerLimit,
  upperLimit,
  className,
}: DistributionChartProps) {
  const locale = useLocale();
  const { mean, sigmaTotal, cpk, targetCpk } = analysis;
  const geometry = useMemo(
    () => computeChartGeometry({ mean, sigmaTotal, cpk, targetCpk }, lowerLimit, upperLimit),
    [mean, sigmaTotal, cpk, targetCpk, lowerLimit, upperLimit],
  );

  if (geometry === null) {
    return (
      <div
        data-slot="distribution-chart"
        className={cn(
          "flex min-h-[120px] items-center justify-center border border-dashed border-border",
          "bg-background/50 px-3 text-center text-[11px] text-muted-foreground",
          className,
        )}
      >
        {translate(locale, "chart.needValidStats")}
      </div>
    );
  }

  const labels = chartLabels(
    geometry,
    (cpk, target) => ({
      target: translate(locale, "chart.targetCpk", { value: target }),
      cpk: translate(locale, "chart.cpk", { value: cpk }),
    }),
    screenLabelFont,
  );
  return (
    <div data-slot="distribution-chart" className={className}>
      <DistributionChartDrawing
        elements={chartElements(geometry, labels, screenChartStyle)}
        label={translate(locale, "chart.ariaLabel")}
        className="block h-auto w-full"
      />
    </div>
  );
}

/** Redrawn only when one of the values it draws changes, not on every new analysis. */
export const DistributionChart = memo(
  DistributionChartView,
  (before, after) =>
    before.lowerLimit === after.lowerLimit &&
    before.upperLimit === after.upperLimit &&
    before.className === after.className &&
    before.analysis.mean === after.analysis.mean &&
    before.analysis.sigmaTotal === after.analysis.sigmaTotal &&
    before.analysis.cpk === after.analysis.cpk &&
    before.analysis.targetCpk === after.analysis.targetCpk,
);
