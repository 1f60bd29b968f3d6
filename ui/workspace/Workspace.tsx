import { useState } from "react";
import type { ReactNode } from "react";
import { PlusIcon } from "lucide-react";
import { Group, Panel, useGroupRef, usePanelRef } from "react-resizable-panels";
import { maxChainRows } from "../core/projectFlows";
import { appActions, appStore, type AppStore } from "../core/store";
import {
  drawingSettleMs,
  useAppStore,
  useBottomPanelOpen,
  useLayoutResetNonce,
  useLocale,
  useSettledSelection,
  useSpecification,
} from "./storeHooks";
import { translate } from "../core/texts";
import {
  Button,
  Label,
  PanelSeparator,
  ScrollArea,
  Tooltip,
  TooltipContent,
  TooltipTrigger,
  tabBetweenFields,
  usePanelSync,
} from "../kit";
import { drawnAsPicture, pictureSettleMs } from "../drawing/longChainPicture";
import { ChainDiagramViewer } from "./ChainDiagramViewer";
import { ChainInfoDialog } from "./ChainInfoDialog";
import { ChainTable } from "./ChainTable";
import { NumericField } from "./NumericField";
import { SpecificationForm, specFieldClasses } from "./SpecificationForm";

/** The default split of the workspace: chain table over diagram, in percent. */
export const workspacePanelSizes = Object.freeze({ "chain-input": 45, diagram: 55 });

/** At or below this height (px) the diagram panel counts as collapsed. */
const diagramCollapsedHeight = 4;

const setTargetCpk = (value: number | null) => appActions.setSpecification({ targetCpk: value });

/** The target Cpk: a third (from 640 px) or half of its column. */
function TargetCpkField() {
  const locale = useLocale();
  const targetCpk = useAppStore((state) => state.specification.targetCpk);
  return (
    <div className="grid grid-cols-2 gap-3 sm:grid-cols-3">
      <div className="flex min-w-0 flex-col gap-1.5">
        <Label htmlFor="workspace-target-cpk">{translate(locale, "workspace.targetCpk")}</Label>
        <NumericField
          id="workspace-target-cpk"
          allowNegative={false}
          value={targetCpk}
          onChange={setTargetCpk}
          placeholder="1.5"
          className={specFieldClasses}
        />
      </div>
    </div>
  );
}

/**
 * The working copy's specification form. It alone observes the specification: a key in one of
 * its fields draws neither the title line nor the chain information again, nor the cell beside
 * the fields (made by the header).
 */
function WorkspaceSpecification({ beside }: { beside: ReactNode }) {
  const specification = useSpecification();
  return (
    <SpecificationForm
      spec={specification}
      setSpecification={appActions.setSpecification}
      beside={beside}
    />
  );
}

function WorkspaceHeader({ titleActions }: WorkspaceProps) {
  const locale = useLocale();
  return (
    <div className="border-b px-4 py-3">
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-sm font-semibold">{translate(locale, "workspace.chainInput")}</h2>
        <div className="flex items-center gap-2">
          {titleActions}
          <ChainInfoDialog />
        </div>
      </div>
      <div className="mt-3">
        <WorkspaceSpecification beside={<TargetCpkField />} />
      </div>
    </div>
  );
}

/** What the diagram draws: the rows, the specification and the analysis. */
const diagramInputs = (state: AppStore) => ({
  chainRows: state.chainRows,
  specification: state.specification,
  analysis: state.analysis,
});
type DiagramInputs = ReturnType<typeof diagramInputs>;
const sameDiagramInputs = (before: DiagramInputs, after: DiagramInputs) =>
  before.chainRows === after.chainRows &&
  before.specification === after.specification &&
  before.analysis === after.analysis;

/**
 * The diagram of the working copy, drawn once typing pauses: the keystroke's frame shows the
 * field and the figures, and the drawing (thousands of shapes for a long chain) follows without
 * taking the time of the keystrokes that come meanwhile; a long chain's picture after a longer
 * pause (`pictureSettleMs`). Another chain's rows come without a diagram until its own is drawn,
 * right after them.
 */
