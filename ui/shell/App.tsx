import { StrictMode, useEffect } from "react";
import { TooltipProvider } from "../kit";
import { useLocale } from "../workspace/storeHooks";
import { MainLayout } from "./MainLayout";
import { StartupUpdateCheck } from "./StartupUpdateCheck";
import { ThemeProvider } from "./ThemeProvider";
import { syncWindowTitle } from "./windowTitle";

export function App() {
  const locale = useLocale();
  // The window title follows the interface language (main.tsx sets it for the restored one
  // before the first render).
  useEffect(() => {
    void syncWindowTitle(locale);
  }, [locale]);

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
