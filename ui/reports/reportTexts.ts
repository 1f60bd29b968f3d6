/**
 * Label tables of the PDF reports, one per report language.
 * They are kept apart from the interface text tables on purpose: the reports must keep their
 * wording even where an interface text changes, so several labels repeat an interface text.
 */
import { reportLocale, type Locale } from "../core/texts";

export interface ReportTexts {
  // Document titles and names
  readonly reportTitle: string;
  readonly projectReportTitle: string;
  readonly unnamedProject: string;
  readonly unnamedChain: string;
  readonly project: string;
  readonly exported: string;
  readonly chainCount: string;
  readonly chainPdfFilenameSuffix: string;
  readonly projectPdfFilenameSuffix: string;
  // Save dialogs and failures
  readonly exportPdfDialogTitle: string;
  readonly exportProjectPdfDialogTitle: string;
  readonly exportPdfFailed: string;
  readonly exportProjectPdfFailed: string;
  // Section headings
  readonly sectionChainInfo: string;
  readonly sectionSpecTarget: string;
  readonly sectionChainInput: string;
  readonly sectionDiagram: string;
  readonly sectionAnalysis: string;
  readonly sectionProjectSummary: string;
  // Chain information
  readonly interfaceId: string;
  readonly axis: string;
  readonly description: string;
  readonly drawingNo: string;
  readonly owner: string;
  readonly version: string;
  readonly date: string;
  readonly notes: string;
  // Specification
  readonly targetMode: string;
  readonly targetModeLimits: string;
  readonly targetModeGasket: string;
  readonly gasketNominal: string;
  readonly gasketTolerance: string;
  readonly gasketMinCompression: string;
  readonly gasketMaxCompression: string;
  readonly specLower: string;
  readonly specUpper: string;
  readonly targetCpk: string;
  readonly specRangePrefix: string;
  // Chain input table
  readonly tableColType: string;
  readonly tableColPart: string;
  readonly tableColDescription: string;
  readonly tableColDirection: string;
  readonly tableColNominal: string;
  readonly tableColTolerance: string;
  readonly typeLinear: string;
  readonly typeShaftHole: string;
  readonly holePartPrefix: string;
  readonly shaftPartPrefix: string;
  readonly alignCenter: string;
  readonly alignLeft: string;
  readonly alignRight: string;
  readonly noItems: string;
  // Results
  readonly nominalGap: string;
  readonly nominalGapPlain: string;
  readonly worstCaseTolerance: string;
  readonly rssTolerance: string;
  readonly gasketCompressionMin: string;
  readonly gasketCompressionMid: string;
  readonly gasketCompressionMax: string;
  readonly outcomeSummary: string;
  readonly outcomeCapability: string;
  readonly outcomeRangeVsTarget: string;
  readonly conclusion: string;
}

const enUS: ReportTexts = Object.freeze({
  reportTitle: "Tolerance Analysis Report",
  projectReportTitle: "Project Tolerance Analysis Report",
  unnamedProject: "Untitled Project",
  unnamedChain: "Current Tolerance Chain",
  project: "Project",
  exported: "Exported",
  chainCount: "chains",
  chainPdfFilenameSuffix: "chain-report",
  projectPdfFilenameSuffix: "project-tolerance-analysis",

  exportPdfDialogTitle: "Export PDF",
  exportProjectPdfDialogTitle: "Export Project PDF",
  exportPdfFailed: "Failed to export PDF. Please try again later.",
  exportProjectPdfFailed: "Failed to export project PDF. Please try again later.",

  sectionChainInfo: "Tolerance Chain Information",
  sectionSpecTarget: "Specification & Targets",
  sectionChainInput: "Chain Inputs",
  sectionDiagram: "Tolerance Chain Diagram",
  sectionAnalysis: "Analysis Results",
  sectionProjectSummary: "Project Summary",

  interfaceId: "ID",
  axis: "Axis",
  description: "Description",
  drawingNo: "Drawing No.",
  owner: "Owner",
  version: "Version",
  date: "Date",
  notes: "Notes",

  targetMode: "Target Mode",
  targetModeLimits: "Limits",
  targetModeGasket: "Gasket Compression",
  gasketNominal: "Gasket Nominal Thickness",
  gasketTolerance: "Gasket Tolerance (±)",
  gasketMinCompression: "Min Compression %",
  gasketMaxCompression: "Max Compression %",
  specLower: "LSL",
  specUpper: "USL",
  targetCpk: "Target Cpk",
  specRangePrefix: "Spec",

  tableColType: "Type",
  tableColPart: "Part",
  tableColDescription: "Description",
  tableColDirection: "Dir",
  tableColNominal: "Nominal",
  tableColTolerance: "Tolerance",
  typeLinear: "Linear",
  typeShaftHole: "Hole/Shaft Fit",
  holePartPrefix: "Hole",
  shaftPartPrefix: "Shaft",
  alignCenter: "Float align",
  alignLeft: "Left align",
  alignRight: "Right align",
  noItems: "No dimension rows",

  nominalGap: "Nominal Result (μ)",
  nominalGapPlain: "Nominal Result",
  worstCaseTolerance: "Worst-case Tolerance",
  rssTolerance: "RSS Statistical Tolerance (σ total)",
  gasketCompressionMin: "Compression % (Min)",
  gasketCompressionMid: "Compression % (Median)",
  gasketCompressionMax: "Compression % (Max)",
  outcomeSummary: "Summary",
  outcomeCapability: "Process Capability",
  outcomeRangeVsTarget: "Tolerance Range vs Target",
  conclusion: "Conclusion",
});

