/**
 * The drawing of one tolerance chain along its axis: linear rows as coloured blocks laid end to
 * end, fits as a hole box with a hatched shaft inside, then the accumulated sum Σ, the limits
 * and the worst-case / RSS line. Fixed colours (it does not follow the theme); JSX that only maps
 * a layout and its metrics to SVG elements, shown on screen by the diagram's viewer and rendered
 * once to SVG text for the reports (chainDiagramSvg.tsx).
 */
import { memo } from "react";
import {
  arrowheadPoints,
  connector,
  diagramColors as colors,
  diagramFontFamily,
  dimensionLine,
  fitArrow,
  fitSegmentPlaces,
  sameDiagramLayout,
  segmentBlock,
  tickHalfLength,
  type DiagramBand,
  type DiagramLayout,
  type DiagramMetrics,
  type DiagramSegment,
  type SegmentExtent,
} from "../core/diagramLayout";
import type { BlockLabelPlace } from "../core/diagramLabelPlacement";
import { translate } from "../core/texts";
import {
  diagramGuides,
  dimensionLabelPlace,
  drawnSegmentText,
  fitLabelPlaceOf,
  leaderStroke,
  limitText,
  resultLineText,
  segmentExtents,
  subLabelGap,
  textHalo,
} from "./chainDiagramModel";
import { formatAxisNumber } from "./format";

function Arrowhead({ x, y, direction }: { x: number; y: number; direction: 1 | -1 }) {
  const points = arrowheadPoints(x, y, direction)
    .map(([px, py]) => `${px},${py}`)
    .join(" ");
  return <polygon points={points} fill={colors.fg} />;
}

function VerticalLine(props: {
  x: number;
  y1: number;
  y2: number;
  stroke: string;
  width: number;
  dash?: string;
  opacity?: number;
}) {
  return (
    <line
      x1={props.x}
      y1={props.y1}
      x2={props.x}
      y2={props.y2}
      stroke={props.stroke}
      strokeWidth={props.width}
      strokeDasharray={props.dash}
      strokeOpacity={props.opacity}
    />
  );
}

function DimensionLine(props: {
  x1: number;
  x2: number;
  y: number;
  mode: "terminal" | "both";
  positive?: boolean;
  label?: string;
  subLabel?: string;
  /** The drawing's width: the label stays inside it. */
  width?: number;
}) {
  const line = dimensionLine(props.x1, props.x2, props.y, props.mode, props.positive);
  const { y } = line;
  const { labelX, textWidth } = dimensionLabelPlace(line, props.label, props.subLabel, props.width);
  return (
    <g>
      {[line.from, line.to].map((x, index) => (
        <VerticalLine
          key={index}
          x={x}
          y1={y - tickHalfLength}
          y2={y + tickHalfLength}
          stroke={colors.fg}
          width={1}
        />
      ))}
      <line x1={line.from} y1={y} x2={line.to} y2={y} stroke={colors.fg} strokeWidth={1} />
      {line.arrowheads.map((head, index) => (
        <Arrowhead key={index} x={head.x} y={y} direction={head.direction} />
      ))}
      {props.label !== undefined && (
        <rect
          x={labelX - textWidth / 2 - 2}
          y={line.labelY - 8}
          width={textWidth + 4}
          height={9.5}
          fill="#ffffff"
        />
      )}
      {props.label !== undefined && (
        <text
          x={labelX}
          y={line.labelY}
          textAnchor="middle"
          dominantBaseline="auto"
          fill={colors.fg}
          fontSize={8}
          {...textHalo}
        >
          <tspan fontWeight={500}>{props.label}</tspan>
          {props.subLabel !== undefined && (
            <tspan dx={subLabelGap} fill={colors.muted}>
              {props.subLabel}
            </tspan>
          )}
        </text>
      )}
    </g>
  );
}

