// The project file: a Project record as two-space-indented UTF-8 JSON, and the
// reading of such a file back into a complete, normalised Project.

import type { DialogFilter } from "./nativeServices";
import { nowIso, projectFileVersion, type Project } from "./records";
import { invalidProjectMessage, isRecord, normalizeChains } from "./normalize";
import { translate } from "./texts";

export const projectFileExtension = ".kestrane.json";

export { projectFileVersion };

/** The name given to a project read from a file without one (both languages). */
export const unnamedProjectFromFile = "未命名项目";

export type ProjectDialogKind = "open" | "save" | "save-as";

export interface ProjectDialogOptions {
  title: string;
  filters: DialogFilter[];
}

const dialogTitleKeys: Readonly<Record<ProjectDialogKind, string>> = {
  open: "dialog.openProject",
  save: "dialog.saveProject",
  "save-as": "dialog.saveProjectAs",
};

/** Title and file filter of the open, save and save-as dialogs. */
export function projectDialogOptions(
  locale: string,
  kind: ProjectDialogKind,
): ProjectDialogOptions {
  return {
    title: translate(locale, dialogTitleKeys[kind]),
    filters: [
      {
        name: translate(locale, "dialog.projectFileFilter"),
        extensions: ["kestrane.json", "json"],
      },
    ],
  };
}

/** The proposed file name: the project name as it stands, or the untitled name when empty. */
export function defaultProjectFileName(
  project: Pick<Project, "projectName">,
  locale: string,
): string {
  const name =
    project.projectName === "" ? translate(locale, "common.unnamedProject") : project.projectName;
  return name + projectFileExtension;
}

/**
 * The file text of a project: `version` 6 and `updatedAt` the time of writing, every
 * other member as it stands, in the record's key order. JSON.stringify already writes
 * the required layout: two-space indentation, line feeds, shortest round-trip numbers
 * (-0 as 0, non-finite as null), non-ASCII characters as themselves, no final line feed.
 */
export function serializeProject(project: Project): string {
  const written: Project = {
    ...project,
    version: projectFileVersion,
    updatedAt: nowIso(),
  };
  return JSON.stringify(written, null, 2);
}

/**
 * Reads a project file's text. Fails with a syntax error for text that is not JSON,
 * and with the invalid-project error when the top level is not an object holding a
 * `chains` list or when a chain cannot be read.
 */
export function parseProject(text: string): Project {
  const source: unknown = JSON.parse(text.startsWith("\uFEFF") ? text.slice(1) : text);
  if (!isRecord(source) || !Array.isArray(source.chains)) {
    throw new Error(invalidProjectMessage);
  }
  const now = nowIso();
  return {
    version:
      typeof source.version === "number" && Number.isFinite(source.version)
        ? source.version
        : projectFileVersion,
    projectName:
      typeof source.projectName === "string" ? source.projectName : unnamedProjectFromFile,
    createdAt: typeof source.createdAt === "string" ? source.createdAt : now,
    updatedAt: typeof source.updatedAt === "string" ? source.updatedAt : now,
    chains: normalizeChains(source.chains),
  };
}
