-- The reports of the individual analysis: category 2 for weighing records, 4 for bookkeeping
-- records. A row a school already has is left as it is.
INSERT IGNORE INTO report_list (id, cat, repname, fr3name) VALUES
  (201, 2, '个人营养分析', '个人营养分析.fw6'),
  (202, 2, '个人每日食物摄入明细', '个人每日食物摄入明细.fw6'),
  (401, 4, '个人营养分析', '个人营养分析.fw6'),
  (402, 4, '个人食物登记表', '个人食物登记表.fw6');
