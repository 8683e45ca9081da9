-- Views through which menus and dining records are summed.
-- Each yields one row per ingredient or food row with the amounts that row contributes; the
-- callers sum them per menu and weekday, per week or per record. No aggregation inside, so a
-- query for one menu (sid), one week (sdate) or one record (desid) merges into an index lookup.
-- Amounts are computed from the net (edible) weight: menu weights are net grams, and the
-- amounts cooked and left over of dining records are net 斤 (500 g) built from those weights.
-- A food whose number is not in food_nutr drops out, as in the dish summary.

CREATE OR REPLACE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW food_cookbook_view AS
SELECT
  b.sid AS sid,
  a.WEEKDAY AS weekday,
  a.CAT AS cat,
  b.BH AS BH,
  b.FBH AS FBH,
  b.W AS W,
  b.W * n.ENERGY / 100 AS en,
  b.W * n.ENERGY_KJ / 100 AS en_kj,
  b.W * n.PROTEIN / 100 AS PR,
  b.W * n.FAT / 100 AS fa,
  b.W * n.CARBOHYDRA / 100 AS CARB,
  b.W * n.VITA / 100 AS va,
  b.W * n.CAROTENE / 100 AS caro,
  b.W * n.THIAMIN / 100 AS th,
  b.W * n.RIBOFLAVIN / 100 AS ri,
  b.W * n.NIACIN / 100 AS ni,
  b.W * n.VITC / 100 AS vc,
  b.W * n.VITE / 100 AS ve,
  b.W * n.CA / 100 AS ca,
  b.W * n.FE / 100 AS fe,
  b.W * n.ZN / 100 AS zn,
  b.W * n.SE / 100 AS se,
  CASE WHEN n.xiancat = 2 THEN b.W * n.PROTEIN / 100 ELSE 0 END AS ok1,
  CASE WHEN n.xiancat = 1 THEN b.W * n.PROTEIN / 100 ELSE 0 END AS ok2,
  CASE WHEN a.CAT = '早餐' THEN b.W * n.ENERGY / 100 ELSE 0 END AS w1,
  CASE WHEN a.CAT = '早点' THEN b.W * n.ENERGY / 100 ELSE 0 END AS w2,
  CASE WHEN a.CAT = '午餐' THEN b.W * n.ENERGY / 100 ELSE 0 END AS w3,
  CASE WHEN a.CAT = '午点' THEN b.W * n.ENERGY / 100 ELSE 0 END AS w4,
  CASE WHEN a.CAT = '晚餐' THEN b.W * n.ENERGY / 100 ELSE 0 END AS w5,
  CASE WHEN a.CAT = '晚点' THEN b.W * n.ENERGY / 100 ELSE 0 END AS w6
FROM food_cookbook_b b
  JOIN food_cookbook_a a ON a.sid = b.sid AND a.BH = b.BH
  JOIN food_nutr n ON n.FOODID = b.FBH;

-- Group dining record, weighing method: one row per day, meal and food.
CREATE OR REPLACE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW food_day_used_view AS
SELECT
  u.sdate AS sdate,
  u.desid AS desid,
  u.sat AS sat,
  u.cat AS cat,
  u.od AS od,
  u.fbh AS fbh,
  u.ffn AS ffn,
  (u.tta - u.lefts) * 500 AS eaten_g,
  (u.tta - u.lefts) * 500 * n.ENERGY / 100 AS en,
  (u.tta - u.lefts) * 500 * n.ENERGY_KJ / 100 AS en_KJ,
  (u.tta - u.lefts) * 500 * n.PROTEIN / 100 AS PR,
  (u.tta - u.lefts) * 500 * n.FAT / 100 AS FA,
  (u.tta - u.lefts) * 500 * n.CARBOHYDRA / 100 AS CARB,
  (u.tta - u.lefts) * 500 * n.VITA / 100 AS VA,
  (u.tta - u.lefts) * 500 * n.CAROTENE / 100 AS CARO,
  (u.tta - u.lefts) * 500 * n.THIAMIN / 100 AS TH,
  (u.tta - u.lefts) * 500 * n.RIBOFLAVIN / 100 AS RI,
  (u.tta - u.lefts) * 500 * n.NIACIN / 100 AS NI,
  (u.tta - u.lefts) * 500 * n.VITC / 100 AS VC,
  (u.tta - u.lefts) * 500 * n.VITE / 100 AS VE,
  (u.tta - u.lefts) * 500 * n.CA / 100 AS CA,
  (u.tta - u.lefts) * 500 * n.FE / 100 AS FE,
  (u.tta - u.lefts) * 500 * n.ZN / 100 AS ZN,
  (u.tta - u.lefts) * 500 * n.SE / 100 AS SE,
  CASE WHEN n.xiancat = 2 THEN (u.tta - u.lefts) * 500 * n.PROTEIN / 100 ELSE 0 END AS ok1,
  CASE WHEN n.xiancat = 1 THEN (u.tta - u.lefts) * 500 * n.PROTEIN / 100 ELSE 0 END AS ok2,
  (u.tta - u.lefts) * 500 * n.FAT * 9 / 100 AS fat_en,
  (u.tta - u.lefts) * 500 * n.PROTEIN * 4 / 100 AS pr_en,
  (u.tta - u.lefts) * 500 * n.CARBOHYDRA * 4 / 100 AS ca_en,
  CASE WHEN n.mincat = 1 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS g01,
  CASE WHEN n.mincat = 2 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS g02,
  CASE WHEN n.BIGCAT = 1 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w1,
  CASE WHEN n.BIGCAT = 2 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w2,
  CASE WHEN n.BIGCAT = 3 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w3,
  CASE WHEN n.BIGCAT = 4 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w4
