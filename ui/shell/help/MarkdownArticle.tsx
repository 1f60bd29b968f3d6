// One markdown text drawn as an article: tables, TeX formulas typeset by KaTeX (its stylesheet
// and fonts are bundled with the page), figures with captions, external links in a new window.
// The stylesheet must come from the KaTeX that rehype-katex typesets with, so package.json pins
// `katex` to that version: the class names of KaTeX's markup (its sizes among them) change
// between versions, and a stylesheet of another version leaves scripts at the formula's size.
import "katex/dist/katex.min.css";
import type { ComponentProps, ReactNode } from "react";
import ReactMarkdown, { type Components, type ExtraProps } from "react-markdown";
import rehypeKatex from "rehype-katex";
import remarkGfm from "remark-gfm";
import remarkMath from "remark-math";
import { cn } from "../../kit";

type Hast = NonNullable<ExtraProps["node"]>;

/** A paragraph that holds nothing but images: drawn as its figures, without the paragraph. */
function holdsOnlyImages(node: Hast | undefined): boolean {
  if (!node || node.children.length === 0) return false;
  return node.children.every(
    (child) =>
      (child.type === "element" && child.tagName === "img") ||
      (child.type === "text" && child.value.trim() === ""),
  );
}

function Figure({ src, alt }: ComponentProps<"img">) {
  const caption = typeof alt === "string" ? alt.trim() : "";
  return (
    <figure data-slot="markdown-figure" className="my-4">
      <img
        src={src}
        alt={alt ?? ""}
        className="block h-auto max-w-full rounded-[4px] border bg-background"
      />
      {caption !== "" && (
        <figcaption className="mt-1 text-center text-[11px] text-muted-foreground">
          {caption}
        </figcaption>
      )}
    </figure>
  );
}

const isLanguageCode = (className: string | undefined): boolean =>
  className !== undefined && /\blanguage-/.test(className);

const components: Components = {
  h1: ({ node: _node, ...props }) => (
    <h1 className="mb-4 border-b pb-2 text-xl font-semibold tracking-tight" {...props} />
  ),
  h2: ({ node: _node, ...props }) => (
    <h2 className="mt-8 mb-3 text-base font-semibold" {...props} />
  ),
  h3: ({ node: _node, ...props }) => <h3 className="mt-6 mb-2 text-sm font-semibold" {...props} />,
  p: ({ node, children, ...props }) =>
    holdsOnlyImages(node) ? (
      <>{children}</>
    ) : (
      <p className="mb-3 text-sm leading-relaxed text-foreground/90" {...props}>
        {children}
      </p>
    ),
  ul: ({ node: _node, ...props }) => (
    <ul className="mb-4 ml-5 list-disc space-y-1 text-sm" {...props} />
  ),
  ol: ({ node: _node, ...props }) => (
    <ol className="mb-4 ml-5 list-decimal space-y-1 text-sm" {...props} />
  ),
  li: ({ node: _node, ...props }) => <li className="leading-relaxed" {...props} />,
  blockquote: ({ node: _node, ...props }) => (
    <blockquote
      className="mb-4 border-l-2 border-primary/40 bg-muted/40 px-3 py-2 text-sm text-muted-foreground"
      {...props}
    />
  ),
  table: ({ node: _node, ...props }) => (
    <div data-slot="markdown-table" className="mb-4 overflow-x-auto rounded-[4px] border">
      <table className="w-full border-collapse text-xs" {...props} />
    </div>
  ),
  thead: ({ node: _node, ...props }) => <thead className="bg-muted/60" {...props} />,
  tbody: ({ node: _node, ...props }) => (
    <tbody className="[&>tr:nth-child(even)]:bg-muted/20" {...props} />
  ),
  th: ({ node: _node, style, ...props }) => (
    <th className="border-b px-3 py-2 text-left font-medium" style={style} {...props} />
  ),
  td: ({ node: _node, ...props }) => (
    <td className="border-b border-border/60 px-3 py-2" {...props} />
  ),
  // Fenced blocks are drawn by their code element, so the pre around it adds nothing.
  pre: ({ children }) => <>{children}</>,
  code: ({ node: _node, className, children, ...props }) =>
    isLanguageCode(className) ? (
      <pre className="mb-4 overflow-x-auto rounded bg-muted px-3 py-2 font-mono text-xs">
        <code className={className} {...props}>
          {children}
        </code>
      </pre>
    ) : (
      <code className="rounded bg-muted px-1 py-0.5 font-mono text-[11px]" {...props}>
        {children}
      </code>
    ),
  a: ({ node: _node, href, ...props }) => {
    const external = typeof href === "string" && href.startsWith("http");
    return (
      <a
        href={href}
        className="text-primary underline-offset-2 hover:underline"
        {...(external ? { target: "_blank", rel: "noreferrer" } : {})}
        {...props}
      />
    );
  },
  img: ({ node: _node, ...props }) => <Figure {...props} />,
  hr: ({ node: _node, ...props }) => <hr className="my-6 border-border" {...props} />,
  strong: ({ node: _node, ...props }) => (
    <strong className="font-semibold text-foreground" {...props} />
  ),
};

const remarkPlugins = [remarkGfm, remarkMath];
const rehypePlugins = [rehypeKatex];

// Display formulas keep .75rem above and below and scroll sideways on their own when too wide;
// the space below them holds the line boxes that KaTeX's denominators reach beneath the formula,
// so that none scrolls vertically. Formulas are set a little smaller than KaTeX's default, to
// sit with the sans-serif text.
const mathClasses =
  "[&_.katex]:text-[1.1em] [&_.katex-display]:my-3 [&_.katex-display]:overflow-x-auto [&_.katex-display]:overflow-y-hidden [&_.katex-display]:pt-1 [&_.katex-display]:pb-2";

export function MarkdownArticle({
  content,
  className,
}: {
  content: string;
  className?: string;
}): ReactNode {
  return (
    <article
      data-slot="markdown-article"
      className={cn("max-w-3xl min-w-0 text-sm text-foreground", mathClasses, className)}
    >
      <ReactMarkdown
        remarkPlugins={remarkPlugins}
        rehypePlugins={rehypePlugins}
        components={components}
      >
        {content}
      </ReactMarkdown>
    </article>
  );
}
