/* Version 1 as it was made by schema.sql before the columns below were widened and the
   unique NIP dropped, or after (by the upgrade.sql of that time): both end the same.
     zw_pozycje.ZWP_LP         SMALLINT to INTEGER: the ordinal of a new position is the
                               number of all positions plus one and outgrows 16 bits.
     faktury.FV_OSB_WYSTAWCA   40 to 41 characters: a first name of 16, a blank and a
                               surname of 24.
     faktury.FV_BRUTTO_SLOWNIE 128 to 300 characters: the words of any amount an invoice can
                               spell, a million złoty and more included.
     uq_kontrahenci_nip        dropped: branches of one company share their NIP.
     ustawienia                created: the settings the whole workshop shares. */

ALTER TABLE zw_pozycje ALTER COLUMN ZWP_LP TYPE INTEGER;
ALTER TABLE faktury ALTER COLUMN FV_OSB_WYSTAWCA TYPE VARCHAR(41);
ALTER TABLE faktury ALTER COLUMN FV_BRUTTO_SLOWNIE TYPE VARCHAR(300);

SET TERM ^;
EXECUTE BLOCK AS
BEGIN
    IF (EXISTS (SELECT 1 FROM rdb$indices WHERE rdb$index_name = 'UQ_KONTRAHENCI_NIP')) THEN
        EXECUTE STATEMENT 'DROP INDEX uq_kontrahenci_nip';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relations WHERE rdb$relation_name = 'USTAWIENIA')) THEN
        EXECUTE STATEMENT 'CREATE TABLE ustawienia (
    U_KLUCZ    VARCHAR(64) NOT NULL,
    U_WARTOSC  VARCHAR(8000),
    CONSTRAINT pk_ustawienia PRIMARY KEY (U_KLUCZ)
)';
END^
SET TERM ;^