FROM food_day_used_and_left u
  JOIN food_nutr n ON n.FOODID = u.fbh;

-- Group dining record, bookkeeping method: one row per entered food.
CREATE OR REPLACE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW food_day_used_view_v1 AS
SELECT
  u.sdate AS sdate,
  u.desid AS desid,
  u.idx AS idx,
  u.fbh AS fbh,
  u.ffn AS ffn,
  (u.tta - u.lefts) * 500 AS eaten_g,
  (u.tta - u.lefts) * 500 * n.ENERGY / 100 AS en,
  (u.tta - u.lefts) * 500 * n.ENERGY_KJ / 100 AS en_KJ,
  (u.tta - u.lefts) * 500 * n.PROTEIN / 100 AS PR,
  (u.tta - u.lefts) * 500 * n.FAT / 100 AS FA,
  (u.tta - u.lefts) * 500 * n.CARBOHYDRA / 100 AS CARB,
  (u.tta - u.lefts) * 500 * n.VITA / 100 AS VA,
  (u.tta - u.lefts) * 500 * n.CAROTENE / 100 AS CARO,
  (u.tta - u.lefts) * 500 * n.THIAMIN / 100 AS TH,
  (u.tta - u.lefts) * 500 * n.RIBOFLAVIN / 100 AS RI,
  (u.tta - u.lefts) * 500 * n.NIACIN / 100 AS NI,
  (u.tta - u.lefts) * 500 * n.VITC / 100 AS VC,
  (u.tta - u.lefts) * 500 * n.VITE / 100 AS VE,
  (u.tta - u.lefts) * 500 * n.CA / 100 AS CA,
  (u.tta - u.lefts) * 500 * n.FE / 100 AS FE,
  (u.tta - u.lefts) * 500 * n.ZN / 100 AS ZN,
  (u.tta - u.lefts) * 500 * n.SE / 100 AS SE,
  CASE WHEN n.xiancat = 2 THEN (u.tta - u.lefts) * 500 * n.PROTEIN / 100 ELSE 0 END AS ok1,
  CASE WHEN n.xiancat = 1 THEN (u.tta - u.lefts) * 500 * n.PROTEIN / 100 ELSE 0 END AS ok2,
  (u.tta - u.lefts) * 500 * n.FAT * 9 / 100 AS fat_en,
  (u.tta - u.lefts) * 500 * n.PROTEIN * 4 / 100 AS pr_en,
  (u.tta - u.lefts) * 500 * n.CARBOHYDRA * 4 / 100 AS ca_en,
  CASE WHEN n.mincat = 1 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS g01,
  CASE WHEN n.mincat = 2 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS g02,
  CASE WHEN n.BIGCAT = 1 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w1,
  CASE WHEN n.BIGCAT = 2 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w2,
  CASE WHEN n.BIGCAT = 3 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w3,
  CASE WHEN n.BIGCAT = 4 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w4
FROM food_day_used_and_left_v1 u
  JOIN food_nutr n ON n.FOODID = u.fbh;

