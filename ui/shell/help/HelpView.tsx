// The help view: the topic list at the left and the selected article beside it. The help speaks
// the system's language, read afresh on every drawing, not the interface language.
import { appActions } from "../../core/store";
import { useActiveHelpTopic } from "../../workspace/storeHooks";
import { cn } from "../../kit";
import {
  currentHelpTopic,
  helpHead,
  helpLanguage,
  helpTopics,
  localizeHelpTopic,
} from "./helpTopics";
import { MarkdownArticle } from "./MarkdownArticle";

const headBlock = "flex min-h-14 shrink-0 flex-col justify-center border-b py-3";

export function HelpView() {
  const activeTopic = useActiveHelpTopic();
  const language = helpLanguage(typeof navigator === "undefined" ? undefined : navigator.language);
  const topic = currentHelpTopic(activeTopic, language);
  const head = helpHead[language];

  return (
    <div
      data-slot="help-view"
      lang={language === "zh-CN" ? "zh-CN" : "en"}
      className="flex h-full min-h-0 w-full min-w-0"
    >
      <nav
        data-slot="help-topic-list"
        aria-label={head.title}
        className="flex w-56 shrink-0 flex-col border-r border-muted/20"
      >
        <div className={cn(headBlock, "px-3")}>
          <div className="text-sm font-semibold">{head.title}</div>
          <div className="text-xs text-muted-foreground">{head.subtitle}</div>
        </div>
        <div className="flex min-h-0 flex-1 flex-col gap-0.5 overflow-y-auto p-2">
          {helpTopics.map((source) => {
            const entry = localizeHelpTopic(source, language);
            const active = entry.id === activeTopic;
            const Icon = entry.icon;
            return (
              <button
                key={entry.id}
                type="button"
                data-topic={entry.id}
                data-active={active}
                aria-current={active ? "page" : undefined}
                onClick={() => appActions.setActiveHelpTopic(entry.id)}
                className={cn(
                  "w-full rounded-sm p-2 text-left text-xs outline-none transition-colors",
                  "focus-visible:ring-2 focus-visible:ring-ring/50",
                  active
                    ? "bg-accent text-accent-foreground"
                    : "text-muted-foreground hover:bg-muted hover:text-foreground",
                )}
              >
                <span className="flex items-center gap-1.5 font-medium">
                  <Icon aria-hidden="true" className="size-3.5 shrink-0" />
                  {entry.title}
                </span>
                <span className="mt-0.5 block pl-5 text-[10px] leading-snug opacity-80">
                  {entry.description}
                </span>
              </button>
            );
          })}
        </div>
      </nav>
      <section data-slot="help-article" className="flex min-w-0 flex-1 flex-col">
        <div className={cn(headBlock, "px-6")}>
          <div className="text-sm font-semibold">{topic.title}</div>
          <div className="text-xs text-muted-foreground">{topic.description}</div>
        </div>
        {/* Keyed by topic, so that every article opens at its top. */}
        <div
          key={topic.id}
          data-slot="help-article-scroll"
          className="min-h-0 flex-1 overflow-y-auto px-6 py-5"
        >
          <MarkdownArticle content={topic.content} />
        </div>
      </section>
    </div>
  );
}
