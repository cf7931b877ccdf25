/* Brings a garo database made with an older schema.sql up to date; running it again on an
   up-to-date database changes nothing. Every change widens a column or drops a constraint,
   so no value is lost and the program works on the database before and after it.
     zw_pozycje.ZWP_LP         SMALLINT to INTEGER: the ordinal of a new position is the
                               number of all positions plus one and outgrows 16 bits.
     faktury.FV_OSB_WYSTAWCA   40 to 41 characters: a first name of 16, a blank and a
                               surname of 24.
     faktury.FV_BRUTTO_SLOWNIE 128 to 300 characters: the words of any amount an invoice can
                               spell, a million złoty and more included.
     uq_kontrahenci_nip        dropped: branches of one company share their NIP.
     ustawienia                created: the settings the whole workshop shares.
     invoices in law           (db/migrations/0003-invoices-in-law.sql): K_NIP, P_MODEL and
                               FV_NAB_NIP widened; the customer's country, the sale date of
                               orders and invoices, the invoice's split-payment and
                               reverse-charge marks, buyer country and EU VAT number, basis of
                               exemption, and the service mark of invoice positions added. */

ALTER TABLE zw_pozycje ALTER COLUMN ZWP_LP TYPE INTEGER;
ALTER TABLE faktury ALTER COLUMN FV_OSB_WYSTAWCA TYPE VARCHAR(41);
ALTER TABLE faktury ALTER COLUMN FV_BRUTTO_SLOWNIE TYPE VARCHAR(300);
COMMIT;

SET TERM ^;
EXECUTE BLOCK AS
BEGIN
    IF (EXISTS (SELECT 1 FROM rdb$indices WHERE rdb$index_name = 'UQ_KONTRAHENCI_NIP')) THEN
        EXECUTE STATEMENT 'DROP INDEX uq_kontrahenci_nip';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relations WHERE rdb$relation_name = 'USTAWIENIA')) THEN
        EXECUTE STATEMENT 'CREATE TABLE ustawienia (U_KLUCZ VARCHAR(64) NOT NULL,
            U_WARTOSC VARCHAR(8000), CONSTRAINT pk_ustawienia PRIMARY KEY (U_KLUCZ))';
END^
SET TERM ;^

COMMIT;

/* Invoices in law: the same changes as db/migrations/0003-invoices-in-law.sql, each made only
   when it is not there yet. */
ALTER TABLE kontrahenci ALTER COLUMN K_NIP TYPE VARCHAR(20);
ALTER TABLE pojazdy ALTER COLUMN P_MODEL TYPE VARCHAR(40);
ALTER TABLE faktury ALTER COLUMN FV_NAB_NIP TYPE VARCHAR(20);
COMMIT;

SET TERM ^;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields WHERE rdb$relation_name = 'KONTRAHENCI'
                    AND rdb$field_name = 'K_KRAJ')) THEN
        EXECUTE STATEMENT 'ALTER TABLE kontrahenci ADD K_KRAJ VARCHAR(2)';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields
                    WHERE rdb$relation_name = 'ZLECENIA_WARSZTATOWE'
                    AND rdb$field_name = 'ZW_DATA_SPRZEDAZY')) THEN
        EXECUTE STATEMENT 'ALTER TABLE zlecenia_warsztatowe ADD ZW_DATA_SPRZEDAZY DATE';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields WHERE rdb$relation_name = 'FAKTURY'
                    AND rdb$field_name = 'FV_DATA_SPRZEDAZY')) THEN
        EXECUTE STATEMENT 'ALTER TABLE faktury ADD FV_DATA_SPRZEDAZY DATE';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields WHERE rdb$relation_name = 'FAKTURY'
                    AND rdb$field_name = 'FV_F_MPP')) THEN
        EXECUTE STATEMENT 'ALTER TABLE faktury ADD FV_F_MPP SMALLINT DEFAULT 0 NOT NULL';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields WHERE rdb$relation_name = 'FAKTURY'
                    AND rdb$field_name = 'FV_F_OO')) THEN
        EXECUTE STATEMENT 'ALTER TABLE faktury ADD FV_F_OO SMALLINT DEFAULT 0 NOT NULL';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields WHERE rdb$relation_name = 'FAKTURY'
                    AND rdb$field_name = 'FV_NAB_KRAJ')) THEN
        EXECUTE STATEMENT 'ALTER TABLE faktury ADD FV_NAB_KRAJ VARCHAR(2)';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields WHERE rdb$relation_name = 'FAKTURY'
                    AND rdb$field_name = 'FV_NAB_NIP_UE')) THEN
        EXECUTE STATEMENT 'ALTER TABLE faktury ADD FV_NAB_NIP_UE VARCHAR(16)';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields WHERE rdb$relation_name = 'FAKTURY'
                    AND rdb$field_name = 'FV_PODSTAWA_ZW')) THEN
        EXECUTE STATEMENT 'ALTER TABLE faktury ADD FV_PODSTAWA_ZW VARCHAR(256)';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields WHERE rdb$relation_name = 'FV_POZYCJE'
                    AND rdb$field_name = 'FVP_F_USLUGA')) THEN
        EXECUTE STATEMENT 'ALTER TABLE fv_pozycje ADD FVP_F_USLUGA SMALLINT';
END^
SET TERM ;^
COMMIT;

/* Invoices made before keep what they printed: their issue date as the date of sale, split
   payment over 15 000 zł with a part on the order. Only rows not yet filled are touched. */
UPDATE faktury SET FV_DATA_SPRZEDAZY = FV_DATA WHERE FV_DATA_SPRZEDAZY IS NULL;
UPDATE faktury SET FV_F_MPP = 1 WHERE FV_F_MPP = 0 AND FV_NAB_KRAJ IS NULL AND FV_BRUTTO > 15000
    AND EXISTS (SELECT 1 FROM zw_pozycje WHERE zwp_zw_id = fv_zw_id AND zwp_f_usluga = 0);
COMMIT;
