/* The sales VAT register and its JPK_V7M file.
     asortyment.A_F_GTU07   the item is a vehicle or a part of one (CN 8701-8708, not tyres,
                            oils, filters, batteries or bulbs): sold on its own it is marked
                            GTU_07.
     faktury.FV_F_GTU07     the invoice is a sale of such goods on their own (GTU_07), decided
                            once when it is made; a correction carries it when it changes such
                            goods.
     faktury.FV_F_OFF       issued during a failure of KSeF announced by the Ministry.
     faktury.FV_NR_KSEF     the KSeF number of an invoice uploaded to KSeF by hand.
     jpk_eksporty           the months exported as JPK_V7M, one row per export: a second
                            export of a month is a correction of the first. */

/* Two steps: the columns must be committed before anything may name them. Should the second
   step fail, the migration is run again from its start: so the first adds only the columns
   that are not there yet. */
SET TERM ^;
EXECUTE BLOCK AS
    DECLARE tabela VARCHAR(31);
    DECLARE kolumna VARCHAR(31);
    DECLARE typ VARCHAR(64);
BEGIN
    FOR SELECT t, k, d FROM (
            SELECT 'ASORTYMENT' t, 'A_F_GTU07' k, 'SMALLINT DEFAULT 0 NOT NULL' d, 1 n
                FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_F_GTU07', 'SMALLINT DEFAULT 0 NOT NULL', 2
                FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_F_OFF', 'SMALLINT DEFAULT 0 NOT NULL', 3
                FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_NR_KSEF', 'VARCHAR(36)', 4 FROM rdb$database)
        ORDER BY n
        INTO :tabela, :kolumna, :typ
    DO
        IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields
                        WHERE rdb$relation_name = :tabela AND rdb$field_name = :kolumna)) THEN
            EXECUTE STATEMENT 'ALTER TABLE ' || tabela || ' ADD ' || kolumna || ' ' || typ;
END^
SET TERM ;^
COMMIT;

CREATE TABLE jpk_eksporty (
    JPK_ROK      SMALLINT NOT NULL,
    JPK_MIESIAC  SMALLINT NOT NULL,
    JPK_DATA     TIMESTAMP NOT NULL,
    JPK_CEL      SMALLINT NOT NULL,
    CONSTRAINT pk_jpk_eksporty PRIMARY KEY (JPK_ROK, JPK_MIESIAC, JPK_DATA)
);
COMMIT;
