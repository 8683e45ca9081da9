#pragma once

namespace yb {

class TDM1;
class Tmainform;

/// The group and individual dining records and their analyses: the steps of "新建就餐/分析", the
/// record lists ("就餐分析列表", "集体就餐及分析", "个体就餐及分析") and the analysis reports' data
/// source.
void install_analysis_handlers(Tmainform& w, TDM1& dm);

} // namespace yb
