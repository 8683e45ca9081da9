-- Beside the food composition table: where each shipped food's values come from and how far
-- they can be trusted, and the everyday words a kitchen searches foods by. Both are reference
-- data the loader writes; food_nutr itself keeps its columns.

-- One row per shipped food. source: 'cfct6' (China food composition table, 6th edition) or
-- 'cfct2002' (the 2002/2009 editions, for the categories the 6th edition's public copy lacks).
-- qc_flag: '' (no remaining doubt), 'suspect' (a value is doubtful) or 'incomplete' (energy,
-- protein, fat or carbohydrate missing); qc_note says what is doubtful or missing.
CREATE TABLE IF NOT EXISTS food_nutr_quality (
  FOODID  VARCHAR(10)  NOT NULL,
  source  VARCHAR(20)  NOT NULL DEFAULT '',
  qc_flag VARCHAR(20)  NOT NULL DEFAULT '',
  qc_note VARCHAR(500) NOT NULL DEFAULT '',
  PRIMARY KEY (FOODID),
  KEY ix_food_quality_flag (qc_flag)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- A kitchen's word for foods of the table (大米, 土豆, 盐 …); ord orders the foods of one word,
-- the usual one first.
CREATE TABLE IF NOT EXISTS food_alias (
  alias  VARCHAR(50) NOT NULL,
  FOODID VARCHAR(10) NOT NULL,
  ord    INT         NOT NULL DEFAULT 0,
  PRIMARY KEY (alias, FOODID),
  KEY ix_food_alias_food (FOODID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