function FitSegment({
  segment,
  extent,
  metrics,
  blockTop,
  lineBottom,
}: {
  segment: DiagramSegment;
  extent: SegmentExtent;
  metrics: DiagramMetrics;
  blockTop: number;
  lineBottom: number;
}) {
  const { scale } = metrics;
  const { cy, fit, secondX, centres, hole, shaft } = fitSegmentPlaces(
    segment,
    extent,
    metrics,
    blockTop,
  );
  return (
    <g>
      {fitArrow(fit).map((arrow, index) => {
        const line = connector(scale(arrow.fromMm), scale(arrow.toMm));
        if (line === null) return null;
        return (
          <g key={index}>
            <line
              x1={line.from}
              y1={cy}
              x2={line.to}
              y2={cy}
              stroke={colors.muted}
              strokeWidth={0.75}
              strokeDasharray="2 2"
            />
            <Arrowhead x={line.arrowX} y={cy} direction={line.direction} />
          </g>
        );
      })}
      {centres.lines.map((line, index) =>
        line.solid ? (
          <VerticalLine
            key={index}
            x={line.x}
            y1={blockTop}
            y2={lineBottom}
            stroke={colors.fg}
            width={1}
            opacity={0.8}
          />
        ) : (
          <VerticalLine
            key={index}
            x={line.x}
            y1={blockTop}
            y2={lineBottom}
            stroke={colors.muted}
            width={0.75}
            opacity={0.7}
            dash="8 3 2 3"
          />
        ),
      )}
      {centres.dot && <circle cx={secondX} cy={cy} r={2} fill={colors.fg} />}
      <rect
        x={shaft.x}
        y={shaft.y}
        width={shaft.width}
        height={shaft.height}
        fill="url(#diagHatchPos)"
        stroke="none"
      />
      {[shaft.x, shaft.x + shaft.width].map((x, index) => (
        <VerticalLine
          key={index}
          x={x}
          y1={shaft.y}
          y2={shaft.y + shaft.height}
          stroke={colors.red}
          width={1}
        />
      ))}
      <rect
        x={hole.x}
        y={hole.y}
        width={hole.width}
        height={hole.height}
        rx={1}
        fill="none"
        stroke={colors.red}
        strokeWidth={1.25}
      />
      <text
        {...fitLabelPlaceOf(metrics, segment)}
        dominantBaseline="middle"
        fill={colors.fg}
        fontSize={7}
        fontWeight={600}
        {...textHalo}
      >
        {drawnSegmentText(segment, metrics.labelRoom)}
      </text>
    </g>
  );
}

function LinearBlock({
  segment,
  x1,
  x2,
  blockTop,
}: {
  segment: DiagramSegment;
  x1: number;
  x2: number;
  blockTop: number;
}) {
  const block = segmentBlock(x1, x2, blockTop, segment.signedValue);
  return (
    <rect
      x={block.x}
      y={block.y}
      width={block.width}
      height={block.height}
      rx={2}
      fill={block.positive ? colors.posFill : colors.negFill}
      stroke={block.positive ? colors.posStroke : colors.negStroke}
      strokeWidth={1}
    />
  );
}

/**
 * A block's label, drawn after the blocks and the guides so that none covers it; one wider
 * than its block, or on a line above the row, gets the halo, which keeps the neighbours' edges,
 * the guides and the leaders of other labels off it.
 */
function BlockLabel({ label, room }: { label: BlockLabelPlace; room: number }) {
  return (
    <text
      x={label.x}
      y={label.y}
      textAnchor="middle"
      dominantBaseline="middle"
      fill={colors.fg}
      fontSize={8}
      fontWeight={600}
      {...(label.halo ? textHalo : {})}
    >
      {drawnSegmentText(label.segment, room)}
    </text>
  );
}

function HatchPattern({ id, color }: { id: string; color: string }) {
  return (
    <pattern
      id={id}
      width={4}
      height={4}
      patternUnits="userSpaceOnUse"
      patternTransform="rotate(45)"
    >
      <line x1={0} y1={0} x2={0} y2={4} stroke={color} strokeWidth={0.7} />
    </pattern>
  );
}

interface DrawingProps {
  layout: DiagramLayout;
  metrics: DiagramMetrics;
  worstCase: number;
  rss: number;
  locale: string;
}