-- Individual dining record, weighing method.
CREATE OR REPLACE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW food_person_uses_view AS
SELECT
  u.desID AS desid,
  u.sat AS sat,
  u.cat AS cat,
  u.od AS od,
  u.fbh AS fbh,
  u.ffn AS ffn,
  (u.tta - u.lefts) * 500 AS eaten_g,
  (u.tta - u.lefts) * 500 * n.ENERGY / 100 AS en,
  (u.tta - u.lefts) * 500 * n.ENERGY_KJ / 100 AS en_KJ,
  (u.tta - u.lefts) * 500 * n.PROTEIN / 100 AS PR,
  (u.tta - u.lefts) * 500 * n.FAT / 100 AS FA,
  (u.tta - u.lefts) * 500 * n.CARBOHYDRA / 100 AS CARB,
  (u.tta - u.lefts) * 500 * n.VITA / 100 AS VA,
  (u.tta - u.lefts) * 500 * n.CAROTENE / 100 AS CARO,
  (u.tta - u.lefts) * 500 * n.THIAMIN / 100 AS TH,
  (u.tta - u.lefts) * 500 * n.RIBOFLAVIN / 100 AS RI,
  (u.tta - u.lefts) * 500 * n.NIACIN / 100 AS NI,
  (u.tta - u.lefts) * 500 * n.VITC / 100 AS VC,
  (u.tta - u.lefts) * 500 * n.VITE / 100 AS VE,
  (u.tta - u.lefts) * 500 * n.CA / 100 AS CA,
  (u.tta - u.lefts) * 500 * n.FE / 100 AS FE,
  (u.tta - u.lefts) * 500 * n.ZN / 100 AS ZN,
  (u.tta - u.lefts) * 500 * n.SE / 100 AS SE,
  CASE WHEN n.xiancat = 2 THEN (u.tta - u.lefts) * 500 * n.PROTEIN / 100 ELSE 0 END AS ok1,
  CASE WHEN n.xiancat = 1 THEN (u.tta - u.lefts) * 500 * n.PROTEIN / 100 ELSE 0 END AS ok2,
  (u.tta - u.lefts) * 500 * n.FAT * 9 / 100 AS fat_en,
  (u.tta - u.lefts) * 500 * n.PROTEIN * 4 / 100 AS pr_en,
  (u.tta - u.lefts) * 500 * n.CARBOHYDRA * 4 / 100 AS ca_en,
  CASE WHEN n.mincat = 1 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS g01,
  CASE WHEN n.mincat = 2 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS g02,
  CASE WHEN n.BIGCAT = 1 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w1,
  CASE WHEN n.BIGCAT = 2 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w2,
  CASE WHEN n.BIGCAT = 3 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w3,
  CASE WHEN n.BIGCAT = 4 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w4
FROM food_person_used_and_left u
  JOIN food_nutr n ON n.FOODID = u.fbh;

-- Individual dining record, bookkeeping method.
CREATE OR REPLACE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW food_person_used_view_v1 AS
SELECT
  u.desID AS desid,
  u.idx AS idx,
  u.fbh AS fbh,
  u.ffn AS ffn,
  (u.tta - u.lefts) * 500 AS eaten_g,
  (u.tta - u.lefts) * 500 * n.ENERGY / 100 AS en,
  (u.tta - u.lefts) * 500 * n.ENERGY_KJ / 100 AS en_KJ,
  (u.tta - u.lefts) * 500 * n.PROTEIN / 100 AS PR,
  (u.tta - u.lefts) * 500 * n.FAT / 100 AS FA,
  (u.tta - u.lefts) * 500 * n.CARBOHYDRA / 100 AS CARB,
  (u.tta - u.lefts) * 500 * n.VITA / 100 AS VA,
  (u.tta - u.lefts) * 500 * n.CAROTENE / 100 AS CARO,
  (u.tta - u.lefts) * 500 * n.THIAMIN / 100 AS TH,
  (u.tta - u.lefts) * 500 * n.RIBOFLAVIN / 100 AS RI,
  (u.tta - u.lefts) * 500 * n.NIACIN / 100 AS NI,
  (u.tta - u.lefts) * 500 * n.VITC / 100 AS VC,
  (u.tta - u.lefts) * 500 * n.VITE / 100 AS VE,
  (u.tta - u.lefts) * 500 * n.CA / 100 AS CA,
  (u.tta - u.lefts) * 500 * n.FE / 100 AS FE,
  (u.tta - u.lefts) * 500 * n.ZN / 100 AS ZN,
  (u.tta - u.lefts) * 500 * n.SE / 100 AS SE,
  CASE WHEN n.xiancat = 2 THEN (u.tta - u.lefts) * 500 * n.PROTEIN / 100 ELSE 0 END AS ok1,
  CASE WHEN n.xiancat = 1 THEN (u.tta - u.lefts) * 500 * n.PROTEIN / 100 ELSE 0 END AS ok2,
  (u.tta - u.lefts) * 500 * n.FAT * 9 / 100 AS fat_en,
  (u.tta - u.lefts) * 500 * n.PROTEIN * 4 / 100 AS pr_en,
  (u.tta - u.lefts) * 500 * n.CARBOHYDRA * 4 / 100 AS ca_en,
  CASE WHEN n.mincat = 1 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS g01,
  CASE WHEN n.mincat = 2 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS g02,
  CASE WHEN n.BIGCAT = 1 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w1,
  CASE WHEN n.BIGCAT = 2 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w2,
  CASE WHEN n.BIGCAT = 3 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w3,
  CASE WHEN n.BIGCAT = 4 THEN (u.tta - u.lefts) * 500 * n.ENERGY / 100 ELSE 0 END AS w4
FROM food_person_used_and_left_v1 u
  JOIN food_nutr n ON n.FOODID = u.fbh;
