/**
 * The results summary beside the chain table: the verdict, the summary values, the
 * distribution chart, the capability values and a recap of the chain's rows. Collapsed, it is
 * a narrow strip that only offers to open it again. Each section subscribes to the values it
 * shows, so that an edit redraws only the sections whose values changed.
 */
import { ChevronLeft, ChevronRight } from "lucide-react";
import { memo, useEffect, useRef, useState, type ReactNode } from "react";
import type { ChainRow } from "../core/records";
import { appActions, type AppStore } from "../core/store";
import {
  drawingSettleMs,
  useAppStore,
  useLocale,
  usePreviewOpen,
  useSettledSelection,
} from "./storeHooks";
import { translate } from "../core/texts";
import { Button, cn, ScrollArea, Separator } from "../kit";
import { DistributionChart } from "./DistributionChart";
import { capabilityHints, formatPlusMinus, formatScreen, outcomeLabel } from "../drawing/format";
import { isRecapRow, rowRecapDetail, rowRecapTitle } from "./resultsRecap";

/** One summary line: muted label (with an optional hint) on the left, the value on the right. */
export function SummaryValueRow({
  label,
  hint,
  value,
}: {
  label: string;
  hint?: string;
  value: string;
}) {
  return (
    <div data-slot="summary-value-row" className="flex items-baseline justify-between gap-2">
      <span className="text-muted-foreground">
        {label}
        {hint !== undefined && (
          <span className="ml-1 text-[10px] font-normal text-muted-foreground/80">{hint}</span>
        )}
      </span>
      <span className="font-mono font-medium whitespace-nowrap">{value}</span>
    </div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2">
      <h3 className="font-medium">{title}</h3>
      {children}
    </section>
  );
}

function OutcomeSection({ locale }: { locale: string }) {
  const label = outcomeLabel(useAppStore((state) => state.analysis.analysisOutcome));
  return (
    <Section title={translate(locale, "preview.analysisResult")}>
      {label === "NA" ? (
        <div data-slot="analysis-outcome" className="text-sm font-semibold text-muted-foreground">
          NA
        </div>
      ) : (
        <div>
          <span
            data-slot="analysis-outcome"
            data-outcome={label}
            className={cn(
              "inline-block rounded-[8px] px-3 py-1 text-base font-bold tracking-wide",
              label === "OK"
                ? "bg-green-500/15 text-green-600 dark:text-green-400"
                : "bg-red-500/15 text-red-600 dark:text-red-400",
            )}
          >
            {label}
          </span>
        </div>
      )}
    </Section>
  );
}

function SummarySection({ locale }: { locale: string }) {
  const nominal = useAppStore((state) => state.analysis.nominalGap);
  const worstCase = useAppStore((state) => state.analysis.worstCaseTolerance);
  const rss = useAppStore((state) => state.analysis.rssTolerance);
  const gasket = useAppStore((state) => state.specification.objectiveType === "gasket-compression");
  const min = useAppStore((state) => state.analysis.gasketCompressionMinPct);
  const mid = useAppStore((state) => state.analysis.gasketCompressionMidPct);
  const max = useAppStore((state) => state.analysis.gasketCompressionMaxPct);
  const text = (key: string) => translate(locale, key);
  return (
    <Section title={text("preview.summary")}>
      <SummaryValueRow label={text("preview.nominalResult")} value={formatScreen(nominal)} />
      <SummaryValueRow label={text("preview.worstCase")} value={formatPlusMinus(worstCase)} />
      <SummaryValueRow label={text("preview.rss")} value={formatPlusMinus(rss)} />
      {gasket && (
        <>
          <SummaryValueRow label={text("preview.gasketMin")} value={formatScreen(min, 2)} />
          <SummaryValueRow label={text("preview.gasketMid")} value={formatScreen(mid, 2)} />
          <SummaryValueRow label={text("preview.gasketMax")} value={formatScreen(max, 2)} />
        </>
      )}
    </Section>
  );
}

/** What the chart draws: the analysis and the limits it is drawn against. */
const chartInputs = (state: AppStore) => ({
  analysis: state.analysis,
  lowerLimit: state.specification.lowerLimit,
  upperLimit: state.specification.upperLimit,
});
type ChartInputs = ReturnType<typeof chartInputs>;
const sameChartInputs = (before: ChartInputs, after: ChartInputs) =>
  before.analysis === after.analysis &&
  before.lowerLimit === after.lowerLimit &&
  before.upperLimit === after.upperLimit;

