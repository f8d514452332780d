-- Routines shared by the whole database: the suite's substr(text, start, end) and pega_numero(text).

SET TERM ^ ;

-- Characters from position START to position FINISH (1-based, both included). A start below 1
-- counts from 1; an end before the start, or a null argument, gives an empty text or null.
CREATE OR ALTER FUNCTION SUBSTR (TXT VARCHAR(8191), START_POS INTEGER, END_POS INTEGER)
RETURNS VARCHAR(8191)
AS
BEGIN
  IF (TXT IS NULL OR START_POS IS NULL OR END_POS IS NULL) THEN
    RETURN NULL;
  IF (START_POS < 1) THEN
    START_POS = 1;
  IF (END_POS < START_POS) THEN
    RETURN '';
  RETURN SUBSTRING(TXT FROM START_POS FOR END_POS - START_POS + 1);
END^

-- The digits of a text, in order, as one row with one column (used as a scalar subquery).
CREATE OR ALTER PROCEDURE PEGA_NUMERO (TXT VARCHAR(1000))
RETURNS (NUMERO VARCHAR(1000))
AS
DECLARE I INTEGER;
DECLARE N INTEGER;
DECLARE C CHAR(1);
BEGIN
  NUMERO = '';
  I = 1;
  N = COALESCE(CHAR_LENGTH(TXT), 0);
  WHILE (I <= N) DO
  BEGIN
    C = SUBSTRING(TXT FROM I FOR 1);
    IF (C BETWEEN '0' AND '9') THEN
      NUMERO = NUMERO || C;
    I = I + 1;
  END
  SUSPEND;
END^

SET TERM ; ^

COMMIT;
