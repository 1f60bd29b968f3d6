import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./shell/index.css";

function App() {
  return <div className="p-4 text-xs">Kestrane Calculator</div>;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
