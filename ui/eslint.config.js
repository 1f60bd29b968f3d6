import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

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
    // Product code never reaches test code: neither the test runner nor ui/testing/. (The test
    // build of the page loads its driver with one guarded dynamic import in main.tsx.)
    files: ["**/*.{ts,tsx}"],
    ignores: [
      "**/*.test.{ts,tsx}",
      "testing/**",
      "test-setup.ts",
      "vite.config.ts",
      "prerender.ts",
    ],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          paths: [{ name: "vitest", message: "Test code only." }],
          patterns: [
            { group: ["vitest/*", "@testing-library/*"], message: "Test code only." },
            { group: ["**/testing", "**/testing/*"], message: "ui/testing/ is test code only." },
          ],
        },
      ],
    },
  },
);
