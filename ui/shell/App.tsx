import { MainLayout } from "./MainLayout";
import { StartupUpdateCheck } from "./placeholders";

export function App() {
  return (
    <StartupUpdateCheck>
      <MainLayout />
    </StartupUpdateCheck>
  );
}
