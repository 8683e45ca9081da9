#pragma once

namespace yb {

class TDM1;
class Tmainform;

/// The group dining records and their analysis: the steps of "新建就餐/分析", the record list
/// ("就餐分析列表", "集体就餐及分析") and the analysis reports' data source.
void install_analysis_handlers(Tmainform& w, TDM1& dm);

} // namespace yb
