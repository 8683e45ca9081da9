#pragma once

namespace yb {

/// Makes the analyses available to report templates: <source name="group_analysis"/> gives the
/// group analysis of the parameter `desid` as the row sets "analysis" (one row: the record, the
/// person-days, the school, the message when there is nothing to show and the four tabs' texts
/// "text1" … "text4"), "nutrients" (label, unit, intake, standard, percent, verdict), "bars",
/// "protein", "energy", "groups" (label, value, colour) and "cost" (fbh, ffn, ww, wc, w1, c1 …
/// w5, c5); <source name="person_analysis"/> the individual analysis of `desid` with the same row
/// sets but "cost" ("analysis": the record, the child, the reference row sid and name, the
/// person-days, the school, the message and the four texts). Every program that prints reports
/// calls this once.
void register_analysis_report_sources();

} // namespace yb
