import { useCallback, useRef, useState, type ReactNode } from "react";
import { appActions, appStore } from "../core/store";
import { useLocale, useProjectSettingsOpen } from "../workspace/storeHooks";
import { translate, type Locale } from "../core/texts";
import {
  Menubar,
  MenubarContent,
  MenubarItem,
  MenubarMenu,
  MenubarSeparator,
  MenubarShortcut,
  MenubarSub,
  MenubarSubContent,
  MenubarSubTrigger,
  MenubarTrigger,
} from "../kit";
import { prepareReports } from "../reports/reportWarmUp";
import { AboutDialog } from "./AboutDialog";
import { useFileShortcuts } from "./fileShortcuts";
import { LayoutControls } from "./LayoutControls";
import {
  checkForUpdatesCommand,
  mayReplaceProject,
  openProjectCommand,
  saveProjectCommand,
} from "./menuCommands";
import { ProjectSummaryDialog } from "../workspace/ProjectSummaryDialog";
import { NewProjectDialog } from "./NewProjectDialog";
import { exportProjectReport } from "./projectReportCommand";
import { ProjectSettingsDialog } from "./ProjectSettingsDialog";
import { UnsavedChangesDialog, useUnsavedChangesQuestion } from "./UnsavedChangesDialog";
import type { UpdateCheckResult } from "./updateCheck";
import { UpdateDialog } from "./UpdateDialog";

/** The shortcut labels: fixed texts, the same in both languages. */
const openShortcut = "Ctrl+O";
const saveShortcut = "Ctrl+S";

const fileMenu = "file";

const save = () => void saveProjectCommand("save");
const saveAs = () => void saveProjectCommand("save-as");

/**
 * Mounts a dialog when it is first opened and keeps it from then on (so that it can close with
 * its animation): the start draws none of them.
 */
function MountWhenOpened({ open, children }: { open: boolean; children: ReactNode }) {
  const [opened, setOpened] = useState(open);
  if (open && !opened) setOpened(true);
  return opened || open ? children : null;
}

/**
 * The top bar: the File, View and Help menus at its left end and the layout controls at its
 * right end; it holds the file shortcuts and mounts the dialogs its menus open.
 */
