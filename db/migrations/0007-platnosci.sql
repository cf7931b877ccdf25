/* Payments of invoices and imported bank statements.
     faktury.FV_K_ID                  the buyer's customer record (filled here from the vehicle
                                      owner of the invoice's order).
     zlecenia_warsztatowe.ZW_FORMA_PLATN  "gotówka", "karta" or "przelew"; replaces the transfer
                                      flag ZW_F_PLA_PRZEL.
     wyciagi_pozycje, wplaty          imported statement lines and the payments of invoices.
   Every invoice of an order ticked as paid gets one payment of its gross on the order's payment
   date, so that no invoice paid before turns overdue. */

/* Two steps: the columns and tables must be committed before they are filled. Should the
   second step fail, the first stays done and the migration is run again from its start: so
   the first makes only what is not there yet. */
SET TERM ^;
EXECUTE BLOCK AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields
                    WHERE rdb$relation_name = 'FAKTURY' AND rdb$field_name = 'FV_K_ID')) THEN
        EXECUTE STATEMENT 'ALTER TABLE faktury ADD FV_K_ID INTEGER';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relation_fields
                    WHERE rdb$relation_name = 'ZLECENIA_WARSZTATOWE'
                      AND rdb$field_name = 'ZW_FORMA_PLATN')) THEN
        EXECUTE STATEMENT 'ALTER TABLE zlecenia_warsztatowe'
            || ' ADD ZW_FORMA_PLATN VARCHAR(16) DEFAULT ''gotówka'' NOT NULL';
    IF (NOT EXISTS (SELECT 1 FROM rdb$generators
                    WHERE rdb$generator_name = 'G_WYCIAGI_POZYCJE')) THEN
        EXECUTE STATEMENT 'CREATE GENERATOR g_wyciagi_pozycje';
    IF (NOT EXISTS (SELECT 1 FROM rdb$generators WHERE rdb$generator_name = 'G_WPLATY')) THEN
        EXECUTE STATEMENT 'CREATE GENERATOR g_wplaty';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relations
                    WHERE rdb$relation_name = 'WYCIAGI_POZYCJE')) THEN
        EXECUTE STATEMENT 'CREATE TABLE wyciagi_pozycje ('
            || ' WYP_ID INTEGER NOT NULL,'
            || ' WYP_RACHUNEK VARCHAR(34) NOT NULL,'
            || ' WYP_NR_WYCIAGU VARCHAR(35) NOT NULL,'
            || ' WYP_POZYCJA INTEGER NOT NULL,'
            || ' WYP_DATA DATE NOT NULL,'
            || ' WYP_KWOTA NUMERIC(15, 2) NOT NULL,'
            || ' WYP_OPIS VARCHAR(2000) NOT NULL,'
            || ' WYP_TYTUL VARCHAR(512),'
            || ' WYP_NADAWCA VARCHAR(256),'
            || ' WYP_NADAWCA_RACHUNEK VARCHAR(34),'
            || ' WYP_SKROT VARCHAR(44) NOT NULL,'
            || ' WYP_STAN SMALLINT DEFAULT 0 NOT NULL,'
            || ' WYP_ZAIMPORTOWANO TIMESTAMP NOT NULL,'
            || ' CONSTRAINT pk_wyciagi_pozycje PRIMARY KEY (WYP_ID),'
            || ' CONSTRAINT uq_wyciagi_pozycje_skrot UNIQUE (WYP_SKROT),'
            || ' CONSTRAINT ck_wyp_stan CHECK (WYP_STAN BETWEEN 0 AND 2))';
    IF (NOT EXISTS (SELECT 1 FROM rdb$relations WHERE rdb$relation_name = 'WPLATY')) THEN
        EXECUTE STATEMENT 'CREATE TABLE wplaty ('
            || ' WPL_ID INTEGER NOT NULL,'
            || ' WPL_FV_ID INTEGER NOT NULL,'
            || ' WPL_DATA DATE NOT NULL,'
            || ' WPL_KWOTA NUMERIC(15, 2) NOT NULL,'
            || ' WPL_FORMA VARCHAR(16) NOT NULL,'
            || ' WPL_UWAGI VARCHAR(256),'
            || ' WPL_WYP_ID INTEGER,'
            || ' CONSTRAINT pk_wplaty PRIMARY KEY (WPL_ID))';
