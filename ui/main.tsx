import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./shell/index.css";
import { isRestored, onRestored, useAppStore } from "./core/store";
import { App } from "./shell/App";
import { ThemeProvider } from "./shell/ThemeProvider";
import { syncWindowTitle } from "./shell/windowTitle";
import { TooltipProvider } from "./workspace/kit";

// The window title for the restored language. The restore is synchronous, so this happens
// once, at once; the explicit call covers a restore that had finished without telling.
let titleSynced = false;
const syncTitle = () => {
  titleSynced = true;
  void syncWindowTitle(useAppStore.getState().locale);
};
onRestored(syncTitle);
if (!titleSynced && isRestored()) syncTitle();

// The end-to-end test driver, only in the test build of the page (Vite replaces the flag at
// build time, so a normal build holds no trace of it).
if (import.meta.env.VITE_KESTRANE_E2E_DRIVER === "1") void import("./e2eDriver");

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ThemeProvider defaultTheme="system" storageKey="theme" disableTransitionOnChange>
      <TooltipProvider delayDuration={0}>
        <App />
      </TooltipProvider>
    </ThemeProvider>
  </StrictMode>,
);