function ChartSection({ locale }: { locale: string }) {
  // Drawn once typing pauses: the keystroke's frame shows the field and the figures only. Its
  // room is kept until the chart is drawn (after the first frame, and after another chain's
  // rows are shown).
  const drawn = useSettledSelection(chartInputs, drawingSettleMs, sameChartInputs);
  return (
    <Section title={translate(locale, "preview.rangeVsTarget")}>
      {drawn !== undefined ? (
        <DistributionChart
          analysis={drawn.analysis}
          lowerLimit={drawn.lowerLimit}
          upperLimit={drawn.upperLimit}
        />
      ) : (
        <div className="aspect-[320/168] w-full" />
      )}
    </Section>
  );
}

function CapabilitySection({ locale }: { locale: string }) {
  const cp = useAppStore((state) => state.analysis.cp);
  const cpk = useAppStore((state) => state.analysis.cpk);
  const target = useAppStore((state) => state.analysis.targetCpk);
  return (
    <Section title={translate(locale, "preview.capability")}>
      <SummaryValueRow label="Cp" hint={capabilityHints.cp} value={formatScreen(cp, 2)} />
      <SummaryValueRow label="Cpk" hint={capabilityHints.cpk} value={formatScreen(cpk, 2)} />
      <SummaryValueRow
        label={translate(locale, "preview.targetCpk")}
        value={formatScreen(target, 2)}
      />
    </Section>
  );
}

/** One recap item; redrawn only when its row, its metrics or the language change. */
const RecapItem = memo(function RecapItem({
  row,
  variance,
  stdDeviation,
  locale,
}: {
  row: ChainRow;
  variance: number | undefined;
  stdDeviation: number | undefined;
  locale: string;
}) {
  return (
    <li
      data-slot="recap-item"
      // An item out of view is neither laid out nor painted: a long chain's list costs no more
      // than what shows of it.
      className="rounded-[4px] border border-border/60 bg-background/50 px-2 py-1.5 [overflow-wrap:anywhere] [contain-intrinsic-size:auto_52px] [content-visibility:auto]"
    >
      <div className="font-medium">{rowRecapTitle(row, locale)}</div>
      <div className="text-[11px] text-muted-foreground">{rowRecapDetail(row, locale)}</div>
      {variance !== undefined && (
        <div className="text-[11px] text-muted-foreground">
          {`σ=${formatScreen(stdDeviation)} · ${translate(locale, "preview.variance")}=${formatScreen(variance, 6)}`}
        </div>
      )}
    </li>
  );
});

/** The recap item of a row, with its metrics. */
function recapItem(row: ChainRow, metrics: RecapInputs["metrics"] | undefined, locale: string) {
  const metric = metrics?.get(row.id);
  return (
    <RecapItem
      key={row.id}
      row={row}
      variance={metric?.variance}
      stdDeviation={metric?.stdDeviation}
      locale={locale}
    />
  );
}

/** How long typing pauses (ms) before the recap shows the edit. */
const recapSettleMs = 250;

/** What the recap lists: the rows and their metrics. */
const recapInputs = (state: AppStore) => ({
  rows: state.chainRows,
  metrics: state.analysis.rowMetrics,
});
type RecapInputs = ReturnType<typeof recapInputs>;
const sameRecapInputs = (before: RecapInputs, after: RecapInputs) =>
  before.rows === after.rows && before.metrics === after.metrics;

/** Recap items per block of a long recap; a block out of view is drawn as empty space. */
const recapBlockSize = 50;
/** From this many items on, the recap is drawn in blocks. */
const recapBlockedCount = 150;
/** Height (px) an item of a block never drawn is taken to have. */
const estimatedRecapItemPx = 58;
/** Blocks drawn beyond each edge of the visible part (px). */
const recapOverscanPx = 800;

/**
 * One block of a long recap: its rows' items while it is in or near view, otherwise empty space
 * of the height it last had (estimated before it was first drawn). A chain of thousands of rows
 * drew every item at start, most of the start's time; and a block makes its items only while
 * they are drawn, so that the recap drawn again after an edit makes the items in view, not one
 * for every row.
 */
