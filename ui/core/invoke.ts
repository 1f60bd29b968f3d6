/**
 * The page's one seam to the native host.
 *
 * Inside the desktop host a bridge script runs before any page script. It defines the read-only
 * global flag `isDesktopHost = true` and a global function
 * `invoke(command, args, { headers })` that carries the call to the host and resolves with the
 * parsed JSON answer, or with a `Uint8Array` for a raw-bytes answer, and rejects with the host's
 * error text.
 *
 * Rejections: `invoke` passes the bridge's rejection through unchanged, so a refusal or failure of
 * the host arrives as a plain string ("forbidden path: /x", "Command foo not found", …), not as an
 * `Error`. Callers that need to tell their own errors from host texts rely on that. Without the
 * host, `invoke` rejects with a text too, so every rejection of this module is a string.
 *
 * Tests replace the seam by stubbing `globalThis.invoke` and `globalThis.isDesktopHost` (for
 * example with `vi.stubGlobal`), or by mocking this module.
 */

/** Extra request headers of a call (the file writes carry `path` and `options` here). */
export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** An argument object (sent as JSON) or a byte array / buffer (sent as the raw body). */
export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

/** The bridge function the host injects into the page. */
export type HostBridge = (
  command: string,
  args: Record<string, unknown> | Uint8Array,
  options: InvokeOptions,
) => Promise<unknown>;

interface HostGlobals {
  isDesktopHost?: unknown;
  invoke?: unknown;
}

function hostGlobals(): HostGlobals {
  return globalThis as unknown as HostGlobals;
}

/** True only when the host's flag is present on the global object and is exactly `true`. */
export function isDesktopHost(): boolean {
  return hostGlobals().isDesktopHost === true;
}

/** The text with which `invoke` rejects when the page runs without the desktop host. */
export function noHostText(command: string): string {
  return `desktop host not available: ${command}`;
}

function tag(value: unknown): string {
  return Object.prototype.toString.call(value);
}

/** A `Uint8Array`, also one made in another realm (a test environment, another frame). */
export function isByteArray(value: unknown): value is Uint8Array {
  return value instanceof Uint8Array || tag(value) === "[object Uint8Array]";
}

/** An `ArrayBuffer`, also one made in another realm. */
export function isByteBuffer(value: unknown): value is ArrayBuffer {
  return value instanceof ArrayBuffer || tag(value) === "[object ArrayBuffer]";
}

/**
 * Brings an argument object into the shape the host reads: members without a value are left
 * out, byte arrays and buffers become lists of numbers, maps become objects. Plain objects,
 * lists and scalars pass as they are (no copy is made when nothing needs converting).
 */
function toWire(value: unknown): unknown {
  if (isByteArray(value)) return Array.from(value);
  if (isByteBuffer(value)) return Array.from(new Uint8Array(value));
  if (ArrayBuffer.isView(value)) {
    return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
  }
  if (value instanceof Map) {
    const out: Record<string, unknown> = {};
    for (const [key, member] of value) {
      if (member !== undefined) out[String(key)] = toWire(member);
    }
    return out;
  }
  if (Array.isArray(value)) return value.map((member: unknown) => toWire(member));
  if (value !== null && typeof value === "object") {
    const out: Record<string, unknown> = {};
    for (const [key, member] of Object.entries(value)) {
      if (member !== undefined) out[key] = toWire(member);
    }
    return out;
  }
  return value;
}

/**
 * Calls the host command `command` (`http_get_json` or `plugin:<service>|<command>`).
 *
 * `args` defaults to an empty object; a `Uint8Array` or `ArrayBuffer` given as the whole argument
 * goes as the raw body. Resolves with the host's answer (a JSON value, or a `Uint8Array` for raw
 * bytes); rejects with the host's error text. Without the host it rejects at once: callers take
 * their browser fallbacks before calling.
 */
export function invoke<T = unknown>(
  command: string,
  args: InvokeArgs = {},
  options: InvokeOptions = {},
): Promise<T> {
  const bridge = hostGlobals().invoke;
  if (!isDesktopHost() || typeof bridge !== "function") {
    return Promise.reject(noHostText(command));
  }
  let wireArgs: Record<string, unknown> | Uint8Array;
  if (isByteArray(args)) wireArgs = args;
  else if (isByteBuffer(args)) wireArgs = new Uint8Array(args);
  else wireArgs = toWire(args) as Record<string, unknown>;
  const wireOptions: InvokeOptions = options.headers ? { headers: { ...options.headers } } : {};
  try {
    return Promise.resolve((bridge as HostBridge)(command, wireArgs, wireOptions)) as Promise<T>;
  } catch (error) {
    // A bridge that throws instead of rejecting still ends as a rejection.
    return Promise.reject(error);
  }
}
