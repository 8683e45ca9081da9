-- A placement number is unique within its menu (or template). Databases of the first release may
-- hold a number used twice in one menu (a number freed by deleting all of a dish's ingredients was
-- given again): before the key is added, every such second placement gets a number of its own and
-- a copy of the ingredient rows it was showing, so no dish loses what it had.
CREATE TEMPORARY TABLE yb_dup_a (sid INT NOT NULL, BH INT NOT NULL, CAT VARCHAR(20) NOT NULL, newbh INT NULL);
INSERT INTO yb_dup_a (sid, BH, CAT)
  SELECT a.sid, a.BH, a.CAT FROM food_cookbook_a a
    JOIN (SELECT sid, BH, MIN(CAT) AS keep FROM food_cookbook_a GROUP BY sid, BH HAVING COUNT(*) > 1) d
      ON d.sid = a.sid AND d.BH = a.BH AND a.CAT <> d.keep;
SET @yb_next := (SELECT IFNULL(MAX(m), 0) FROM (
  SELECT MAX(BH) AS m FROM food_cookbook_a UNION ALL SELECT MAX(BH) FROM food_cookbook_b
  UNION ALL SELECT MAX(BH) FROM public_food_cookbook_a UNION ALL SELECT MAX(BH) FROM public_food_cookbook_b) x);
UPDATE yb_dup_a SET newbh = (@yb_next := @yb_next + 1) ORDER BY sid, BH, CAT;
INSERT INTO food_cookbook_b (sid, BH, FBH, FFN, W)
  SELECT b.sid, d.newbh, b.FBH, b.FFN, b.W FROM food_cookbook_b b JOIN yb_dup_a d ON d.sid = b.sid AND d.BH = b.BH;
UPDATE food_cookbook_a a JOIN yb_dup_a d ON d.sid = a.sid AND d.BH = a.BH AND d.CAT = a.CAT SET a.BH = d.newbh;
DROP TEMPORARY TABLE yb_dup_a;

CREATE TEMPORARY TABLE yb_dup_p (sid INT NOT NULL, BH INT NOT NULL, CAT VARCHAR(20) NOT NULL, newbh INT NULL);
INSERT INTO yb_dup_p (sid, BH, CAT)
  SELECT a.sid, a.BH, a.CAT FROM public_food_cookbook_a a
    JOIN (SELECT sid, BH, MIN(CAT) AS keep FROM public_food_cookbook_a GROUP BY sid, BH HAVING COUNT(*) > 1) d
      ON d.sid = a.sid AND d.BH = a.BH AND a.CAT <> d.keep;
UPDATE yb_dup_p SET newbh = (@yb_next := @yb_next + 1) ORDER BY sid, BH, CAT;
INSERT INTO public_food_cookbook_b (sid, BH, FBH, FFN, W)
  SELECT b.sid, d.newbh, b.FBH, b.FFN, b.W FROM public_food_cookbook_b b JOIN yb_dup_p d ON d.sid = b.sid AND d.BH = b.BH;
UPDATE public_food_cookbook_a a JOIN yb_dup_p d ON d.sid = a.sid AND d.BH = a.BH AND d.CAT = a.CAT SET a.BH = d.newbh;
DROP TEMPORARY TABLE yb_dup_p;

ALTER TABLE food_cookbook_a ADD UNIQUE KEY IF NOT EXISTS ux_cookbook_a_bh (sid, BH);
ALTER TABLE public_food_cookbook_a ADD UNIQUE KEY IF NOT EXISTS ux_public_cookbook_a_bh (sid, BH);

-- A menu keeps the school's meal shares as they are (22.5 % stays 22.5 %), so the shares of a
-- menu add up to 100 exactly as the school's do.
ALTER TABLE food_cookbook_main
  MODIFY m1rate DECIMAL(8,2) NOT NULL DEFAULT 0, MODIFY m0rate DECIMAL(8,2) NOT NULL DEFAULT 0,
  MODIFY n1rate DECIMAL(8,2) NOT NULL DEFAULT 0, MODIFY n0rate DECIMAL(8,2) NOT NULL DEFAULT 0,
  MODIFY d1rate DECIMAL(8,2) NOT NULL DEFAULT 0, MODIFY d0rate DECIMAL(8,2) NOT NULL DEFAULT 0;
ALTER TABLE public_food_cookbook_main
  MODIFY m1rate DECIMAL(8,2) NOT NULL DEFAULT 0, MODIFY m0rate DECIMAL(8,2) NOT NULL DEFAULT 0,
  MODIFY n1rate DECIMAL(8,2) NOT NULL DEFAULT 0, MODIFY n0rate DECIMAL(8,2) NOT NULL DEFAULT 0,
  MODIFY d1rate DECIMAL(8,2) NOT NULL DEFAULT 0, MODIFY d0rate DECIMAL(8,2) NOT NULL DEFAULT 0;

-- 1 when the school's basic data were saved on this machine and not yet sent to the service
-- (a school without a service saves them here; the synchronisation sends them once a service is set).
ALTER TABLE school_config ADD COLUMN IF NOT EXISTS up_load_flag INT NOT NULL DEFAULT 0;
