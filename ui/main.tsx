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

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ThemeProvider defaultTheme="system" storageKey="theme" disableTransitionOnChange>
      <TooltipProvider delayDuration={0}>
        <App />
      </TooltipProvider>
    </ThemeProvider>
  </StrictMode>,
);
