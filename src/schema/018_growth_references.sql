-- Growth references for z-scores and the national ratings, and the index the growth chart
-- reads one child's examinations by.

-- WHO's L, M, S: the Child Growth Standards 2006 (0-5 years) and the Growth Reference 2007
-- (5-19 years). x is the age in days (unit 'day', 2006: 0..1826), the age in whole months
-- (unit 'month', 2007: 61..228, weight 61..120) or the length / height in cm (unit 'cm':
-- wfl 45.0..110.0, wfh 65.0..120.0 by 0.1). loh: L lying length, H standing height.
CREATE TABLE IF NOT EXISTS who_lms (
  indicator VARCHAR(3)    NOT NULL,
  sex       TINYINT       NOT NULL,
  unit      VARCHAR(5)    NOT NULL,
  x         DECIMAL(6,1)  NOT NULL,
  L         DECIMAL(10,5) NOT NULL,
  M         DECIMAL(10,5) NOT NULL,
  S         DECIMAL(10,5) NOT NULL,
  loh       CHAR(1)       NULL,
  source    VARCHAR(60)   NOT NULL DEFAULT '',
  PRIMARY KEY (indicator, sex, unit, x)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- China's growth standard for children under 7 (WS/T 423-2022) as printed: percentiles and
-- SD values. x is the age in months (wfa, lhfa, bfa: 0..24 monthly, then every 3 months to
-- 81; hcfa to 36) or the length / height in whole cm (wfl 45..100, wfh 75..130).
CREATE TABLE IF NOT EXISTS cn_growth_2022 (
  indicator VARCHAR(4)   NOT NULL,
  sex       TINYINT      NOT NULL,
  x         DECIMAL(5,1) NOT NULL,
  measure   CHAR(1)      NULL,
  P3  DECIMAL(6,1) NULL, P10 DECIMAL(6,1) NULL, P25 DECIMAL(6,1) NULL, P50 DECIMAL(6,1) NULL,
  P75 DECIMAL(6,1) NULL, P90 DECIMAL(6,1) NULL, P97 DECIMAL(6,1) NULL,
  SD3neg DECIMAL(6,1) NULL, SD2neg DECIMAL(6,1) NULL, SD1neg DECIMAL(6,1) NULL,
  SD0    DECIMAL(6,1) NULL,
  SD1    DECIMAL(6,1) NULL, SD2    DECIMAL(6,1) NULL, SD3    DECIMAL(6,1) NULL,
  source VARCHAR(60)  NOT NULL DEFAULT '',
  PRIMARY KEY (indicator, sex, x)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One child's measurements over all examinations, in date order.
CREATE INDEX IF NOT EXISTS ix_exam_person_child ON phy_exam_person_full (ch_id, sdate);
