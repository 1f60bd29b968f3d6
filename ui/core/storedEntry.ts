/**
 * The text of the `kestrane-app` entry, built the way JSON.stringify builds it but without
 * writing a record again that was written before: records are replaced, never changed, so the
 * text of a chain row (and of a chain whose rows, header and specification are the same records)
 * is kept per record and reused. An edit of one row then costs one row's text and the joining of
 * the others, however many chains and rows the project has.
 */
import type { Chain, ChainRow, Project } from "./records";

const rowTexts = new WeakMap<ChainRow, string>();
const chainTexts = new WeakMap<Chain, string>();

function rowText(row: ChainRow): string {
  let text = rowTexts.get(row);
  if (text === undefined) {
    text = JSON.stringify(row);
    rowTexts.set(row, text);
  }
  return text;
}

/** The members of `record` in order, each written by `member` (undefined leaves it out). */
function objectText(
  record: object,
  member: (key: string, value: unknown) => string | undefined,
): string {
  const parts: string[] = [];
  for (const [key, value] of Object.entries(record)) {
    const text = member(key, value);
    if (text !== undefined) parts.push(`${JSON.stringify(key)}:${text}`);
  }
  return `{${parts.join(",")}}`;
}

/** JSON.stringify of a member's value, undefined for one that JSON leaves out. */
function plainText(value: unknown): string | undefined {
  return JSON.stringify(value) as string | undefined;
}

function chainText(chain: Chain): string {
  let text = chainTexts.get(chain);
  if (text === undefined) {
    text = objectText(chain, (key, value) =>
      key === "chainRows" && Array.isArray(value)
        ? `[${(value as ChainRow[]).map((row) => (row === null || typeof row !== "object" ? (plainText(row) ?? "null") : rowText(row))).join(",")}]`
        : plainText(value),
    );
    chainTexts.set(chain, text);
  }
  return text;
}

function projectText(project: Project): string {
  return objectText(project, (key, value) =>
    key === "chains" && Array.isArray(value)
      ? `[${(value as Chain[]).map((chain) => (chain === null || typeof chain !== "object" ? (plainText(chain) ?? "null") : chainText(chain))).join(",")}]`
      : plainText(value),
  );
}

/**
 * `JSON.stringify({ state, version })` for a stored state whose `project` member is a project
 * record, with the project's chains and rows taken from the cache.
 */
export function storedEntryText(state: object, version: number): string {
  const stateText = objectText(state, (key, value) =>
    key === "project" && value !== null && typeof value === "object"
      ? projectText(value as Project)
      : plainText(value),
  );
  return `{"state":${stateText},"version":${JSON.stringify(version)}}`;
}
