/**
 * The distribution chart of the results panel: the bell curve of the stack-up result against
 * the limits, drawn from the same geometry as the report's SVG text, in the theme's colours.
 */
import { memo, useMemo } from "react";
import {
  chartBaseY,
  chartColors as colors,
  chartHeight,
  chartLabelY,
  chartMargins,
  chartWidth,
  computeChartGeometry,
  limitTickLength,
  markerTopY,
  type ChartAnalysis,
} from "../core/chartGeometry";
import type { LabelFont } from "../drawing/labelWidth";
import type { SpecLimit } from "../core/records";
import { useLocale } from "./storeHooks";
import { translate } from "../core/texts";
import { cn } from "../kit";
import { chartLabels } from "../drawing/distributionChartSvg";

export interface DistributionChartProps {
  analysis: ChartAnalysis;
  lowerLimit: SpecLimit;
  upperLimit: SpecLimit;
  className?: string;
}

/** The screen chart's texts are set in the page's own face. */
const screenLabelFont: LabelFont = { family: '"Geist Variable", sans-serif' };

const spread = {
  stroke: colors.processSpreadStroke,
  strokeWidth: colors.processSpreadStrokeWidth,
  strokeDasharray: colors.processSpreadStrokeDasharray,
};
const target = {
  stroke: colors.targetCpkStroke,
  strokeWidth: colors.targetCpkStrokeWidth,
  strokeDasharray: colors.targetCpkStrokeDasharray,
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

  const { markers, place, texts, at } = chartLabels(
    geometry,
    (cpk, target) => ({
      target: translate(locale, "chart.targetCpk", { value: target }),
      cpk: translate(locale, "chart.cpk", { value: cpk }),
    }),
    screenLabelFont,
  );
  const {
    lower: lowerText,
    upper: upperText,
    mean: meanText,
    target: targetText,
    cpk: cpkText,
  } = texts;
  const limitMarks = [
    [geometry.lowerX, lowerText, at.lower, "LSL"],
    [geometry.upperX, upperText, at.upper, "USL"],
  ] as const;
  return (
    <div data-slot="distribution-chart" className={className}>
      <svg
        viewBox={`0 0 ${chartWidth} ${chartHeight}`}
        className="block h-auto w-full"
        role="img"
        aria-label={translate(locale, "chart.ariaLabel")}
      >
        <line
          x1={chartMargins.left}
          y1={chartBaseY}
          x2={chartWidth - chartMargins.right}
          y2={chartBaseY}
          className="stroke-border"
          strokeWidth={1}
        />
        {geometry.leftArea !== null && <path d={geometry.leftArea} fill={colors.outOfSpec} />}
        {geometry.rightArea !== null && <path d={geometry.rightArea} fill={colors.outOfSpec} />}
        {geometry.centerArea !== null && <path d={geometry.centerArea} fill={colors.inSpec} />}
        <path d={geometry.area} fill="none" className="stroke-foreground/70" strokeWidth={1.2} />
        {limitMarks.map(([x, text, labelX, name]) =>
          x === null || text === undefined ? null : (
            <g key={name}>
              <line
                x1={x}
                y1={chartBaseY - limitTickLength}
                x2={x}
                y2={chartBaseY}
                stroke={colors.specLimitStroke}
                strokeWidth={colors.specLimitStrokeWidth}
              />
              <text
                x={labelX}
                y={chartLabelY.limit}
                textAnchor="middle"
                fill={colors.specLimitStroke}
                fontSize={8}
              >
                {text}
              </text>
            </g>
          ),
        )}
        {markers !== null && place !== null && (
          <g>
            {[markers.minus3SigmaX, markers.plus3SigmaX].map((x, index) => (
              <line key={index} x1={x} y1={markerTopY} x2={x} y2={chartBaseY} {...spread} />
            ))}
            {[place.targetLowerLineX, place.targetUpperLineX].map((x, index) =>
              x === null ? null : (
                <line key={index} x1={x} y1={markerTopY} x2={x} y2={chartBaseY} {...target} />
              ),
            )}
            <text
              x={at.target}
              y={chartLabelY.capability}
              textAnchor="middle"
              fontSize={7}
              fill={colors.targetCpkStroke}
            >
              {targetText}
            </text>
            <text
              x={at.cpk}
              y={chartLabelY.capability}
              textAnchor="middle"
              fontSize={7}
              fill={colors.processSpreadStroke}
            >
              {cpkText}
            </text>
          </g>
        )}
        <line
          x1={geometry.meanX}
          y1={markerTopY}
          x2={geometry.meanX}
          y2={chartBaseY}
          className="stroke-chart-2"
          strokeWidth={1}
        />
        <text
          x={at.mean}
          y={chartLabelY.mean}
          textAnchor="middle"
          fontSize={8}
          className="fill-chart-2"
        >
          {meanText}
        </text>
      </svg>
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
