import { StrictMode } from "react";
import { TooltipProvider } from "../kit";
import { MainLayout } from "./MainLayout";
import { StartupUpdateCheck } from "./StartupUpdateCheck";
import { ThemeProvider } from "./ThemeProvider";

export function App() {
  return (
    <StartupUpdateCheck>
      <MainLayout />
    </StartupUpdateCheck>
  );
}

/** Everything the page renders into `root`: the theme, the tooltip provider and `App`. */
export function PageRoot() {
  return (
    <StrictMode>
      <ThemeProvider defaultTheme="system" storageKey="theme" disableTransitionOnChange>
        <TooltipProvider delayDuration={0}>
          <App />
        </TooltipProvider>
      </ThemeProvider>
    </StrictMode>
  );
}