function RecapBlock({
  rows,
  metrics,
  locale,
  heights,
  index,
}: {
  rows: readonly ChainRow[];
  metrics: RecapInputs["metrics"] | undefined;
  locale: string;
  heights: Map<number, number>;
  index: number;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const [near, setNear] = useState(index === 0);
  useEffect(() => {
    const element = ref.current;
    if (element === null || typeof IntersectionObserver === "undefined") {
      setNear(true);
      return;
    }
    const root = element.closest<HTMLElement>("[data-slot=scroll-area-viewport]");
    const observer = new IntersectionObserver(
      (entries) => {
        const entry = entries[entries.length - 1];
        // The height the block has as it leaves the view, from the observer's own measure:
        // reading it from the element would lay the page out again, at start before the first
        // frame.
        const height = entry.boundingClientRect?.height ?? 0;
        if (!entry.isIntersecting && height > 0) heights.set(index, height);
        setNear(entry.isIntersecting);
      },
      { root, rootMargin: `${recapOverscanPx}px 0px` },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [heights, index]);
  const height = heights.get(index) ?? rows.length * estimatedRecapItemPx;
  return (
    <div
      ref={ref}
      data-slot="recap-block"
      className="flex flex-col gap-1.5"
      style={near ? undefined : { height }}
    >
      {near ? rows.map((row) => recapItem(row, metrics, locale)) : null}
    </div>
  );
}

function RecapSection({ locale }: { locale: string }) {
  // Redrawn once typing pauses. Repainted in the keystroke's frame, the item far below the
  // field makes WebKit repaint the whole area between the two (the chart and the diagram among
  // it), several times the cost of the field alone; even in a frame of its own its repaint keeps
  // WebKit busy long enough that keys queue up behind it and a click overtakes them.
  // Nor is it drawn again on the keystroke (a long chain's list is thousands of items to compare).
  const settled = useSettledSelection(recapInputs, recapSettleMs, sameRecapInputs);
  const [heights] = useState(() => new Map<number, number>());
  const rows = (settled?.rows ?? []).filter(isRecapRow);
  const metrics = settled?.metrics;
  let list: ReactNode;
  if (rows.length >= recapBlockedCount) {
    const blocks: ReactNode[] = [];
    for (let start = 0; start < rows.length; start += recapBlockSize) {
      const index = start / recapBlockSize;
      blocks.push(
        <RecapBlock
          key={index}
          index={index}
          heights={heights}
          rows={rows.slice(start, start + recapBlockSize)}
          metrics={metrics}
          locale={locale}
        />,
      );
    }
    list = blocks;
  } else {
    list = rows.map((row) => recapItem(row, metrics, locale));
  }
  return (
    <Section title={translate(locale, "preview.chainSummary")}>
      <ul className="flex flex-col gap-1.5">{list}</ul>
    </Section>
  );
}

function CollapsedStrip({ locale }: { locale: string }) {
  return (
    <div
      data-slot="results-summary-panel"
      data-state="collapsed"
      className="flex h-full w-8 flex-col items-center border-l bg-muted/20 pt-2"
    >
      <Button
        type="button"
        variant="ghost"
        size="icon-xs"
        aria-label={translate(locale, "preview.expand")}
        onClick={appActions.togglePreview}
      >
        <ChevronLeft className="size-4" />
      </Button>
      <div className="mt-4 text-[10px] tracking-widest text-muted-foreground [writing-mode:vertical-rl]">
        {translate(locale, "preview.title")}
      </div>
    </div>
  );
}

export function ResultsSummaryPanel() {
  const open = usePreviewOpen();
  const locale = useLocale();
  if (!open) return <CollapsedStrip locale={locale} />;
  // Contained: the panel's size is its panel's, not its content's. Uncontained, a figure whose
  // text grew or shrank on a keystroke changed the panel's least width, the whole row of panels
  // was laid out again and WebKit repainted most of the window for it.
  return (
    <div
      data-slot="results-summary-panel"
      data-state="open"
      className="flex h-full flex-col border-l bg-muted/10 [contain:strict]"
    >
      <div className="flex shrink-0 items-center justify-between border-b px-3 py-2">
        <h2 className="text-[11px] font-semibold tracking-wide text-muted-foreground uppercase">
          {translate(locale, "preview.title")}
        </h2>
        <Button
          type="button"
          variant="ghost"
          size="icon-xs"
          aria-label={translate(locale, "preview.collapse")}
          onClick={appActions.togglePreview}
        >
          <ChevronRight className="size-4" />
        </Button>
      </div>
      <ScrollArea className="min-h-0 flex-1">
        <div className="flex flex-col gap-4 p-3 text-xs">
          <OutcomeSection locale={locale} />
          <Separator />
          <SummarySection locale={locale} />
          <Separator />
          <ChartSection locale={locale} />
          <Separator />
          <CapabilitySection locale={locale} />
          <Separator />
          <RecapSection locale={locale} />
        </div>
      </ScrollArea>
    </div>
  );
}
