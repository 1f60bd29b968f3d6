import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";

export type Theme = "dark" | "light" | "system";
export type ResolvedTheme = "dark" | "light";

const darkSchemeQuery = "(prefers-color-scheme: dark)";
const noTransitionsRule =
  "*,*::before,*::after{-webkit-transition:none!important;transition:none!important}";

export function isTheme(value: unknown): value is Theme {
  return value === "dark" || value === "light" || value === "system";
}

/** The stored theme, or `fallback` when nothing valid is stored or storage is unreachable. */
export function readStoredTheme(storageKey: string, fallback: Theme): Theme {
  try {
    const stored = window.localStorage.getItem(storageKey);
    return isTheme(stored) ? stored : fallback;
  } catch {
    return fallback;
  }
}

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(darkSchemeQuery).matches;
}

function subscribeToSystemScheme(onChange: () => void): () => void {
  if (typeof window.matchMedia !== "function") return () => {};
  const query = window.matchMedia(darkSchemeQuery);
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

export function resolveTheme(theme: Theme): ResolvedTheme {
  if (theme !== "system") return theme;
  return systemPrefersDark() ? "dark" : "light";
}

/** The theme that the key d switches to from `theme`. */
export function toggledTheme(theme: Theme): ResolvedTheme {
  return resolveTheme(theme) === "dark" ? "light" : "dark";
}

/** Whether a key press comes from a place where the user types text. */
export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  return target.closest("input, textarea, select, [contenteditable='true']") !== null;
}

/**
 * Puts the resolved theme's class on the root element. With `disableTransitions`, every CSS
 * transition is switched off until two frames after the change, so colours switch at once.
 */
export function applyTheme(resolved: ResolvedTheme, disableTransitions: boolean): void {
  const root = document.documentElement;
  // The page document's start script has already set the class before the first frame: then
  // there is nothing to switch, and no style recalculation to force.
  const other: ResolvedTheme = resolved === "dark" ? "light" : "dark";
  if (root.classList.contains(resolved) && !root.classList.contains(other)) return;
  let style: HTMLStyleElement | null = null;
  if (disableTransitions) {
    style = document.createElement("style");
    style.appendChild(document.createTextNode(noTransitionsRule));
    document.head.appendChild(style);
  }
  root.classList.remove("light", "dark");
  root.classList.add(resolved);
  if (style) {
    const suppressor = style;
    // Reading a computed value makes the browser apply the new class before the rule goes.
    void window.getComputedStyle(document.body).opacity;
    requestAnimationFrame(() => requestAnimationFrame(() => suppressor.remove()));
  }
}

export function ThemeProvider({
  children,
  defaultTheme = "system",
  storageKey = "theme",
  disableTransitionOnChange = true,
}: {
  children?: ReactNode;
  defaultTheme?: Theme;
  storageKey?: string;
  disableTransitionOnChange?: boolean;
}) {
  const [theme, setTheme] = useState<Theme>(() => readStoredTheme(storageKey, defaultTheme));
  const systemDark = useSyncExternalStore(subscribeToSystemScheme, systemPrefersDark, () => false);
  const resolvedTheme: ResolvedTheme = theme === "system" ? (systemDark ? "dark" : "light") : theme;
  const themeRef = useRef(theme);

  // Apply before the frame is drawn, at start and whenever the resolved theme changes (for
  // `system` also when the operating system switches its scheme).
  useLayoutEffect(() => {
    themeRef.current = theme;
  }, [theme]);
  useLayoutEffect(() => {
    applyTheme(resolvedTheme, disableTransitionOnChange);
  }, [resolvedTheme, disableTransitionOnChange]);

  // The key d toggles between light and dark outside text entry.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.repeat || event.ctrlKey || event.altKey || event.metaKey) return;
      if (isEditableTarget(event.target)) return;
      if (typeof event.key !== "string" || event.key.toLowerCase() !== "d") return;
      const next = toggledTheme(themeRef.current);
      try {
        window.localStorage.setItem(storageKey, next);
      } catch (error) {
        console.warn("Failed to store the theme:", error);
      }
      themeRef.current = next;
      setTheme(next);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [storageKey]);

  // Another document of this origin changed the stored theme.
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      // A null key means the whole storage was cleared, the theme with it.
      if (event.key !== storageKey && event.key !== null) return;
      setTheme(isTheme(event.newValue) ? event.newValue : defaultTheme);
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, [storageKey, defaultTheme]);

  return <>{children}</>;
}