const zhCN: ReportTexts = Object.freeze({
  reportTitle: "公差分析报告",
  projectReportTitle: "项目公差分析报告",
  unnamedProject: "未命名项目",
  unnamedChain: "当前公差链",
  project: "项目",
  exported: "导出",
  chainCount: "公差链",
  chainPdfFilenameSuffix: "尺寸链",
  projectPdfFilenameSuffix: "项目公差分析",

  exportPdfDialogTitle: "导出 PDF",
  exportProjectPdfDialogTitle: "导出项目 PDF",
  exportPdfFailed: "导出 PDF 失败，请稍后重试。",
  exportProjectPdfFailed: "导出项目 PDF 失败，请稍后重试。",

  sectionChainInfo: "公差链项目信息",
  sectionSpecTarget: "规格与目标",
  sectionChainInput: "尺寸链输入",
  sectionDiagram: "尺寸链示意图",
  sectionAnalysis: "分析结果",
  sectionProjectSummary: "项目汇总",

  interfaceId: "编号",
  axis: "轴向",
  description: "描述",
  drawingNo: "图纸号",
  owner: "负责人",
  version: "版本",
  date: "日期",
  notes: "备注",

  targetMode: "目标模式",
  targetModeLimits: "上下限",
  targetModeGasket: "垫片压缩率",
  gasketNominal: "垫片名义厚度",
  gasketTolerance: "垫片公差 (±)",
  gasketMinCompression: "最小压缩 %",
  gasketMaxCompression: "最大压缩 %",
  specLower: "规格下限",
  specUpper: "规格上限",
  targetCpk: "目标 Cpk",
  specRangePrefix: "规格",

  tableColType: "类型",
  tableColPart: "零件",
  tableColDescription: "描述",
  tableColDirection: "方向",
  tableColNominal: "名义尺寸",
  tableColTolerance: "公差",
  typeLinear: "普通线性",
  typeShaftHole: "孔轴公差",
  holePartPrefix: "孔",
  shaftPartPrefix: "轴",
  alignCenter: "中心对齐",
  alignLeft: "左边对齐",
  alignRight: "右边对齐",
  noItems: "无尺寸项",

  nominalGap: "名义结果 (μ)",
  nominalGapPlain: "名义结果",
  worstCaseTolerance: "极值公差",
  rssTolerance: "RSS 统计公差 (σ 总)",
  gasketCompressionMin: "压缩 % (最小)",
  gasketCompressionMid: "压缩 % (中位)",
  gasketCompressionMax: "压缩 % (最大)",
  outcomeSummary: "汇总",
  outcomeCapability: "过程能力",
  outcomeRangeVsTarget: "公差范围 vs 目标范围",
  conclusion: "结论",
});

/** Both report label tables, by report locale. */
export const reportTextTables: Readonly<Record<Locale, ReportTexts>> = Object.freeze({
  "en-US": enUS,
  "zh-CN": zhCN,
});

export { reportLocale };

/** The report label table for a locale code. */
export function reportTexts(locale?: string | null): ReportTexts {
  return reportTextTables[reportLocale(locale)];
}
