-- Views over several families.

-- One row per payment (or payment annulment, VAPAG < 0) of a commitment instalment, with the
-- commitment's item, creditor, number, kind and vínculo (the commitment's own, else its item's).
CREATE VIEW VIEWVAPAG (PKEMP, NUMSUB, DTPAG, VAPAG, FICHA, CODIF, NEMPG, TPEM, VINGRUPO, VINCODIGO)
AS
SELECT S.PKEMP, S.NUMSUB, S.DTPAG, S.VAPAG, E.FICHA, E.CODIF, E.NEMPG, E.TPEM,
       COALESCE(E.VINGRUPO, D.VINGRUPO), COALESCE(E.VINCODIGO, D.VINCODIGO)
FROM DESSUB S
INNER JOIN DESPES E ON E.PKEMP = S.PKEMP
INNER JOIN DESDIS D ON D.FICHA = E.FICHA
WHERE S.DTPAG IS NOT NULL AND S.VAPAG <> 0;

COMMIT;
