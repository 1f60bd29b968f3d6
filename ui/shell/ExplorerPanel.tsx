import { memo } from "react";
import { FilesIcon, PlusIcon, SettingsIcon, Trash2Icon } from "lucide-react";
import { chainLabel, shownProjectName, type Chain } from "../core/records";
import { appActions, appStore } from "../core/store";
import { useActiveChainId, useChains, useLocale, useProjectName } from "../workspace/storeHooks";
import { translate } from "../core/texts";
import { Button, cn } from "../kit";

/** Transparent until the pointer is over the line; shown while it has the keyboard focus. */
const revealOnHover = "opacity-0 group-hover:opacity-100 focus-visible:opacity-100";

const ChainEntry = memo(function ChainEntry({
  chain,
  active,
  deletable,
  locale,
}: {
  chain: Chain;
  active: boolean;
  deletable: boolean;
  locale: string;
}) {
  const label = chainLabel(chain, locale);
  const infoLabel = translate(locale, "explorer.chainInfo");
  return (
    <li className="group flex items-center gap-0.5" data-slot="explorer-chain">
      <button
        type="button"
        title={label}
        aria-current={active ? "true" : undefined}
        onClick={() => appActions.selectChain(chain.id)}
        className={cn(
          "min-w-0 flex-1 truncate px-2 py-1.5 text-left text-xs outline-none hover:bg-muted/60",
          "focus-visible:ring-1 focus-visible:ring-ring/50",
          active && "bg-muted font-medium text-foreground",
        )}
      >
        {label}
      </button>
      <Button
        type="button"
        variant="ghost"
        size="icon-xs"
        aria-label={infoLabel}
        title={infoLabel}
        className={revealOnHover}
        onClick={(event) => {
          event.stopPropagation();
          if (chain.id !== appStore.getState().activeChainId) appActions.selectChain(chain.id);
          appActions.setHeaderDialogOpen(true);
        }}
      >
        <SettingsIcon />
      </Button>
      {deletable && (
        <Button
          type="button"
          variant="ghost"
          size="icon-xs"
          aria-label={translate(locale, "explorer.deleteChain")}
          className={revealOnHover}
          onClick={(event) => {
            event.stopPropagation();
            appActions.removeToleranceChain(chain.id);
          }}
        >
          <Trash2Icon className="size-3" />
        </Button>
      )}
    </li>
  );
});

/** The project line, the chain list and the add-chain button of the explorer panel. */
export function ExplorerPanel() {
  const locale = useLocale();
  const projectName = useProjectName();
  const chains = useChains();
  const activeChainId = useActiveChainId();
  const settingsLabel = translate(locale, "explorer.projectSettings");
  const shownName = shownProjectName(projectName, locale);

  return (
    <div data-slot="explorer-panel" className="flex h-full flex-col overflow-y-auto px-3 pt-2 pb-4">
      <div
        className="group flex items-center gap-1.5 text-xs font-medium"
        data-slot="explorer-project"
      >
        <FilesIcon className="size-3.5 shrink-0 text-primary" aria-hidden="true" />
        <span className="min-w-0 truncate" title={shownName}>
          {shownName}
        </span>
        <span className="shrink-0 text-[10px] text-muted-foreground">{chains.length}</span>
        <Button
          type="button"
          variant="ghost"
          size="icon-xs"
          aria-label={settingsLabel}
          title={settingsLabel}
          className={cn("ml-auto", revealOnHover)}
          onClick={() => appActions.setProjectSettingsOpen(true)}
        >
          <SettingsIcon />
        </Button>
      </div>
      <ul className="mt-1 flex flex-col gap-0.5" data-slot="explorer-chains">
        {chains.map((chain) => (
          <ChainEntry
            key={chain.id}
            chain={chain}
            active={chain.id === activeChainId}
            deletable={chains.length > 1}
            locale={locale}
          />
        ))}
      </ul>
      <Button
        type="button"
        variant="outline"
        size="sm"
        className="mt-2 w-full"
        onClick={() => appActions.addToleranceChain()}
      >
        <PlusIcon className="size-3.5" aria-hidden="true" />
        {translate(locale, "explorer.addChain")}
      </Button>
    </div>
  );
}
