import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./shell/index.css";
import { App } from "./shell/App";
import { ThemeProvider } from "./shell/ThemeProvider";
import { installWindowClose } from "./shell/windowClose";
import { TooltipProvider } from "./kit";

// The end-to-end test driver, only in the test build of the page (Vite replaces the flag at
// build time, so a normal build holds no trace of it).
if (import.meta.env.VITE_KESTRANE_E2E_DRIVER === "1") void import("./testing/e2eDriver");
// The in-window benchmark probe (bench/real_window.sh), the same way.
if (import.meta.env.VITE_KESTRANE_BENCH === "1") void import("./testing/benchProbe");

installWindowClose();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ThemeProvider defaultTheme="system" storageKey="theme" disableTransitionOnChange>
      <TooltipProvider delayDuration={0}>
        <App />
      </TooltipProvider>
    </ThemeProvider>
  </StrictMode>,
);