END^
SET TERM ;^
COMMIT;

UPDATE zlecenia_warsztatowe SET ZW_FORMA_PLATN = 'przelew' WHERE ZW_F_PLA_PRZEL = 1;
/* A correction's buyer is that of the invoice it corrects. */
UPDATE faktury f SET FV_K_ID = (
    SELECT p.P_K_ID FROM zlecenia_warsztatowe z INNER JOIN pojazdy p ON p.P_ID = z.ZW_P_ID
    WHERE z.ZW_ID = COALESCE(f.FV_ZW_ID,
        (SELECT k.FV_ZW_ID FROM faktury k WHERE k.FV_ID = f.FV_KOR_FV_ID)));
INSERT INTO wplaty (WPL_ID, WPL_FV_ID, WPL_DATA, WPL_KWOTA, WPL_FORMA, WPL_UWAGI)
    SELECT GEN_ID(g_wplaty, 1), f.FV_ID, COALESCE(z.ZW_DATA_ZAPLATY, f.FV_DATA),
        CAST(f.FV_BRUTTO AS NUMERIC(15, 2)),
        IIF(z.ZW_F_PLA_PRZEL = 1, 'przelew', 'gotówka'), 'Zapłacono wg zlecenia'
    FROM faktury f INNER JOIN zlecenia_warsztatowe z ON z.ZW_ID = f.FV_ZW_ID
    WHERE z.ZW_F_ZAPLACONO = 1 AND CAST(f.FV_BRUTTO AS NUMERIC(15, 2)) > 0;

/* The two MT940 layouts of bank statements built in (the import reads a statement by a named
   layout of the settings table): "<" before each numbered subfield of :86: in code page 852,
   and "+" between them in UTF-8. */
INSERT INTO ustawienia (U_KLUCZ, U_WARTOSC) VALUES ('wyciag.profil.MT940 <',
    'kodowanie=CP852' || ASCII_CHAR(10) || 'nadawca=27-29,32,33' || ASCII_CHAR(10)
    || 'rachunek=38' || ASCII_CHAR(10) || 'rodzaj=mt940' || ASCII_CHAR(10) || 'separator=<'
    || ASCII_CHAR(10) || 'tytul=20-25');
INSERT INTO ustawienia (U_KLUCZ, U_WARTOSC) VALUES ('wyciag.profil.MT940 +',
    'kodowanie=UTF-8' || ASCII_CHAR(10) || 'nadawca=32,33' || ASCII_CHAR(10)
    || 'rachunek=38' || ASCII_CHAR(10) || 'rodzaj=mt940' || ASCII_CHAR(10) || 'separator=+'
    || ASCII_CHAR(10) || 'tytul=20-25');

ALTER TABLE zlecenia_warsztatowe DROP ZW_F_PLA_PRZEL;
ALTER TABLE zlecenia_warsztatowe ADD CONSTRAINT ck_zw_forma_platn
    CHECK (ZW_FORMA_PLATN IN ('gotówka', 'karta', 'przelew'));
ALTER TABLE faktury ADD CONSTRAINT fk_faktury_nabywca
    FOREIGN KEY (FV_K_ID) REFERENCES kontrahenci (K_ID);
ALTER TABLE wplaty ADD CONSTRAINT fk_wpl_faktura
    FOREIGN KEY (WPL_FV_ID) REFERENCES faktury (FV_ID);
ALTER TABLE wplaty ADD CONSTRAINT fk_wpl_wyciag
    FOREIGN KEY (WPL_WYP_ID) REFERENCES wyciagi_pozycje (WYP_ID);
ALTER TABLE wplaty ADD CONSTRAINT ck_wpl_forma
    CHECK (WPL_FORMA IN ('gotówka', 'karta', 'przelew'));
ALTER TABLE wplaty ADD CONSTRAINT ck_wpl_kwota
    CHECK (WPL_KWOTA > 0 OR (WPL_KWOTA < 0 AND COALESCE(WPL_UWAGI, '') > ''));