export function TopMenuBar() {
  const locale = useLocale();
  const projectSettingsOpen = useProjectSettingsOpen();
  const [newProjectOpen, setNewProjectOpen] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  const [updateOpen, setUpdateOpen] = useState(false);
  const [updateResult, setUpdateResult] = useState<UpdateCheckResult | null>(null);
  const [summaryOpen, setSummaryOpen] = useState(false);
  // One project report at a time: the ref guards at once, the state redraws the entry.
  const reportRunning = useRef(false);
  const [reportBusy, setReportBusy] = useState(false);
  const t = (key: string) => translate(locale, key);
  // New Project and Open first ask about unsaved changes.
  const question = useUnsavedChangesQuestion();
  const { ask } = question;
  const open = useCallback(async () => {
    if (await mayReplaceProject(ask)) await openProjectCommand();
  }, [ask]);
  const newProject = useCallback(async () => {
    if (await mayReplaceProject(ask)) setNewProjectOpen(true);
  }, [ask]);

  useFileShortcuts(save, open);

  const checkForUpdates = useCallback(async () => {
    const result = await checkForUpdatesCommand();
    if (result !== undefined) {
      setUpdateResult(result);
      setUpdateOpen(true);
    }
  }, []);

  const printProjectReport = useCallback(async () => {
    if (reportRunning.current) return;
    reportRunning.current = true;
    setReportBusy(true);
    try {
      await exportProjectReport(appStore.getState());
    } finally {
      reportRunning.current = false;
      setReportBusy(false);
    }
  }, []);

  const languageItem = (code: Locale, key: string) => (
    <MenubarItem onSelect={() => appActions.setLocale(code)}>{t(key)}</MenubarItem>
  );

  return (
    <div
      data-slot="top-menu-bar"
      className="flex h-9 shrink-0 items-center justify-between border-b bg-muted/40 px-2"
    >
      <Menubar
        className="h-8 border-0 bg-transparent p-0 shadow-none"
        // The File menu holds the project report: opening it prepares the first report.
        onValueChange={(menu) => menu === fileMenu && prepareReports()}
      >
        <MenubarMenu value={fileMenu}>
          <MenubarTrigger>{t("menu.file")}</MenubarTrigger>
          <MenubarContent>
            <MenubarItem onSelect={newProject}>{t("menu.newProject")}</MenubarItem>
            <MenubarItem onSelect={() => appActions.addToleranceChain()}>
              {t("menu.newChain")}
            </MenubarItem>
            <MenubarSeparator />
            <MenubarItem onSelect={open}>
              {t("menu.open")}
              <MenubarShortcut>{openShortcut}</MenubarShortcut>
            </MenubarItem>
            <MenubarSeparator />
            <MenubarItem onSelect={save}>
              {t("menu.save")}
              <MenubarShortcut>{saveShortcut}</MenubarShortcut>
            </MenubarItem>
            <MenubarItem onSelect={saveAs}>{t("menu.saveAs")}</MenubarItem>
            <MenubarSeparator />
            <MenubarItem onSelect={() => appActions.setProjectSettingsOpen(true)}>
              {t("menu.projectSettings")}
            </MenubarItem>
            <MenubarItem onSelect={() => setSummaryOpen(true)}>
              {t("menu.projectSummary")}
            </MenubarItem>
            <MenubarItem disabled={reportBusy} onSelect={() => void printProjectReport()}>
              {t(reportBusy ? "menu.printProjectBusy" : "menu.printProject")}
            </MenubarItem>
          </MenubarContent>
        </MenubarMenu>
        <MenubarMenu>
          <MenubarTrigger>{t("menu.view")}</MenubarTrigger>
          <MenubarContent>
            <MenubarItem onSelect={() => appActions.toggleSidebar()}>
              {t("menu.toggleSidebar")}
            </MenubarItem>
            <MenubarItem onSelect={() => appActions.toggleBottomPanel()}>
              {t("menu.toggleBottomPanel")}
            </MenubarItem>
            <MenubarItem onSelect={() => appActions.togglePreview()}>
              {t("menu.togglePreview")}
            </MenubarItem>
            <MenubarSeparator />
            <MenubarItem onSelect={() => appActions.resetLayout()}>
              {t("menu.resetLayout")}
            </MenubarItem>
            <MenubarSeparator />
            <MenubarSub>
              <MenubarSubTrigger>{t("menu.language")}</MenubarSubTrigger>
              <MenubarSubContent>
                {languageItem("en-US", "locale.enUS")}
                {languageItem("zh-CN", "locale.zhCN")}
              </MenubarSubContent>
            </MenubarSub>
          </MenubarContent>
        </MenubarMenu>
        <MenubarMenu>
          <MenubarTrigger>{t("menu.help")}</MenubarTrigger>
          <MenubarContent>
            <MenubarItem onSelect={() => appActions.setActiveHelpTopic("user-guide")}>
              {t("menu.userGuide")}
            </MenubarItem>
            <MenubarSeparator />
            <MenubarItem onSelect={() => void checkForUpdates()}>
              {t("menu.checkForUpdates")}
            </MenubarItem>
            <MenubarSeparator />
            <MenubarItem onSelect={() => setAboutOpen(true)}>{t("menu.about")}</MenubarItem>
          </MenubarContent>
        </MenubarMenu>
      </Menubar>
      <LayoutControls />
      <MountWhenOpened open={question.open}>
        <UnsavedChangesDialog open={question.open} onAnswer={question.answer} />
      </MountWhenOpened>
      <MountWhenOpened open={newProjectOpen}>
        <NewProjectDialog open={newProjectOpen} onOpenChange={setNewProjectOpen} />
      </MountWhenOpened>
      <MountWhenOpened open={aboutOpen}>
        <AboutDialog open={aboutOpen} onOpenChange={setAboutOpen} />
      </MountWhenOpened>
      <MountWhenOpened open={updateOpen}>
        <UpdateDialog open={updateOpen} onOpenChange={setUpdateOpen} result={updateResult} />
      </MountWhenOpened>
      <MountWhenOpened open={projectSettingsOpen}>
        <ProjectSettingsDialog
          open={projectSettingsOpen}
          onOpenChange={appActions.setProjectSettingsOpen}
        />
      </MountWhenOpened>
      <MountWhenOpened open={summaryOpen}>
        <ProjectSummaryDialog open={summaryOpen} onOpenChange={setSummaryOpen} />
      </MountWhenOpened>
    </div>
  );
}
