-- Tables of the foodmanager database.
-- Every statement is harmless on a database that already has the table: a school's existing
-- database keeps its rows. Column names keep the letter case the program and the menu files
-- use (the menu tables' columns are keys of the menu file format).
-- Amounts of food values are DECIMAL with 4 places; yes/no states are the texts 是 and 否.

-- ---------------------------------------------------------------- application core
CREATE TABLE IF NOT EXISTS `sequence` (
  c_name        VARCHAR(50) NOT NULL,
  current_value BIGINT      NOT NULL DEFAULT 0,
  increment     INT         NOT NULL DEFAULT 1,
  PRIMARY KEY (c_name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS school_user (
  userid         INT          NOT NULL AUTO_INCREMENT,
  username       VARCHAR(50)  NOT NULL DEFAULT '',
  loginname      VARCHAR(50)  NOT NULL DEFAULT '',
  loginpass      VARCHAR(255) NOT NULL DEFAULT '',
  login_question VARCHAR(200) NOT NULL DEFAULT '',
  login_answer   VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (userid),
  UNIQUE KEY ux_school_user_loginname (loginname)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS report_list (
  id      INT          NOT NULL,
  cat     INT          NOT NULL DEFAULT 0,
  repname VARCHAR(100) NOT NULL DEFAULT '',
  fr3name VARCHAR(200) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_report_list_cat (cat, repname)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- school
CREATE TABLE IF NOT EXISTS school_config (
  id           INT          NOT NULL DEFAULT 1,
  unitid       VARCHAR(50)  NOT NULL DEFAULT '',
  school_name  VARCHAR(200) NOT NULL DEFAULT '',
  school_addr  VARCHAR(200) NOT NULL DEFAULT '',
  city         VARCHAR(50)  NOT NULL DEFAULT '',
  area         VARCHAR(50)  NOT NULL DEFAULT '',
  street       VARCHAR(100) NOT NULL DEFAULT '',
  man          VARCHAR(50)  NOT NULL DEFAULT '',
  man_tel      VARCHAR(30)  NOT NULL DEFAULT '',
  man_mob      VARCHAR(30)  NOT NULL DEFAULT '',
  doctor       VARCHAR(50)  NOT NULL DEFAULT '',
  doctor_mob   VARCHAR(30)  NOT NULL DEFAULT '',
  doctor_sex   VARCHAR(2)   NOT NULL DEFAULT '',
  school_kind  VARCHAR(30)  NOT NULL DEFAULT '幼儿园【学龄前】',
  user_type    VARCHAR(10)  NOT NULL DEFAULT '',
  default_dris INT          NOT NULL DEFAULT 2023,
  engstand     DECIMAL(8,2) NOT NULL DEFAULT 100,
  m1           VARCHAR(1)   NOT NULL DEFAULT '0',
  m0           VARCHAR(1)   NOT NULL DEFAULT '0',
  n1           VARCHAR(1)   NOT NULL DEFAULT '0',
  n0           VARCHAR(1)   NOT NULL DEFAULT '0',
  d1           VARCHAR(1)   NOT NULL DEFAULT '0',
  d0           VARCHAR(1)   NOT NULL DEFAULT '0',
  m1rate       DECIMAL(8,2) NOT NULL DEFAULT 0,
  m0rate       DECIMAL(8,2) NOT NULL DEFAULT 0,
  n1rate       DECIMAL(8,2) NOT NULL DEFAULT 0,
  n0rate       DECIMAL(8,2) NOT NULL DEFAULT 0,
  d1rate       DECIMAL(8,2) NOT NULL DEFAULT 0,
  d0rate       DECIMAL(8,2) NOT NULL DEFAULT 0,
  fr23         INT          NOT NULL DEFAULT 50,
  fr3          INT          NOT NULL DEFAULT 30,
  foodkind     VARCHAR(50)  NOT NULL DEFAULT '',
  init_flag    INT          NOT NULL DEFAULT 0,
  lastdownload DATETIME     NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS code_city (
  city_id   VARCHAR(20) NOT NULL,
  city_name VARCHAR(50) NOT NULL DEFAULT '',
  ver       VARCHAR(30) NOT NULL DEFAULT '',
  PRIMARY KEY (city_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS code_area (
  city_id   VARCHAR(20) NOT NULL,
  area_id   VARCHAR(20) NOT NULL,
  area_name VARCHAR(50) NOT NULL DEFAULT '',
  ver       VARCHAR(30) NOT NULL DEFAULT '',
  PRIMARY KEY (city_id, area_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS class_setup (
  id        INT          NOT NULL AUTO_INCREMENT,
  idx       INT          NOT NULL,
  cname     VARCHAR(50)  NOT NULL,
  level     VARCHAR(20)  NOT NULL DEFAULT '',
  F_cname   VARCHAR(50)  NOT NULL DEFAULT '',
  isfirst   VARCHAR(4)   NOT NULL DEFAULT '否',
  isvirtal  VARCHAR(4)   NOT NULL DEFAULT '否',
  maintech  VARCHAR(20)  NOT NULL DEFAULT '',
  othertech VARCHAR(20)  NOT NULL DEFAULT '',
  remark    VARCHAR(500) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  UNIQUE KEY ux_class_setup_idx (idx),
  UNIQUE KEY ux_class_setup_cname (cname),
  KEY ix_class_setup_fcname (F_cname)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS class_setup_his (
  id        INT          NOT NULL AUTO_INCREMENT,
  Y         INT          NOT NULL DEFAULT 0,
  idx       INT          NOT NULL DEFAULT 0,
  cname     VARCHAR(50)  NOT NULL DEFAULT '',
  level     VARCHAR(20)  NOT NULL DEFAULT '',
  F_cname   VARCHAR(50)  NOT NULL DEFAULT '',
  isfirst   VARCHAR(4)   NOT NULL DEFAULT '否',
  isvirtal  VARCHAR(4)   NOT NULL DEFAULT '否',
  maintech  VARCHAR(20)  NOT NULL DEFAULT '',
  othertech VARCHAR(20)  NOT NULL DEFAULT '',
  remark    VARCHAR(500) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS class_info (
  Y            INT  NOT NULL,
  start_date_a DATE NULL,
  end_date_a   DATE NULL,
  start_date_b DATE NULL,
  end_date_b   DATE NULL,
  PRIMARY KEY (Y)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS students (
  sdate DATE NOT NULL,
  age   INT  NOT NULL,
  m0    INT  NOT NULL DEFAULT 0,
  f0    INT  NOT NULL DEFAULT 0,
  PRIMARY KEY (sdate, age)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS child_baseinfo (
  ID          INT          NOT NULL AUTO_INCREMENT,
  BH          VARCHAR(20)  NOT NULL,
  Cname       VARCHAR(200) NOT NULL DEFAULT '',
  sex         VARCHAR(2)   NOT NULL DEFAULT '',
  birth       DATE         NULL,
  birthweight VARCHAR(20)  NOT NULL DEFAULT '',
  gest        VARCHAR(10)  NOT NULL DEFAULT '',
  birthkind   VARCHAR(20)  NOT NULL DEFAULT '',
  feed        VARCHAR(20)  NOT NULL DEFAULT '',
  mname       VARCHAR(50)  NOT NULL DEFAULT '',
  fname       VARCHAR(50)  NOT NULL DEFAULT '',
  mtel        VARCHAR(30)  NOT NULL DEFAULT '',
  ftel        VARCHAR(30)  NOT NULL DEFAULT '',
  homeaddr    VARCHAR(200) NOT NULL DEFAULT '',
  munit       VARCHAR(200) NOT NULL DEFAULT '',
  fmunit      VARCHAR(200) NOT NULL DEFAULT '',
  remark      VARCHAR(300) NOT NULL DEFAULT '',
  entdate     DATE         NULL,
  leavedate   DATE         NULL,
  vaild       INT          NOT NULL DEFAULT 1,
  class_name  VARCHAR(50)  NOT NULL DEFAULT '',
  PRIMARY KEY (ID),
  UNIQUE KEY ux_child_bh (BH),
  KEY ix_child_class (class_name),
  KEY ix_child_name (Cname)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS child_baseinfo_leave (
  leave_no     INT          NOT NULL AUTO_INCREMENT,
  ID           INT          NOT NULL DEFAULT 0,
  BH           VARCHAR(20)  NOT NULL DEFAULT '',
  Cname        VARCHAR(200) NOT NULL DEFAULT '',
  sex          VARCHAR(2)   NOT NULL DEFAULT '',
  birth        DATE         NULL,
  birthweight  VARCHAR(20)  NOT NULL DEFAULT '',
  gest         VARCHAR(10)  NOT NULL DEFAULT '',
  birthkind    VARCHAR(20)  NOT NULL DEFAULT '',
  feed         VARCHAR(20)  NOT NULL DEFAULT '',
  mname        VARCHAR(50)  NOT NULL DEFAULT '',
  fname        VARCHAR(50)  NOT NULL DEFAULT '',
  mtel         VARCHAR(30)  NOT NULL DEFAULT '',
  ftel         VARCHAR(30)  NOT NULL DEFAULT '',
  homeaddr     VARCHAR(200) NOT NULL DEFAULT '',
  munit        VARCHAR(200) NOT NULL DEFAULT '',
  fmunit       VARCHAR(200) NOT NULL DEFAULT '',
  remark       VARCHAR(300) NOT NULL DEFAULT '',
  entdate      DATE         NULL,
  vaild        INT          NOT NULL DEFAULT 1,
  class_name   VARCHAR(50)  NOT NULL DEFAULT '',
  leavedate    DATE         NULL,
  leave_reason VARCHAR(20)  NOT NULL DEFAULT '',
  PRIMARY KEY (leave_no),
  KEY ix_leave_id (ID),
  KEY ix_leave_date (leavedate),
  KEY ix_leave_bh (BH)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- food composition
CREATE TABLE IF NOT EXISTS food_nutr (
  FOODID      VARCHAR(10)   NOT NULL,
  FOODNAME    VARCHAR(100)  NOT NULL DEFAULT '',
  FOODISH     DECIMAL(12,4) NULL,
  WATER       DECIMAL(12,4) NULL,
  ENERGY      DECIMAL(12,4) NULL,
  ENERGY_KJ   DECIMAL(12,4) NULL,
  PROTEIN     DECIMAL(12,4) NULL,
  FAT         DECIMAL(12,4) NULL,
  CARBOHYDRA  DECIMAL(12,4) NULL,
  FIBER       DECIMAL(12,4) NULL,
  CHOLESTEROL DECIMAL(12,4) NULL,
  ASH         DECIMAL(12,4) NULL,
  VITA        DECIMAL(12,4) NULL,
  RETINOL     DECIMAL(12,4) NULL,
  CAROTENE    DECIMAL(12,4) NULL,
  THIAMIN     DECIMAL(12,4) NULL,
  RIBOFLAVIN  DECIMAL(12,4) NULL,
  NIACIN      DECIMAL(12,4) NULL,
  VITC        DECIMAL(12,4) NULL,
  VITE        DECIMAL(12,4) NULL,
  A_VIT_E     DECIMAL(12,4) NULL,
  CA          DECIMAL(12,4) NULL,
  P           DECIMAL(12,4) NULL,
  K           DECIMAL(12,4) NULL,
  NA          DECIMAL(12,4) NULL,
  MG          DECIMAL(12,4) NULL,
  FE          DECIMAL(12,4) NULL,
  ZN          DECIMAL(12,4) NULL,
  SE          DECIMAL(12,4) NULL,
  CU          DECIMAL(12,4) NULL,
  MN          DECIMAL(12,4) NULL,
  I           DECIMAL(12,4) NULL,
  VITB6       DECIMAL(12,4) NULL,
  FOLATE      DECIMAL(12,4) NULL,
  REMARK      VARCHAR(200)  NOT NULL DEFAULT '',
  SPELL       VARCHAR(255)  NOT NULL DEFAULT '',
  CAT         VARCHAR(20)   NOT NULL DEFAULT '',
  BIGCAT      INT           NOT NULL DEFAULT 0,
  mincat      INT           NOT NULL DEFAULT 0,
  ver         DECIMAL(20,4) NOT NULL DEFAULT 0,
  xiancat     INT           NOT NULL DEFAULT 0,
  PRIMARY KEY (FOODID),
  KEY ix_food_mincat (mincat, FOODID),
  KEY ix_food_name (FOODNAME),
  KEY ix_food_spell (SPELL)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_cat_big (
  catid   INT         NOT NULL,
  catname VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (catid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_cat_detial (
  sid   INT         NOT NULL,
  cid   INT         NOT NULL,
  cname VARCHAR(50) NOT NULL DEFAULT '',
  bid   INT         NOT NULL DEFAULT 0,
  PRIMARY KEY (sid, cid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_normal_cat (
  id      INT         NOT NULL,
  catname VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- priced foods
CREATE TABLE IF NOT EXISTS supply_price (
  foodid       VARCHAR(10)   NOT NULL,
  foodname     VARCHAR(100)  NOT NULL DEFAULT '',
  foodcat      VARCHAR(50)   NOT NULL DEFAULT '',
  area         VARCHAR(50)   NOT NULL DEFAULT '',
  ver          DATETIME      NULL,
  supply       VARCHAR(200)  NOT NULL DEFAULT '',
  price        DECIMAL(12,4) NOT NULL DEFAULT 0,
  baseweight   DECIMAL(12,4) NOT NULL DEFAULT 500,
  cu_price     DECIMAL(12,4) NOT NULL DEFAULT 0,
  up_load_flag INT           NOT NULL DEFAULT 0,
  PRIMARY KEY (foodid),
  KEY ix_supply_cat (foodcat),
  KEY ix_supply_upload (up_load_flag)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS supply_cat (
  id      INT         NOT NULL,
  foodcat VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- dishes
CREATE TABLE IF NOT EXISTS food_m_a (
  BH      INT          NOT NULL,
  CNAME   VARCHAR(100) NOT NULL DEFAULT '',
  CATNAME VARCHAR(500) NOT NULL DEFAULT '',
  PYM     VARCHAR(255) NOT NULL DEFAULT '',
  catid   INT          NOT NULL DEFAULT 0,
  maker   VARCHAR(200) NOT NULL DEFAULT '',
  PRIMARY KEY (BH),
  UNIQUE KEY ux_food_m_a_cname (CNAME),
  KEY ix_food_m_a_pym (PYM)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_m_b (
  BH  INT           NOT NULL,
  FBH VARCHAR(10)   NOT NULL,
  FFN VARCHAR(100)  NOT NULL DEFAULT '',
  W   DECIMAL(12,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (BH, FBH)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_e_cat (
  id    INT         NOT NULL,
  cname VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_food_e_cat_cname (cname)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS public_food_m_a (
  BH      INT          NOT NULL,
  CNAME   VARCHAR(100) NOT NULL DEFAULT '',
  PYM     VARCHAR(255) NOT NULL DEFAULT '',
  CATNAME VARCHAR(500) NOT NULL DEFAULT '',
  DETIAL  MEDIUMTEXT   NULL,
  PRIMARY KEY (BH),
  KEY ix_public_food_m_a_cname (CNAME)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS public_food_cat (
  ID    INT         NOT NULL,
  CNAME VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- menus and their template twins
CREATE TABLE IF NOT EXISTS food_cookbook_main (
  sid      INT          NOT NULL,
  name     VARCHAR(100) NOT NULL DEFAULT '',
  DRIS     VARCHAR(50)  NOT NULL DEFAULT '',
  sdate    DATE         NULL,
  enddate  DATE         NULL,
  isused   VARCHAR(4)   NOT NULL DEFAULT '否',
  isok     VARCHAR(4)   NOT NULL DEFAULT '否',
  isupload INT          NOT NULL DEFAULT 0,
  maker    VARCHAR(50)  NOT NULL DEFAULT '',
  lastdate DATETIME     NULL,
  foodkind VARCHAR(50)  NOT NULL DEFAULT '',
  fr23     INT          NOT NULL DEFAULT 0,
  fr3      INT          NOT NULL DEFAULT 0,
  m1rate   INT          NOT NULL DEFAULT 0,
  m0rate   INT          NOT NULL DEFAULT 0,
  n1rate   INT          NOT NULL DEFAULT 0,
  n0rate   INT          NOT NULL DEFAULT 0,
  d1rate   INT          NOT NULL DEFAULT 0,
  d0rate   INT          NOT NULL DEFAULT 0,
  m1       INT          NOT NULL DEFAULT 0,
  m0       INT          NOT NULL DEFAULT 0,
  n1       INT          NOT NULL DEFAULT 0,
  n0       INT          NOT NULL DEFAULT 0,
  d1       INT          NOT NULL DEFAULT 0,
  d0       INT          NOT NULL DEFAULT 0,
  engstand INT          NOT NULL DEFAULT 100,
  PRIMARY KEY (sid),
  KEY ix_cookbook_main_sdate (sdate),
  KEY ix_cookbook_main_isok (isok, sid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_cookbook_a (
  sid     INT          NOT NULL,
  BH      INT          NOT NULL,
  CAT     VARCHAR(10)  NOT NULL,
  CNAME   VARCHAR(100) NOT NULL DEFAULT '',
  WEEKDAY INT          NOT NULL DEFAULT 1,
  SDATE   DATE         NULL,
  PRIMARY KEY (sid, BH, CAT),
  KEY ix_cookbook_a_day (sid, WEEKDAY, CAT)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_cookbook_b (
  sid INT           NOT NULL,
  BH  INT           NOT NULL,
  FBH VARCHAR(10)   NOT NULL,
  FFN VARCHAR(100)  NOT NULL DEFAULT '',
  W   DECIMAL(12,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (sid, BH, FBH),
  KEY ix_cookbook_b_bh (BH)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_cookbook_dris (
  sid  INT           NOT NULL,
  z1   DECIMAL(14,4) NULL,
  z2   DECIMAL(14,4) NULL,
  z3   DECIMAL(14,4) NULL,
  ok1  DECIMAL(14,4) NULL,
  ok2  DECIMAL(14,4) NULL,
  ENGK DECIMAL(14,4) NULL,
  kj   DECIMAL(14,4) NULL,
  PR   DECIMAL(14,4) NULL,
  FA   DECIMAL(14,4) NULL,
  CARB DECIMAL(14,4) NULL,
  VA   DECIMAL(14,4) NULL,
  Vb1  DECIMAL(14,4) NULL,
  VB2  DECIMAL(14,4) NULL,
  VB3  DECIMAL(14,4) NULL,
  VC   DECIMAL(14,4) NULL,
  VE   DECIMAL(14,4) NULL,
  CA   DECIMAL(14,4) NULL,
  Fe   DECIMAL(14,4) NULL,
  ZN   DECIMAL(14,4) NULL,
  SE   DECIMAL(14,4) NULL,
  PRIMARY KEY (sid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS public_food_cookbook_main (
  sid      INT           NOT NULL,
  name     VARCHAR(100)  NOT NULL DEFAULT '',
  DRIS     VARCHAR(50)   NOT NULL DEFAULT '',
  sdate    DATE          NULL,
  enddate  DATE          NULL,
  isused   VARCHAR(4)    NOT NULL DEFAULT '否',
  isok     VARCHAR(4)    NOT NULL DEFAULT '否',
  isupload INT           NOT NULL DEFAULT 0,
  maker    VARCHAR(50)   NOT NULL DEFAULT '',
  lastdate DATETIME      NULL,
  foodkind VARCHAR(50)   NOT NULL DEFAULT '',
  fr23     INT           NOT NULL DEFAULT 0,
  fr3      INT           NOT NULL DEFAULT 0,
  m1rate   INT           NOT NULL DEFAULT 0,
  m0rate   INT           NOT NULL DEFAULT 0,
  n1rate   INT           NOT NULL DEFAULT 0,
  n0rate   INT           NOT NULL DEFAULT 0,
  d1rate   INT           NOT NULL DEFAULT 0,
  d0rate   INT           NOT NULL DEFAULT 0,
  m1       INT           NOT NULL DEFAULT 0,
  m0       INT           NOT NULL DEFAULT 0,
  n1       INT           NOT NULL DEFAULT 0,
  n0       INT           NOT NULL DEFAULT 0,
  d1       INT           NOT NULL DEFAULT 0,
  d0       INT           NOT NULL DEFAULT 0,
  engstand INT           NOT NULL DEFAULT 100,
  remarks  VARCHAR(200)  NOT NULL DEFAULT '',
  age      VARCHAR(50)   NOT NULL DEFAULT '',
  standard VARCHAR(50)   NOT NULL DEFAULT '',
  engk     DECIMAL(14,4) NULL,
  cat      VARCHAR(100)  NOT NULL DEFAULT '',
  price    VARCHAR(50)   NOT NULL DEFAULT '',
  PRIMARY KEY (sid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS public_food_cookbook_a (
  sid     INT          NOT NULL,
  BH      INT          NOT NULL,
  CAT     VARCHAR(10)  NOT NULL,
  CNAME   VARCHAR(100) NOT NULL DEFAULT '',
  WEEKDAY INT          NOT NULL DEFAULT 1,
  SDATE   DATE         NULL,
  PRIMARY KEY (sid, BH, CAT)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS public_food_cookbook_b (
  sid INT           NOT NULL,
  BH  INT           NOT NULL,
  FBH VARCHAR(10)   NOT NULL,
  FFN VARCHAR(100)  NOT NULL DEFAULT '',
  W   DECIMAL(12,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (sid, BH, FBH),
  KEY ix_public_cookbook_b_bh (BH)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS public_food_cookbook_dris (
  sid  INT           NOT NULL,
  z1   DECIMAL(14,4) NULL,
  z2   DECIMAL(14,4) NULL,
  z3   DECIMAL(14,4) NULL,
  ok1  DECIMAL(14,4) NULL,
  ok2  DECIMAL(14,4) NULL,
  ENGK DECIMAL(14,4) NULL,
  kj   DECIMAL(14,4) NULL,
  PR   DECIMAL(14,4) NULL,
  FA   DECIMAL(14,4) NULL,
  CARB DECIMAL(14,4) NULL,
  VA   DECIMAL(14,4) NULL,
  Vb1  DECIMAL(14,4) NULL,
  VB2  DECIMAL(14,4) NULL,
  VB3  DECIMAL(14,4) NULL,
  VC   DECIMAL(14,4) NULL,
  VE   DECIMAL(14,4) NULL,
  CA   DECIMAL(14,4) NULL,
  Fe   DECIMAL(14,4) NULL,
  ZN   DECIMAL(14,4) NULL,
  SE   DECIMAL(14,4) NULL,
  PRIMARY KEY (sid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- reference intakes
CREATE TABLE IF NOT EXISTS dris_v2 (
  sid          INT           NOT NULL AUTO_INCREMENT,
  called       VARCHAR(50)   NOT NULL DEFAULT '',
  AGE          DECIMAL(10,4) NULL,
  sex          VARCHAR(2)    NOT NULL DEFAULT '',
  ENGK         DECIMAL(14,4) NULL,
  PR           DECIMAL(14,4) NULL,
  FA_R         DECIMAL(14,4) NULL,
  FA_W         DECIMAL(14,4) NULL,
  VA           DECIMAL(14,4) NULL,
  CARB         DECIMAL(14,4) NULL,
  Vb1          DECIMAL(14,4) NULL,
  VB2          DECIMAL(14,4) NULL,
  VB3          DECIMAL(14,4) NULL,
  VC           DECIMAL(14,4) NULL,
  VE           DECIMAL(14,4) NULL,
  CA           DECIMAL(14,4) NULL,
  ZN           DECIMAL(14,4) NULL,
  Fe           DECIMAL(14,4) NULL,
  SE           DECIMAL(14,4) NULL,
  st_pr_low    DECIMAL(10,4) NULL,
  st_pr_h      DECIMAL(10,4) NULL,
  st_carb_l    DECIMAL(10,4) NULL,
  st_carb_h    DECIMAL(10,4) NULL,
  st_fat_l     DECIMAL(10,4) NULL,
  st_fat_h     DECIMAL(10,4) NULL,
  st_hieg_pr_l DECIMAL(10,4) NULL,
  st_year      INT           NULL,
  PRIMARY KEY (sid),
  KEY ix_dris_v2_called (called),
  KEY ix_dris_v2_year_age (st_year, AGE, sex)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS dris (
  sid          INT           NOT NULL AUTO_INCREMENT,
  called       VARCHAR(50)   NOT NULL DEFAULT '',
  AGE          DECIMAL(10,4) NULL,
  sex          VARCHAR(2)    NOT NULL DEFAULT '',
  ENGK         DECIMAL(14,4) NULL,
  PR           DECIMAL(14,4) NULL,
  FA_R         DECIMAL(14,4) NULL,
  FA_W         DECIMAL(14,4) NULL,
  VA           DECIMAL(14,4) NULL,
  CARB         DECIMAL(14,4) NULL,
  Vb1          DECIMAL(14,4) NULL,
  VB2          DECIMAL(14,4) NULL,
  VB3          DECIMAL(14,4) NULL,
  VC           DECIMAL(14,4) NULL,
  VE           DECIMAL(14,4) NULL,
  CA           DECIMAL(14,4) NULL,
  ZN           DECIMAL(14,4) NULL,
  Fe           DECIMAL(14,4) NULL,
  SE           DECIMAL(14,4) NULL,
  PRIMARY KEY (sid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS dris_low (
  id       INT          NOT NULL AUTO_INCREMENT,
  SNAME    VARCHAR(50)  NOT NULL DEFAULT '',
  FOODNAME VARCHAR(500) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- group dining records
CREATE TABLE IF NOT EXISTS food_all_ana (
  desid         INT           NOT NULL,
  sdate         DATE          NOT NULL,
  act           VARCHAR(10)   NOT NULL DEFAULT '',
  school_sdate  DATE          NULL,
  drisid        VARCHAR(50)   NOT NULL DEFAULT '',
  food_paper_id INT           NOT NULL DEFAULT 0,
  persons       DECIMAL(14,4) NULL,
  testdate      DATETIME      NULL,
  maker         VARCHAR(50)   NOT NULL DEFAULT '',
  isok          INT           NOT NULL DEFAULT 0,
  isupload      VARCHAR(4)    NOT NULL DEFAULT '0',
  upload_date   DATETIME      NULL,
  name          VARCHAR(100)  NOT NULL DEFAULT '',
  PRIMARY KEY (desid),
  UNIQUE KEY ux_food_all_ana_sdate (sdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_age_attend (
  sdate DATE     NOT NULL,
  age   INT      NOT NULL,
  sat   INT      NOT NULL,
  full  INT      NOT NULL DEFAULT 0,
  m1    SMALLINT NOT NULL DEFAULT 0,
  m0    SMALLINT NOT NULL DEFAULT 0,
  n1    SMALLINT NOT NULL DEFAULT 0,
  n0    SMALLINT NOT NULL DEFAULT 0,
  d1    SMALLINT NOT NULL DEFAULT 0,
  d0    SMALLINT NOT NULL DEFAULT 0,
  desid INT      NOT NULL DEFAULT 0,
  PRIMARY KEY (sdate, age, sat),
  KEY ix_age_attend_desid (desid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_day_used_and_left (
  sdate DATE          NOT NULL,
  sat   INT           NOT NULL,
  cat   VARCHAR(10)   NOT NULL,
  od    INT           NOT NULL DEFAULT 0,
  fbh   VARCHAR(10)   NOT NULL,
  ffn   VARCHAR(100)  NOT NULL DEFAULT '',
  avg   DECIMAL(14,4) NOT NULL DEFAULT 0,
  am    INT           NOT NULL DEFAULT 0,
  tta   DECIMAL(14,4) NOT NULL DEFAULT 0,
  lefts DECIMAL(14,4) NOT NULL DEFAULT 0,
  desid INT           NOT NULL DEFAULT 0,
  PRIMARY KEY (sdate, cat, fbh, sat),
  KEY ix_day_used_desid (desid),
  KEY ix_day_used_day (sdate, sat, od)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_day_used_and_left_v1 (
  sdate  DATE          NOT NULL,
  idx    INT           NOT NULL AUTO_INCREMENT,
  fbh    VARCHAR(10)   NOT NULL DEFAULT '',
  ffn    VARCHAR(100)  NOT NULL DEFAULT '',
  tta    DECIMAL(14,4) NOT NULL DEFAULT 0,
  lefts  DECIMAL(14,4) NOT NULL DEFAULT 0,
  remark VARCHAR(200)  NOT NULL DEFAULT '',
  desid  INT           NOT NULL DEFAULT 0,
  PRIMARY KEY (idx),
  KEY ix_day_used_v1_sdate (sdate, idx),
  KEY ix_day_used_v1_desid (desid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- individual dining records
CREATE TABLE IF NOT EXISTS food_person_ana (
  desid         INT          NOT NULL,
  act           VARCHAR(10)  NOT NULL DEFAULT '',
  name          VARCHAR(50)  NOT NULL DEFAULT '',
  sex           VARCHAR(2)   NOT NULL DEFAULT '',
  birth         DATE         NULL,
  testage       INT          NOT NULL DEFAULT 0,
  testdate      DATETIME     NULL,
  drisid        VARCHAR(20)  NOT NULL DEFAULT '',
  sdate         DATE         NULL,
  food_paper_id INT          NOT NULL DEFAULT 0,
  maker         VARCHAR(50)  NOT NULL DEFAULT '',
  PRIMARY KEY (desid),
  KEY ix_person_ana_testdate (testdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_person_attend (
  desid INT      NOT NULL,
  sat   INT      NOT NULL,
  full  INT      NOT NULL DEFAULT 1,
  m1    SMALLINT NOT NULL DEFAULT 0,
  m0    SMALLINT NOT NULL DEFAULT 0,
  n1    SMALLINT NOT NULL DEFAULT 0,
  n0    SMALLINT NOT NULL DEFAULT 0,
  d1    SMALLINT NOT NULL DEFAULT 0,
  d0    SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (desid, sat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_person_used_and_left (
  desID INT           NOT NULL,
  sat   INT           NOT NULL,
  cat   VARCHAR(10)   NOT NULL,
  od    INT           NOT NULL DEFAULT 0,
  fbh   VARCHAR(10)   NOT NULL,
  ffn   VARCHAR(100)  NOT NULL DEFAULT '',
  avg   DECIMAL(14,4) NOT NULL DEFAULT 0,
  am    INT           NOT NULL DEFAULT 1,
  tta   DECIMAL(14,4) NOT NULL DEFAULT 0,
  lefts DECIMAL(14,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (desID, cat, fbh, sat),
  KEY ix_person_used_day (desID, sat, od)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS food_person_used_and_left_v1 (
  desID  INT           NOT NULL,
  idx    INT           NOT NULL AUTO_INCREMENT,
  fbh    VARCHAR(10)   NOT NULL DEFAULT '',
  ffn    VARCHAR(100)  NOT NULL DEFAULT '',
  tta    DECIMAL(14,4) NOT NULL DEFAULT 0,
  lefts  DECIMAL(14,4) NOT NULL DEFAULT 0,
  remark VARCHAR(200)  NOT NULL DEFAULT '',
  PRIMARY KEY (idx),
  KEY ix_person_used_v1_desid (desID, idx)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- growth reference tables
CREATE TABLE IF NOT EXISTS code_boy_w_h_060m (
  mon    INT           NOT NULL,
  sd3neg DECIMAL(10,4) NULL, sd2neg DECIMAL(10,4) NULL, sd1neg DECIMAL(10,4) NULL,
  M      DECIMAL(10,4) NULL,
  sD1    DECIMAL(10,4) NULL, sD2    DECIMAL(10,4) NULL, sD3    DECIMAL(10,4) NULL,
  nd3neg DECIMAL(10,4) NULL, nd2neg DECIMAL(10,4) NULL, nd1neg DECIMAL(10,4) NULL,
  n      DECIMAL(10,4) NULL,
  ND1    DECIMAL(10,4) NULL, ND2    DECIMAL(10,4) NULL, ND3    DECIMAL(10,4) NULL,
  PRIMARY KEY (mon)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS code_girl_w_h_060m (
  mon    INT           NOT NULL,
  sd3neg DECIMAL(10,4) NULL, sd2neg DECIMAL(10,4) NULL, sd1neg DECIMAL(10,4) NULL,
  M      DECIMAL(10,4) NULL,
  sD1    DECIMAL(10,4) NULL, sD2    DECIMAL(10,4) NULL, sD3    DECIMAL(10,4) NULL,
  nd3neg DECIMAL(10,4) NULL, nd2neg DECIMAL(10,4) NULL, nd1neg DECIMAL(10,4) NULL,
  n      DECIMAL(10,4) NULL,
  ND1    DECIMAL(10,4) NULL, ND2    DECIMAL(10,4) NULL, ND3    DECIMAL(10,4) NULL,
  PRIMARY KEY (mon)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS code_height_weight_boy_map (
  Height DECIMAL(6,1)  NOT NULL,
  sdl3   DECIMAL(10,4) NULL, sdl2 DECIMAL(10,4) NULL, sdl1 DECIMAL(10,4) NULL,
  M      DECIMAL(10,4) NULL,
  sdm1   DECIMAL(10,4) NULL, sdm2 DECIMAL(10,4) NULL, sdm3 DECIMAL(10,4) NULL,
  PRIMARY KEY (Height)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS code_height_weight_girl_map (
  Height DECIMAL(6,1)  NOT NULL,
  sdl3   DECIMAL(10,4) NULL, sdl2 DECIMAL(10,4) NULL, sdl1 DECIMAL(10,4) NULL,
  M      DECIMAL(10,4) NULL,
  sdm1   DECIMAL(10,4) NULL, sdm2 DECIMAL(10,4) NULL, sdm3 DECIMAL(10,4) NULL,
  PRIMARY KEY (Height)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS code_boy_fat (
  H   DECIMAL(6,1)  NOT NULL,
  M   DECIMAL(10,4) NULL,
  sd1 DECIMAL(10,4) NULL, sd2 DECIMAL(10,4) NULL, sd3 DECIMAL(10,4) NULL, sd5 DECIMAL(10,4) NULL,
  PRIMARY KEY (H)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS code_girl_fat (
  H   DECIMAL(6,1)  NOT NULL,
  M   DECIMAL(10,4) NULL,
  sd1 DECIMAL(10,4) NULL, sd2 DECIMAL(10,4) NULL, sd3 DECIMAL(10,4) NULL, sd5 DECIMAL(10,4) NULL,
  PRIMARY KEY (H)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS code_boy_header (
  mon    INT           NOT NULL,
  sd3neg DECIMAL(10,4) NULL, sd2neg DECIMAL(10,4) NULL, sd1neg DECIMAL(10,4) NULL,
  M      DECIMAL(10,4) NULL,
  sD1    DECIMAL(10,4) NULL, sD2    DECIMAL(10,4) NULL, sD3    DECIMAL(10,4) NULL,
  PRIMARY KEY (mon)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS code_girl_header (
  mon    INT           NOT NULL,
  sd3neg DECIMAL(10,4) NULL, sd2neg DECIMAL(10,4) NULL, sd1neg DECIMAL(10,4) NULL,
  M      DECIMAL(10,4) NULL,
  sD1    DECIMAL(10,4) NULL, sD2    DECIMAL(10,4) NULL, sD3    DECIMAL(10,4) NULL,
  PRIMARY KEY (mon)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- examinations and health events
CREATE TABLE IF NOT EXISTS phy_exam (
  BH            INT          NOT NULL,
  sdate         DATE         NULL,
  exam_type     VARCHAR(50)  NOT NULL DEFAULT '',
  exam_desc     VARCHAR(200) NOT NULL DEFAULT '',
  exam_fulldesc VARCHAR(500) NOT NULL DEFAULT '',
  PRIMARY KEY (BH),
  KEY ix_phy_exam_sdate (sdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS phy_exam_person_full (
  id          INT          NOT NULL AUTO_INCREMENT,
  ex_Id       INT          NOT NULL,
  sdate       DATE         NULL,
  ch_id       VARCHAR(20)  NOT NULL,
  ch_name     VARCHAR(50)  NOT NULL DEFAULT '',
  ch_clsname  VARCHAR(50)  NOT NULL DEFAULT '',
  ch_birth    DATE         NULL,
  ch_sex      VARCHAR(2)   NOT NULL DEFAULT '',
  M           INT          NULL,
  age         VARCHAR(20)  NULL,
  H           VARCHAR(10)  NULL,
  W           VARCHAR(10)  NULL,
  T           VARCHAR(10)  NULL,
  a_sh        VARCHAR(10)  NULL,
  a_bust      VARCHAR(10)  NULL,
  a_tooth     VARCHAR(10)  NULL,
  a_caries    VARCHAR(10)  NULL,
  a_hem       VARCHAR(10)  NULL,
  a_ufat      VARCHAR(10)  NULL,
  lefteye     VARCHAR(10)  NULL,
  righteye    VARCHAR(10)  NULL,
  e_hear      VARCHAR(50)  NULL DEFAULT '未检',
  b_face      VARCHAR(50)  NULL DEFAULT '未检',
  b_hair      VARCHAR(50)  NULL DEFAULT '未检',
  b_head      VARCHAR(50)  NULL DEFAULT '未检',
  b_skin      VARCHAR(50)  NULL DEFAULT '未检',
  b_front     VARCHAR(50)  NULL DEFAULT '未检',
  b_dri       VARCHAR(50)  NULL DEFAULT '未检',
  b_sleep     VARCHAR(50)  NULL DEFAULT '未检',
  c_eye       VARCHAR(50)  NULL DEFAULT '正常',
  c_eye_2     VARCHAR(50)  NULL DEFAULT '未检',
  c_ear       VARCHAR(50)  NULL DEFAULT '未检',
  c_ear_2     VARCHAR(50)  NULL DEFAULT '未检',
  c_nose      VARCHAR(50)  NULL DEFAULT '未检',
  c_lymphaden VARCHAR(50)  NULL DEFAULT '未检',
  c_phar      VARCHAR(50)  NULL DEFAULT '未检',
  c_lung      VARCHAR(50)  NULL DEFAULT '未检',
  c_hearts    VARCHAR(50)  NULL DEFAULT '正常',
  c_liver     VARCHAR(50)  NULL DEFAULT '未检',
  c_spleen    VARCHAR(50)  NULL DEFAULT '未检',
  c_edea      VARCHAR(50)  NULL DEFAULT '未检',
  c_rickets   VARCHAR(50)  NULL DEFAULT '未检',
  memo        VARCHAR(600) NULL,
  res         VARCHAR(20)  NULL DEFAULT '健康',
  checker     VARCHAR(50)  NULL,
  H_res       VARCHAR(20)  NULL,
  W_res       VARCHAR(20)  NULL,
  hw_res      VARCHAR(20)  NULL,
  F_res       VARCHAR(20)  NULL,
  T_res       VARCHAR(20)  NULL,
  a_h_low     VARCHAR(20)  NULL,
  w_w_low     VARCHAR(20)  NULL,
  a_hem_res   VARCHAR(20)  NULL,
  e_e_low     VARCHAR(20)  NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_exam_person (ex_Id, ch_id),
  KEY ix_exam_person_class (ex_Id, ch_clsname)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS phy_exam_person LIKE phy_exam_person_full;
CREATE TABLE IF NOT EXISTS phy_exam_person_his LIKE phy_exam_person_full;

CREATE TABLE IF NOT EXISTS food_event (
  idx      INT          NOT NULL AUTO_INCREMENT,
  header   VARCHAR(200) NOT NULL DEFAULT '',
  sdate    DATE         NULL,
  firster  VARCHAR(20)  NOT NULL DEFAULT '',
  maintech VARCHAR(20)  NOT NULL DEFAULT '',
  info1    TEXT         NULL,
  info2    TEXT         NULL,
  up_load  VARCHAR(4)   NOT NULL DEFAULT '否',
  up_date  DATE         NULL,
  person   VARCHAR(50)  NOT NULL DEFAULT '',
  PRIMARY KEY (idx),
  KEY ix_food_event_sdate (sdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS t_event_history (
  id    INT      NOT NULL AUTO_INCREMENT,
  idx   INT      NOT NULL DEFAULT 0,
  sdate DATETIME NULL,
  info  TEXT     NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------- service: notices, doctors, help
CREATE TABLE IF NOT EXISTS doctor (
  id         INT          NOT NULL AUTO_INCREMENT,
  cname      VARCHAR(50)  NOT NULL DEFAULT '',
  sex        VARCHAR(2)   NOT NULL DEFAULT '',
  serv_id    VARCHAR(50)  NOT NULL DEFAULT '',
  addr       VARCHAR(200) NOT NULL DEFAULT '',
  tel        VARCHAR(30)  NOT NULL DEFAULT '',
  memo       MEDIUMTEXT   NULL,
  state      VARCHAR(10)  NOT NULL DEFAULT '录入',
  apply_date DATE         NULL,
  s_date     DATETIME     NULL,
  PRIMARY KEY (id),
  KEY ix_doctor_state (state, id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS system_notice (
  id      INT          NOT NULL,
  title   VARCHAR(200) NOT NULL DEFAULT '',
  catalog VARCHAR(50)  NOT NULL DEFAULT '',
  author  VARCHAR(50)  NOT NULL DEFAULT '',
  sdate   VARCHAR(30)  NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY ix_system_notice_sdate (sdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS help_class (
  id   INT         NOT NULL,
  name VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