type BodyProps = Pick<DrawingProps, "layout" | "metrics" | "locale"> & {
  /** Only the rows that reach into this band (see `diagramBands`); every row when not given. */
  band?: Pick<DiagramBand, "fromRow" | "toRow">;
};

/** The worst-case and RSS line, the one part that changes with every tolerance edit. */
function ResultLine({ metrics, worstCase, rss, locale }: Omit<DrawingProps, "layout">) {
  return (
    <text
      x={metrics.width / 2}
      y={metrics.summaryY + 46}
      textAnchor="middle"
      fill={colors.muted}
      fontSize={8}
    >
      {resultLineText(locale, worstCase, rss)}
    </text>
  );
}

/**
 * Everything but the result line. Redrawn only when the picture changes: a new layout that
 * draws the same as the last one (after an edit of a tolerance, say) keeps the drawing.
 */
const DiagramBody = memo(
  function DiagramBody({ layout, metrics, locale, band }: BodyProps) {
    const { scale, rows, width, summaryY } = metrics;
    const drawnRows = band === undefined ? rows : rows.slice(band.fromRow, band.toRow + 1);
    const extentOf = segmentExtents(layout, metrics);
    const span = (segment: DiagramSegment) => {
      const extent = extentOf.get(segment) as SegmentExtent;
      return [scale(extent.visualStart), scale(extent.visualEnd)] as const;
    };
    const { left, right, lastRow, endTop, guideBottom, specY, limitLabelX } = diagramGuides(
      layout,
      metrics,
      locale,
    );
    const lower = layout.specLower;
    const upper = layout.specUpper;
    const text = (key: string) => translate(locale, key);

    return (
      <>
        <defs>
          <HatchPattern id="diagHatchPos" color={colors.red} />
          <HatchPattern id="diagHatchNeg" color={colors.blue} />
        </defs>
        {drawnRows.map((row) => {
          const { blockTop, dimLineY } = metrics.getRowLayout(row.rowIndex);
          const isLast = row === lastRow;
          // A fit's centre lines reach down to the next row, short of its lines of labels.
          const lineBottom = isLast ? dimLineY + 5 : metrics.getRowLayout(row.rowIndex + 1).top;
          return (
            <g key={row.rowIndex}>
              <line
                x1={left}
                y1={blockTop + 12}
                x2={right}
                y2={blockTop + 12}
                stroke={colors.border}
                strokeWidth={1}
              />
              {row.segments.map((segment, index) => {
                if (segment.itemType === "shaft-hole") {
                  return (
                    <FitSegment
                      key={index}
                      segment={segment}
                      extent={extentOf.get(segment) as SegmentExtent}
                      metrics={metrics}
                      blockTop={blockTop}
                      lineBottom={lineBottom}
                    />
                  );
                }
                const [x1, x2] = span(segment);
                return (
                  <LinearBlock key={index} segment={segment} x1={x1} x2={x2} blockTop={blockTop} />
                );
              })}
              {row.segments.map((segment, index) => {
                if (segment.itemType === "shaft-hole") return null;
                const [x1, x2] = span(segment);
                return (
                  <DimensionLine
                    key={index}
                    x1={x1}
                    x2={x2}
                    y={dimLineY}
                    mode="terminal"
                    positive={segment.signedValue >= 0}
                  />
                );
              })}
            </g>
          );
        })}
        {drawnRows.map((row) => {
          const last = row.segments[row.segments.length - 1];
          if (row === lastRow || last.itemType === "shaft-hole") return null;
          return (
            <VerticalLine
              key={row.rowIndex}
              x={scale(last.end)}
              y1={metrics.getRowLayout(row.rowIndex).dimLineY + 5}
              y2={metrics.getRowLayout(row.rowIndex + 1).blockTop}
              stroke={colors.muted}
              width={1}
              dash="3 3"
            />
          );
        })}
        <VerticalLine
          x={scale(metrics.originMm)}
          y1={12}
          y2={guideBottom}
          stroke={colors.muted}
          width={1}
          dash="3 3"
        />
        <VerticalLine
          x={scale(metrics.drawnEnd)}
          y1={endTop - 4}
          y2={guideBottom}
          stroke={colors.muted}
          width={1}
          dash="3 3"
        />
        {drawnRows.map((row) => {
          const labels = metrics.blockLabels[row.rowIndex];
          return [
            ...labels.map(({ leader }, index) =>
              leader === null ? null : (
                <line
                  key={`${row.rowIndex}-leader-${index}`}
                  {...leader}
                  stroke={leaderStroke.color}
                  strokeWidth={leaderStroke.width}
                />
              ),
            ),
            ...labels.map((label, index) => (
              <BlockLabel key={`${row.rowIndex}-${index}`} label={label} room={metrics.labelRoom} />
            )),
          ];
        })}
        <DimensionLine
          x1={scale(metrics.originMm)}
          x2={scale(metrics.drawnEnd)}
          y={summaryY}
          mode="both"
          label={`\u03a3 = ${formatAxisNumber(layout.nominalTotalSigned)}`}
          subLabel={text("chain.diagramAccumulatedSum")}
          width={width}
        />
        {(lower !== "NA" || upper !== "NA") && (
          <g>
            <line
              x1={lower === "NA" ? left : scale(lower)}
              y1={specY}
              x2={upper === "NA" ? right : scale(upper)}
              y2={specY}
              stroke={colors.red}
              strokeWidth={1.5}
              strokeDasharray={lower === "NA" || upper === "NA" ? "4 2" : undefined}
            />
            {(
              [
                [lower, "chain.diagramLowerLimit", limitLabelX[0]],
                [upper, "chain.diagramUpperLimit", limitLabelX[1]],
              ] as const
            ).map(([limit, key, labelX]) =>
              limit === "NA" ? null : (
                <g key={key}>
                  <VerticalLine
                    x={scale(limit)}
                    y1={specY - 4}
                    y2={specY + 4}
                    stroke={colors.red}
                    width={1.5}
                  />
                  <text
                    x={labelX}
                    y={specY + 12}
                    textAnchor="middle"
                    fill={colors.spec}
                    fontSize={8}
                  >
                    {limitText(locale, key, limit)}
                  </text>
                </g>
              ),
            )}
          </g>
        )}
      </>
    );
  },
  (before, after) =>
    before.locale === after.locale &&
    before.metrics.width === after.metrics.width &&
    before.band?.fromRow === after.band?.fromRow &&
    before.band?.toRow === after.band?.toRow &&
    sameDiagramLayout(before.layout, after.layout),
);

