// The user guide: its five topics, each with an English and a Chinese article, and the choice of
// the help language, which follows the system language rather than the interface language.
import type { LucideIcon } from "lucide-react";
import {
  BookOpenIcon,
  CalculatorIcon,
  ChartColumnIcon,
  CircleDotIcon,
  LayersIcon,
} from "lucide-react";
import type { Locale } from "../../core/texts";
import gasketTimEn from "./articles/gasket-tim.en.md?raw";
import gasketTimZh from "./articles/gasket-tim.zh.md?raw";
import linearDimensionsEn from "./articles/linear-dimensions.en.md?raw";
import linearDimensionsZh from "./articles/linear-dimensions.zh.md?raw";
import shaftHoleEn from "./articles/shaft-hole.en.md?raw";
import shaftHoleZh from "./articles/shaft-hole.zh.md?raw";
import statisticsEn from "./articles/statistics.en.md?raw";
import statisticsZh from "./articles/statistics.zh.md?raw";
import userGuideEn from "./articles/user-guide.en.md?raw";
import userGuideZh from "./articles/user-guide.zh.md?raw";

/** A text in each language. */
export type Bilingual = Readonly<Record<Locale, string>>;

export interface HelpTopic {
  readonly id: string;
  readonly title: Bilingual;
  readonly description: Bilingual;
  /** Markdown with tables and TeX formulas. */
  readonly content: Bilingual;
  readonly icon: LucideIcon;
}

/** A topic with every text in one language. */
export interface LocalizedHelpTopic {
  readonly id: string;
  readonly title: string;
  readonly description: string;
  readonly content: string;
  readonly icon: LucideIcon;
}

export const helpTopics: readonly HelpTopic[] = [
  {
    id: "user-guide",
    title: { "en-US": "User Guide", "zh-CN": "使用指南" },
    description: { "en-US": "Features and common operations", "zh-CN": "软件功能与通用操作" },
    content: { "en-US": userGuideEn, "zh-CN": userGuideZh },
    icon: BookOpenIcon,
  },
  {
    id: "linear-dimensions",
    title: { "en-US": "Unified Stack Calculation", "zh-CN": "统一尺寸链叠算" },
    description: {
      "en-US": "Nominal gap, worst-case, RSS, and mixed item types",
      "zh-CN": "名义间隙、极值公差、RSS 与混合尺寸项",
    },
    content: { "en-US": linearDimensionsEn, "zh-CN": linearDimensionsZh },
    icon: LayersIcon,
  },
  {
    id: "shaft-hole",
    title: { "en-US": "Shaft/Hole Tolerance", "zh-CN": "孔轴公差" },
    description: {
      "en-US": "Fit alignment, pairing constraints, and clearance variance",
      "zh-CN": "孔轴配合、对齐方式、成对约束与间隙方差",
    },
    content: { "en-US": shaftHoleEn, "zh-CN": shaftHoleZh },
    icon: CircleDotIcon,
  },
  {
    id: "statistics",
    title: { "en-US": "Statistics and Process Capability", "zh-CN": "统计学与过程能力" },
    description: {
      "en-US": "Cp/Cpk, objective limits, and distribution comparison",
      "zh-CN": "Cp / Cpk、目标范围与分布对比图",
    },
    content: { "en-US": statisticsEn, "zh-CN": statisticsZh },
    icon: ChartColumnIcon,
  },
  {
    id: "gasket-tim",
    title: { "en-US": "Gasket and TIM Compression", "zh-CN": "垫片与 TIM 压缩" },
    description: { "en-US": "Compression-rate-based objective limits", "zh-CN": "垫片压缩率计算" },
    content: { "en-US": gasketTimEn, "zh-CN": gasketTimZh },
    icon: CalculatorIcon,
  },
];

/** The two head texts of the topic list, in the help language. */
export const helpHead: Readonly<Record<Locale, { title: string; subtitle: string }>> = {
  "en-US": { title: "Help Docs", subtitle: "Methods and operation notes" },
  "zh-CN": { title: "帮助文档", subtitle: "计算方法与操作说明" },
};

/** The help language for a system language tag: Chinese for any "zh…" tag, English otherwise. */
export function helpLanguage(tag: string | null | undefined): Locale {
  if (tag === null || tag === undefined) return "en-US";
  return tag.trim().toLowerCase().startsWith("zh") ? "zh-CN" : "en-US";
}

const inLanguage = (text: Bilingual, language: Locale): string =>
  text[language] === "" ? text["en-US"] : text[language];

/** The topic's texts in one language; an empty text falls back to the English one. */
export function localizeHelpTopic(topic: HelpTopic, language: Locale): LocalizedHelpTopic {
  return {
    id: topic.id,
    title: inLanguage(topic.title, language),
    description: inLanguage(topic.description, language),
    content: inLanguage(topic.content, language),
    icon: topic.icon,
  };
}

/** The topic with the given id, or the first topic (the user guide) when there is none. */
export function currentHelpTopic(id: string, language: Locale): LocalizedHelpTopic {
  const topic = helpTopics.find((candidate) => candidate.id === id) ?? helpTopics[0];
  return localizeHelpTopic(topic, language);
}
