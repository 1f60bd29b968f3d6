import { useEffect } from "react";

/**
 * Ctrl or Meta with S saves and with O opens, anywhere in the window: in text fields and in
 * open dialogs too. The key's own handling is suppressed, so no letter is typed and the web
 * view does not hand the key on (to a dialog that has just opened, for one). Shift and Alt are
 * not looked at, and auto-repeats are not filtered.
 */
export function useFileShortcuts(onSave: () => void, onOpen: () => void): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || typeof event.key !== "string") return;
      const key = event.key.toLowerCase();
      if (key !== "s" && key !== "o") return;
      event.preventDefault();
      if (key === "s") onSave();
      else onOpen();
    };
    // Capture: the shortcut is seen first, whatever the focused element does with its keys.
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  }, [onSave, onOpen]);
}
