/**
 * A fake desktop host for tests: installs the global flag and bridge function that the real
 * host injects, with dialogs that answer what the test sets, an in-memory file system and a
 * record of every call.
 */
import { vi } from "vitest";

export interface HostCall {
  readonly command: string;
  readonly args: unknown;
  readonly headers: Record<string, string> | undefined;
}

type Answer = unknown | Promise<unknown> | (() => unknown);

export interface FakeHost {
  readonly calls: HostCall[];
  /** File contents by path, as bytes. */
  readonly files: Map<string, Uint8Array>;
  /** Sizes the file service's stat answers in place of the content's length (a huge file). */
  readonly sizes: Map<string, number>;
  /** Paths the file service refuses with "forbidden path:". */
  readonly forbidden: Set<string>;
  /** The next answers of the open and save dialogs (a path, null, a promise, or a thrower). */
  openAnswer: Answer;
  saveAnswer: Answer;
  /** The answer of the opener's open_path (null, or a thrower for a refusal). */
  openPathAnswer: Answer;
  /** The calls of one command. */
  callsOf(command: string): HostCall[];
  /** A file's text, decoded as UTF-8. */
  text(path: string): string | undefined;
}

function answer(value: Answer): unknown {
  return typeof value === "function" ? (value as () => unknown)() : value;
}

export function installFakeHost(): FakeHost {
  const host: FakeHost = {
    calls: [],
    files: new Map(),
    sizes: new Map(),
    forbidden: new Set(),
    openAnswer: null,
    saveAnswer: null,
    openPathAnswer: null,
    callsOf: (command) => host.calls.filter((call) => call.command === command),
    text: (path) => {
      const bytes = host.files.get(path);
      return bytes === undefined ? undefined : new TextDecoder().decode(new Uint8Array(bytes));
    },
  };
  const bridge = async (
    command: string,
    args: unknown,
    options: { headers?: Record<string, string> },
  ): Promise<unknown> => {
    host.calls.push({ command, args, headers: options?.headers });
    switch (command) {
      case "plugin:dialog|open":
        return answer(host.openAnswer);
      case "plugin:dialog|save":
        return answer(host.saveAnswer);
      case "plugin:dialog|message":
        return null;
      case "plugin:opener|open_path":
        return answer(host.openPathAnswer);
      case "plugin:fs|read_text_file": {
        const path = (args as { path: string }).path;
        if (host.forbidden.has(path)) throw `forbidden path: ${path}`;
        const bytes = host.files.get(path);
        if (bytes === undefined) throw `failed to open file at path: ${path} with error: not found`;
        return bytes;
      }
      case "plugin:fs|stat": {
        const path = (args as { path: string }).path;
        if (host.forbidden.has(path)) throw `forbidden path: ${path}`;
        const bytes = host.files.get(path);
        const size = host.sizes.get(path) ?? bytes?.length;
        if (size === undefined) {
          throw `failed to get metadata of path: ${path} with error: No such file or directory`;
        }
        return { isFile: true, isDirectory: false, isSymlink: false, size };
      }
      case "plugin:fs|write_text_file":
      case "plugin:fs|write_file": {
        const path = decodeURIComponent(options?.headers?.path ?? "");
        if (host.forbidden.has(path)) throw `forbidden path: ${path}`;
        host.files.set(path, new Uint8Array(args as Uint8Array));
        return null;
      }
      default:
        throw `Command ${command} not found`;
    }
  };
  vi.stubGlobal("isDesktopHost", true);
  vi.stubGlobal("invoke", bridge);
  return host;
}

/** A promise with its resolve function, for answers a test releases later. */
export function deferred<T>(): { promise: Promise<T>; resolve: (value: T) => void } {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

/** An in-memory local storage; `refuseWrites` makes every write throw like a full storage. */
export class MemoryStorage implements Storage {
  private readonly entries = new Map<string, string>();
  refuseWrites = false;

  get length(): number {
    return this.entries.size;
  }
  clear(): void {
    this.entries.clear();
  }
  getItem(key: string): string | null {
    return this.entries.get(key) ?? null;
  }
  key(index: number): string | null {
    return [...this.entries.keys()][index] ?? null;
  }
  removeItem(key: string): void {
    this.entries.delete(key);
  }
  setItem(key: string, value: string): void {
    if (this.refuseWrites) throw new DOMException("quota exceeded", "QuotaExceededError");
    this.entries.set(key, String(value));
  }
}
