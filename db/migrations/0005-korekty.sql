/* Correction invoices (faktury korygujące): rows of faktury without an order of their own.
     faktury.FV_ZW_ID           NULL for a correction.
     faktury.FV_KOR_FV_ID       the invoice a correction corrects.
     faktury.FV_KOR_PRZYCZYNA   the reason of the correction.
     faktury.FV_KOR_TYP         its effect in the VAT records: 1 at the date of the corrected
                                invoice, 2 at the date of the correction, 3 at another date.
     fv_pozycje.FVP_F_PRZED     1 on a correction's row of the state before it.
   An invoice with a correction, and a correction followed by another, cannot be deleted
   (exception e_faktura_skorygowana, trigger faktury_bd). */

/* Two steps: the columns must be committed before constraints can name them. Should the
   second step fail, the first stays done and the migration is run again from its start: so
   the first adds only the columns that are not there yet. */
SET TERM ^;
EXECUTE BLOCK AS
    DECLARE tabela VARCHAR(31);
    DECLARE kolumna VARCHAR(31);
    DECLARE typ VARCHAR(64);
BEGIN
    IF (EXISTS (SELECT 1 FROM rdb$relation_fields
                WHERE rdb$relation_name = 'FAKTURY' AND rdb$field_name = 'FV_ZW_ID'
                  AND rdb$null_flag = 1)) THEN
        EXECUTE STATEMENT 'ALTER TABLE faktury ALTER COLUMN FV_ZW_ID DROP NOT NULL';
    FOR SELECT t, k, d FROM (
            SELECT 'FAKTURY' t, 'FV_KOR_FV_ID' k, 'INTEGER' d, 1 n FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_KOR_PRZYCZYNA', 'VARCHAR(256)', 2 FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_KOR_TYP', 'SMALLINT', 3 FROM rdb$database
            UNION ALL SELECT 'FV_POZYCJE', 'FVP_F_PRZED', 'SMALLINT DEFAULT 0 NOT NULL', 4
                FROM rdb$database)
        ORDER BY n
        INTO :tabela, :kolumna, :typ
    DO
        IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields
                        WHERE rdb$relation_name = :tabela AND rdb$field_name = :kolumna)) THEN
            EXECUTE STATEMENT 'ALTER TABLE ' || tabela || ' ADD ' || kolumna || ' ' || typ;
END^
SET TERM ;^
COMMIT;

ALTER TABLE faktury ADD CONSTRAINT fk_faktury_korygowana
    FOREIGN KEY (FV_KOR_FV_ID) REFERENCES faktury (FV_ID);
ALTER TABLE faktury ADD CONSTRAINT ck_faktury_rodzaj
    CHECK ((FV_ZW_ID IS NOT NULL AND FV_KOR_FV_ID IS NULL)
        OR (FV_ZW_ID IS NULL AND FV_KOR_FV_ID IS NOT NULL AND FV_KOR_TYP BETWEEN 1 AND 3
            AND FV_KOR_PRZYCZYNA > ''));

CREATE EXCEPTION e_faktura_skorygowana
    'Do faktury wystawiono fakturę korygującą i nie można jej usunąć.';

SET TERM ^ ;
ALTER TRIGGER faktury_bd
AS
BEGIN
    IF (EXISTS (SELECT 1 FROM ksef_faktury
                WHERE KF_FV_ID = OLD.FV_ID AND KF_STATUS IN (1, 2))) THEN
        EXCEPTION e_faktura_w_ksef;
    /* An invoice with a correction, or a correction followed by another one, stays: the
       corrections after it start from what it states. */
    IF (EXISTS (SELECT 1 FROM faktury k
                WHERE k.FV_KOR_FV_ID = COALESCE(OLD.FV_KOR_FV_ID, OLD.FV_ID)
                  AND k.FV_ID > OLD.FV_ID)) THEN
        EXCEPTION e_faktura_skorygowana;
END^
SET TERM ; ^