function WorkspaceDiagram() {
  const picture = useAppStore((state) => drawnAsPicture(state.chainRows.length));
  const drawn = useSettledSelection(
    diagramInputs,
    picture ? pictureSettleMs : drawingSettleMs,
    sameDiagramInputs,
  );
  if (drawn === undefined) return null;
  const { chainRows, specification, analysis } = drawn;
  return (
    <ChainDiagramViewer
      chainRows={chainRows}
      specification={specification}
      analysis={analysis}
      className="min-h-0 flex-1"
    />
  );
}

/**
 * The add-row button; disabled while the chain holds `maxChainRows` rows or more (a project
 * made by an older build can hold more), its tooltip saying why. A disabled button takes no
 * pointer, so the tooltip hangs on a focusable frame around it.
 */
function AddRowBar() {
  const locale = useLocale();
  const rows = useAppStore((state) => state.chainRows.length);
  const full = rows >= maxChainRows;
  const button = (
    <Button type="button" size="sm" disabled={full} onClick={appActions.addChainRow}>
      <PlusIcon className="size-3.5" aria-hidden="true" />
      {translate(locale, "workspace.addRow")}
    </Button>
  );
  return (
    <div className="flex justify-end border-b px-4 py-2">
      {full ? (
        <Tooltip>
          <TooltipTrigger asChild>
            <span data-slot="add-row-limit" tabIndex={0} className="inline-flex outline-none">
              {button}
            </span>
          </TooltipTrigger>
          <TooltipContent>
            {translate(locale, "workspace.addRowLimit", { rows, limit: maxChainRows })}
          </TooltipContent>
        </Tooltip>
      ) : (
        button
      )}
    </div>
  );
}

/**
 * The chain table over the diagram. The diagram panel and the store's `bottomPanelOpen` follow
 * each other: the store's flag (and a layout reset) move the panel, and dragging the panel shut
 * or open again sets the flag.
 */
function WorkspaceSplit() {
  const bottomPanelOpen = useBottomPanelOpen();
  const layoutResetNonce = useLayoutResetNonce();
  const groupRef = useGroupRef();
  const diagramRef = usePanelRef();
  const [initialSizes] = useState(() =>
    bottomPanelOpen
      ? {
          table: `${workspacePanelSizes["chain-input"]}%`,
          diagram: `${workspacePanelSizes.diagram}%`,
        }
      : { table: "100%", diagram: "0px" },
  );

  const [onDiagramResize] = usePanelSync({
    groupRef,
    defaultLayout: workspacePanelSizes,
    resetNonce: layoutResetNonce,
    panels: [
      {
        panelRef: diagramRef,
        shown: bottomPanelOpen,
        isShown: () => appStore.getState().bottomPanelOpen,
        hiddenSize: diagramCollapsedHeight,
        setShown: appActions.setBottomPanelOpen,
      },
    ],
  });

  return (
    <Group
      id="workspace-split"
      orientation="vertical"
      groupRef={groupRef}
      className="min-h-0 flex-1"
    >
      <Panel id="chain-input" defaultSize={initialSizes.table} minSize={120}>
        <ScrollArea className="h-full">
          <div className="px-4 py-2">
            <ChainTable />
          </div>
        </ScrollArea>
      </Panel>
      <PanelSeparator id="workspace-separator" orientation="vertical" />
      <Panel
        id="diagram"
        panelRef={diagramRef}
        defaultSize={initialSizes.diagram}
        minSize={180}
        collapsible
        collapsedSize={0}
        onResize={onDiagramResize}
      >
        <div className="flex h-full min-h-0 flex-col border-t bg-muted/20 px-4 py-3">
          <WorkspaceDiagram />
        </div>
      </Panel>
    </Group>
  );
}

export interface WorkspaceProps {
  /** What the title line shows before the chain information button (the shell's export). */
  titleActions?: ReactNode;
}

/** The centre of the explorer view: everything the user edits about the active chain. */
export function Workspace({ titleActions }: WorkspaceProps) {
  return (
    <div
      data-slot="workspace"
      className="flex h-full min-h-0 flex-col"
      onKeyDown={(event) => tabBetweenFields(event.nativeEvent, event.currentTarget)}
    >
      <WorkspaceHeader titleActions={titleActions} />
      <AddRowBar />
      <WorkspaceSplit />
    </div>
  );
}
