import { createRoot } from "react-dom/client";
import "./shell/index.css";
import { installBrowserFiles } from "./core/browserFileSeam";
import { onStoredEntryRefused } from "./core/persistence";
import { saveProjectFile, saveProjectFileAs } from "./core/projectFlows";
import { appStore, onRestored } from "./core/store";
import { translate } from "./core/texts";
import { PageRoot } from "./shell/App";
import { browserFiles } from "./shell/browserFiles";
import { showAlert } from "./shell/menuCommands";
import { installWindowClose } from "./shell/windowClose";
import { syncWindowTitle } from "./shell/windowTitle";

// The end-to-end test driver, only in the test build of the page (Vite replaces the flag at
// build time, so a normal build holds no trace of it).
if (import.meta.env.VITE_KESTRANE_E2E_DRIVER === "1") void import("./testing/e2eDriver");
// The in-window benchmark probe (bench/real_window.sh), the same way.
if (import.meta.env.VITE_KESTRANE_BENCH === "1") void import("./testing/benchProbe");

// The window title in the restored language (the store restores synchronously, so this runs
// at once).
onRestored(() => void syncWindowTitle(appStore.getState().locale));

// A save writes through the file flows: the host's dialogs and files, or a download.
appStore.setProjectSaving({ save: saveProjectFile, saveAs: saveProjectFileAs });

// A stored entry the page's storage refuses (too large) is said, once, after the write's task.
onStoredEntryRefused(() =>
  setTimeout(() => showAlert(translate(appStore.getState().locale, "topMenu.storedEntryRefused"))),
);

installWindowClose();
// Without the desktop host, projects and reports are saved as downloads and opened by picking.
installBrowserFiles(browserFiles);

// The first render replaces the first frame that the page document may carry (built in).
createRoot(document.getElementById("root")!).render(<PageRoot />);
