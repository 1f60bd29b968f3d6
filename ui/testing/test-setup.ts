import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// Globals are off, so Testing Library cannot register its own cleanup: unmount after each test.
afterEach(cleanup);

// What the tests wait for with `findBy…` and `waitFor` may be a part that loads with its first
// use (the date field's calendar, the help, the reports) or a drawing that waits for a pause. On
// a cold, busy machine the first load of such a module alone takes seconds, far beyond the
// library's default of one second; a test that finds what it waits for sooner ends sooner.
configure({ asyncUtilTimeout: 15_000 });
