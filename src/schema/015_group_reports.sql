-- The reports of the group analysis: category 1 for weighing records, 3 for bookkeeping records.
-- Their numbers name the exported files of the weekly upload, so they never change; a row a school
-- already has is left as it is.
INSERT IGNORE INTO report_list (id, cat, repname, fr3name) VALUES
  (101, 1, '一周营养分析', '一周营养分析.fw6'),
  (102, 1, '一周食物消耗明细', '一周食物消耗明细.fw6'),
  (103, 1, '食材成本估算', '食材成本估算.fw6'),
  (301, 3, '一周营养分析', '一周营养分析.fw6'),
  (302, 3, '食物下锅量/剩余量登记', '食物下锅量剩余量登记.fw6');
