-- Stored function and triggers.
-- nextval(name) advances a named counter of the table `sequence` by its increment and
-- returns the new value; null when no counter of that name exists. On MariaDB the bare word
-- nextval( is the built-in sequence function, so callers write `nextval`(...).

DELIMITER $$

CREATE FUNCTION IF NOT EXISTS `nextval`(seq_name VARCHAR(50)) RETURNS BIGINT
  MODIFIES SQL DATA
  SQL SECURITY INVOKER
BEGIN
  UPDATE `sequence` SET current_value = current_value + increment WHERE c_name = seq_name;
  RETURN (SELECT current_value FROM `sequence` WHERE c_name = seq_name);
END$$

-- Removing a dish placed in a menu removes its ingredients.
CREATE TRIGGER IF NOT EXISTS tri_food_cookbook_a_del AFTER DELETE ON food_cookbook_a FOR EACH ROW BEGIN  delete from food_cookbook_b  where bh = old.BH and sid=old.sid ; END$$

-- Removing a dish of the dish library first removes its ingredients.
CREATE TRIGGER IF NOT EXISTS tri_food_a_del BEFORE DELETE ON food_m_a FOR EACH ROW BEGIN  delete from food_m_b where bh = old.BH; END$$

DELIMITER ;