export interface ChainDiagramDrawingProps extends DrawingProps {
  /** Displayed size; the natural size (the metrics') when not given. */
  width?: number;
  height?: number;
  className?: string;
  /** Only the rows that reach into this band of the drawing (see `diagramBands`). */
  band?: Pick<DiagramBand, "fromRow" | "toRow">;
}

/** The root element around an already computed layout (the viewer keeps it memoised). */
export function ChainDiagramDrawing({
  width,
  height,
  className,
  band,
  ...props
}: ChainDiagramDrawingProps) {
  const { metrics, locale } = props;
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      viewBox={`0 0 ${metrics.width} ${metrics.height}`}
      width={width ?? metrics.width}
      height={height ?? metrics.height}
      role="img"
      aria-label={translate(locale, "chain.diagramAriaLabel")}
      fontFamily={diagramFontFamily}
      // Texts laid out at their size in drawing units and scaled with the drawing, so that they
      // are as wide as they were measured at any zoom: WebKit otherwise sets them at the scaled
      // size with the face's hinted advances, up to a tenth wider or narrower.
      textRendering="geometricPrecision"
      data-slot="chain-diagram"
      className={className}
    >
      <DiagramBody layout={props.layout} metrics={metrics} locale={locale} band={band} />
      <ResultLine metrics={metrics} worstCase={props.worstCase} rss={props.rss} locale={locale} />
    </svg>
  );
}
