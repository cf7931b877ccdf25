/* Invoices as Polish law wants them.
     kontrahenci.K_NIP            10 to 20 characters: a NIP is typed with dashes or a "PL"
                                  prefix before it is stored as its ten digits, and a foreign
                                  tax number is longer.
     kontrahenci.K_KRAJ           the customer's country (ISO code); empty is Poland.
     pojazdy.P_MODEL              16 to 40 characters ("Octavia III Kombi 2.0 TDI").
     zlecenia_warsztatowe.ZW_DATA_SPRZEDAZY
                                  the date of sale (the work done), copied into the invoice;
                                  for orders made before, their invoice date, the date of sale
                                  their invoice would have stated.
     faktury.FV_DATA_SPRZEDAZY    the invoice's date of sale; for invoices made before, their
                                  issue date, which they printed as the date of sale.
     faktury.FV_F_MPP             split payment, decided once when the invoice is made; for
                                  invoices made before, as they printed it then (over 15 000 zł
                                  with a part on the order).
     faktury.FV_F_OO              reverse charge: the buyer settles the VAT.
     faktury.FV_NAB_KRAJ, FV_NAB_NIP_UE
                                  the buyer's country and EU VAT number.
     faktury.FV_NAB_NIP           17 to 20 characters: a foreign tax number as the customer has it.
     faktury.FV_PODSTAWA_ZW       the basis of exemption of the "zw" positions.
     fv_pozycje.FVP_F_USLUGA      the position is a service (1) or a part (0); unknown for
                                  invoices made before. */

/* Two steps: the columns must be committed before rows can fill them. Should the second step
   fail, the first stays done and the migration is run again from its start: so the first
   adds only the columns that are not there yet (widening a column again changes nothing). */
ALTER TABLE kontrahenci ALTER COLUMN K_NIP TYPE VARCHAR(20);
ALTER TABLE pojazdy ALTER COLUMN P_MODEL TYPE VARCHAR(40);
ALTER TABLE faktury ALTER COLUMN FV_NAB_NIP TYPE VARCHAR(20);

SET TERM ^;
EXECUTE BLOCK AS
    DECLARE tabela VARCHAR(31);
    DECLARE kolumna VARCHAR(31);
    DECLARE typ VARCHAR(64);
BEGIN
    FOR SELECT t, k, d FROM (
            SELECT 'KONTRAHENCI' t, 'K_KRAJ' k, 'VARCHAR(2)' d, 1 n FROM rdb$database
            UNION ALL SELECT 'ZLECENIA_WARSZTATOWE', 'ZW_DATA_SPRZEDAZY', 'DATE', 2
                FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_DATA_SPRZEDAZY', 'DATE', 3 FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_F_MPP', 'SMALLINT DEFAULT 0 NOT NULL', 4
                FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_F_OO', 'SMALLINT DEFAULT 0 NOT NULL', 5
                FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_NAB_KRAJ', 'VARCHAR(2)', 6 FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_NAB_NIP_UE', 'VARCHAR(16)', 7 FROM rdb$database
            UNION ALL SELECT 'FAKTURY', 'FV_PODSTAWA_ZW', 'VARCHAR(256)', 8 FROM rdb$database
            UNION ALL SELECT 'FV_POZYCJE', 'FVP_F_USLUGA', 'SMALLINT', 9 FROM rdb$database)
        ORDER BY n
        INTO :tabela, :kolumna, :typ
    DO
        IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields
                        WHERE rdb$relation_name = :tabela AND rdb$field_name = :kolumna)) THEN
            EXECUTE STATEMENT 'ALTER TABLE ' || tabela || ' ADD ' || kolumna || ' ' || typ;
END^
SET TERM ;^
COMMIT;

UPDATE zlecenia_warsztatowe SET ZW_DATA_SPRZEDAZY = ZW_FAKT_DATA
    WHERE ZW_DATA_SPRZEDAZY IS NULL;
UPDATE faktury SET FV_DATA_SPRZEDAZY = FV_DATA WHERE FV_DATA_SPRZEDAZY IS NULL;
UPDATE faktury SET FV_F_MPP = 1 WHERE FV_BRUTTO > 15000
    AND EXISTS (SELECT 1 FROM zw_pozycje WHERE zwp_zw_id = fv_zw_id AND zwp_f_usluga = 0);
