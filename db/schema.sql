-- The database the three programs share. Loading it again changes nothing: every table is
-- created only when missing and the one row of puf_state is added only to an empty table.
CREATE DATABASE IF NOT EXISTS velskar CHARACTER SET cp1251 COLLATE cp1251_general_ci;
USE velskar;

-- The console's current state: exactly one row, overwritten about once a second. The first row's
-- moment lies just after 2008-01-01, the oldest moment the network client reads: a client started
-- before the service has reached the console then follows the row (its lamp red) instead of
-- taking the table for empty and ending its receiving thread.
CREATE TABLE IF NOT EXISTS puf_state (
  RecMoment DATETIME NOT NULL DEFAULT '2008-01-01 00:00:01',
  PLF1 DOUBLE NOT NULL DEFAULT 0, RVF1 DOUBLE NOT NULL DEFAULT 0,
  URFK1 DOUBLE NOT NULL DEFAULT 0, URFK12_1 DOUBLE NOT NULL DEFAULT 0,
  OARS1 DOUBLE NOT NULL DEFAULT 0, OARP1 DOUBLE NOT NULL DEFAULT 0, OAFL1 DOUBLE NOT NULL DEFAULT 0,
  RGF1 DOUBLE NOT NULL DEFAULT 0,
  TRRS1 DOUBLE NOT NULL DEFAULT 0, TRRP1 DOUBLE NOT NULL DEFAULT 0, TRFL1 DOUBLE NOT NULL DEFAULT 0,
  ZRRS1 DOUBLE NOT NULL DEFAULT 0, ZRRP1 DOUBLE NOT NULL DEFAULT 0, ZRFL1 DOUBLE NOT NULL DEFAULT 0,
  PLF2 DOUBLE NOT NULL DEFAULT 0, RVF2 DOUBLE NOT NULL DEFAULT 0,
  URFK2 DOUBLE NOT NULL DEFAULT 0, URFK12_2 DOUBLE NOT NULL DEFAULT 0,
  OARS2 DOUBLE NOT NULL DEFAULT 0, OARP2 DOUBLE NOT NULL DEFAULT 0, OAFL2 DOUBLE NOT NULL DEFAULT 0,
  RGF2 DOUBLE NOT NULL DEFAULT 0,
  TRRS2 DOUBLE NOT NULL DEFAULT 0, TRRP2 DOUBLE NOT NULL DEFAULT 0, TRFL2 DOUBLE NOT NULL DEFAULT 0,
  ZRRS2 DOUBLE NOT NULL DEFAULT 0, ZRRP2 DOUBLE NOT NULL DEFAULT 0, ZRFL2 DOUBLE NOT NULL DEFAULT 0,
  F1AR TINYINT NOT NULL DEFAULT 0, F2AR TINYINT NOT NULL DEFAULT 0,
  F1RR TINYINT NOT NULL DEFAULT 0, F2RR TINYINT NOT NULL DEFAULT 0,
  F1AFL TINYINT NOT NULL DEFAULT 0, F2AFL TINYINT NOT NULL DEFAULT 0,
  F1RFL TINYINT NOT NULL DEFAULT 0, F2RFL TINYINT NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=cp1251;

INSERT INTO puf_state (RecMoment)
  SELECT '2008-01-01 00:00:01' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM puf_state);

-- One row per minute of the console's clock; the moment is the key.
CREATE TABLE IF NOT EXISTS puf_data LIKE puf_state;
ALTER TABLE puf_data ALTER COLUMN RecMoment DROP DEFAULT;
ALTER TABLE puf_data ADD UNIQUE INDEX IF NOT EXISTS ux_puf_data_RecMoment (RecMoment);

-- The console's control log as the service copied it. NPP is the millisecond part of the
-- service's clock at the insert, no sequence; RecId numbers the lines in the order they were
-- stored (the console's order), so lines of one second are read back by (RecMoment, RecId).
CREATE TABLE IF NOT EXISTS puf_log (
  RecId BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  RecMoment DATETIME NOT NULL,
  NPP INT NOT NULL DEFAULT 0,
  Message VARCHAR(2000) NOT NULL DEFAULT '',
  INDEX ix_puf_log_order (RecMoment, RecId)
) ENGINE=InnoDB DEFAULT CHARSET=cp1251;
-- A table made without RecId gets it; its rows are numbered in the order they were stored.
ALTER TABLE puf_log ADD COLUMN IF NOT EXISTS
  RecId BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY FIRST;
ALTER TABLE puf_log DROP INDEX IF EXISTS ix_puf_log_RecMoment;
ALTER TABLE puf_log ADD INDEX IF NOT EXISTS ix_puf_log_order (RecMoment, RecId);

-- Operators' set-point requests: NULL means unchanged. Every column but RecMoment and UserName
-- is one item of the programs' table of set-point items (foundation/ControlItems), and the
-- reception service forwards every such column to the console.
CREATE TABLE IF NOT EXISTS control_vector (
  RecMoment DATETIME NOT NULL,
  UserName VARCHAR(384) CHARACTER SET utf8mb4 NULL,
  ModeR1 INT NULL, ModeR2 INT NULL, ModeFL1 INT NULL, ModeFL2 INT NULL,
  ZRRS1 DOUBLE NULL, ZRRS2 DOUBLE NULL, ZRRP1 DOUBLE NULL, ZRRP2 DOUBLE NULL,
  ZRFL1 DOUBLE NULL, ZRFL2 DOUBLE NULL,
  TRRS1 DOUBLE NULL, TRRS2 DOUBLE NULL, TRRP1 DOUBLE NULL, TRRP2 DOUBLE NULL,
  TRFL1 DOUBLE NULL, TRFL2 DOUBLE NULL,
  INDEX ix_control_vector_RecMoment (RecMoment)
) ENGINE=InnoDB DEFAULT CHARSET=cp1251;
-- UserName holds whatever USER() gives (user name and host, up to 384 characters, any
-- script) in every server mode; a database made with a shorter column is widened, rows kept.
ALTER TABLE control_vector MODIFY UserName VARCHAR(384) CHARACTER SET utf8mb4 NULL;
