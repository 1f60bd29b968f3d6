import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// The page's folders are layers: core at the bottom, then kit, drawing, workspace, reports and
// shell. A folder imports only from the layers below it, and product code never reaches test code.
// The relative paths are matched by regular expressions, whatever the depth of the importer.
const layer = (name) => `^(\\./|(\\.\\./)+)${name}(/|$)`;

const testCode = {
  paths: [{ name: "vitest", message: "Test code only." }],
  patterns: [
    { group: ["vitest/*", "@testing-library/*"], message: "Test code only." },
    { regex: layer("testing"), message: "ui/testing/ is test code only." },
  ],
};

/** Imports of the layers named, with the reason shown on a crossing. */
const above = (names, message) => names.map((name) => ({ regex: layer(name), message }));

/** Modules that need React or a document: ui/core runs without either. */
const domBound = {
  paths: [
    {
      name: "zustand",
      message: "zustand's entry binds the store to React; ui/core uses zustand/vanilla.",
    },
  ],
  patterns: [
    {
      regex: "^(react|react-dom|zustand/(react|shallow|traditional))(/|$)",
      message: "ui/core runs without React.",
    },
    {
      regex: "^(react-|radix-ui|@radix-ui/|lucide-react|@dnd-kit/|jspdf)",
      message: "ui/core uses no view or document library.",
    },
  ],
};

/** The rule for the files of one folder: its forbidden layers, and test code for product files. */
function restrictedImports({ forTests = false, extraPaths = [], extraPatterns = [] } = {}) {
  return [
    "error",
    {
      paths: [...(forTests ? [] : testCode.paths), ...extraPaths],
      patterns: [...(forTests ? [] : testCode.patterns), ...extraPatterns],
    },
  ];
}

const tests = ["**/*.test.{ts,tsx}"];

/** One config block per layer: the product files, then the tests (which may reach test code). */
function layerBlocks(folder, { paths = [], patterns = [] }) {
  return [
    {
      files: [`${folder}/**/*.{ts,tsx}`],
      ignores: tests,
      rules: {
        "no-restricted-imports": restrictedImports({
          extraPaths: paths,
          extraPatterns: patterns,
        }),
      },
    },
    {
      files: tests.map((pattern) => `${folder}/${pattern}`),
      rules: {
        "no-restricted-imports": restrictedImports({
          forTests: true,
          extraPaths: paths,
          extraPatterns: patterns,
        }),
      },
    },
  ];
}

export default tseslint.config(
  { ignores: ["node_modules", "../dist", "dist", "test-results"] },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_" },
      ],
    },
  },
  {
    // The page's entry and build steps outside the layers. (The test build of the page loads its
    // driver with one guarded dynamic import in main.tsx.)
    files: ["*.{ts,tsx}"],
    ignores: ["vite.config.ts", "prerender.ts"],
    rules: { "no-restricted-imports": restrictedImports() },
  },
  ...layerBlocks("core", {
    paths: domBound.paths,
    patterns: [
      ...domBound.patterns,
      ...above(
        ["kit", "drawing", "workspace", "reports", "shell"],
        "ui/core imports no layer above it.",
      ),
    ],
  }),
  ...layerBlocks("kit", {
    patterns: [
      ...above(["drawing", "workspace", "reports", "shell"], "ui/kit imports only from ui/core."),
      // The kit's components are handed what they show (the locale too): they read no store.
      { regex: "^(\\.\\./)+core/store$", message: "ui/kit reads no store." },
    ],
  }),
  ...layerBlocks("drawing", {
    patterns: [
      ...above(["workspace", "reports", "shell"], "ui/drawing imports no views, reports or shell."),
      // What the screen and the reports both draw from is pure: no store, no state of its own.
      { regex: "^(\\.\\./)+core/store$", message: "ui/drawing reads no store." },
      { regex: "^zustand(/|$)", message: "ui/drawing reads no store." },
      {
        group: ["react"],
        importNamePattern: "^use",
        message: "ui/drawing keeps no state: its components use no hooks.",
      },
    ],
  }),
  ...layerBlocks("workspace", {
    patterns: above(["reports", "shell"], "ui/workspace imports no reports or shell."),
  }),
  ...layerBlocks("reports", {
    patterns: above(
      ["workspace", "shell"],
      "ui/reports draws from ui/drawing and imports nothing of the workspace or the shell.",
    ),
  }),
  ...layerBlocks("shell", {}),
  {
    // The document belongs to the views: ui/core reaches it only through what it is handed.
    files: ["core/**/*.{ts,tsx}"],
    ignores: tests,
    rules: {
      "no-restricted-globals": [
        "error",
        { name: "document", message: "ui/core does not touch the document." },
      ],
    },
  },
);
