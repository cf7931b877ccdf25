/* garo database: fifteen tables, one generator per table, the shared settings and the
   versions of the schema (invoices and their corrections share faktury). Created with
   DEFAULT CHARACTER SET WIN1250 (see db/create-db).

   Every change of this schema comes with a migration, db/migrations/NNNN-short-name.sql,
   that makes the same change to a database made before it, and raises the version recorded
   at the end of this file to NNNN.

   Unique constraints beyond the keys (a duplicate is refused with SQLCODE -803, which the
   program reports as "... o takim kluczu już istnieje."):
     kontrahenci       K_PESEL when not empty (not K_NIP: branches of one company share
                       their NIP; the program asks before saving a NIP another customer has)
     pojazdy           P_NR_REJ (number plate)
     asortyment        A_KOD
     jednostki_miary   JM_SKROT
     stawki_vat        SVAT_KOD
     marki             M_NAZWA
     punkty_uslugowe   PUS_NAZWA
     zlecenia_warsztatowe ZW_NR
     faktury           FV_NR, FV_ZW_ID (one invoice per work order; a correction
                       invoice has no order of its own: FV_ZW_ID NULL)
     auto_gen_nr       AGN_OBJECT + AGN_PREFIX + AGN_SUFFIX
   Deleting: positions go with their work order, invoice positions with their invoice
   (ON DELETE CASCADE); every other reference refuses the delete, so a work order that has an
   invoice cannot be deleted. */

CREATE GENERATOR g_kontrahenci;
CREATE GENERATOR g_pojazdy;
CREATE GENERATOR g_asortyment;
CREATE GENERATOR g_mechanicy;
CREATE GENERATOR g_jednostki_miary;
CREATE GENERATOR g_stawki_vat;
CREATE GENERATOR g_marki;
CREATE GENERATOR g_punkty_uslugowe;
CREATE GENERATOR g_auto_gen_nr;
CREATE GENERATOR g_zlecenia_warsztatowe;
CREATE GENERATOR g_zw_pozycje;
CREATE GENERATOR g_faktury;
CREATE GENERATOR g_fv_pozycje;
CREATE GENERATOR g_planowane_uslugi;
CREATE GENERATOR g_wyciagi_pozycje;
CREATE GENERATOR g_wplaty;

CREATE TABLE kontrahenci (
    K_ID               INTEGER NOT NULL,
    K_FIRMA            VARCHAR(128) NOT NULL,
    K_NAZWA            VARCHAR(40) NOT NULL,
    K_IMIE             VARCHAR(16),
    K_NAZWISKO         VARCHAR(24) NOT NULL,
    K_NIP              VARCHAR(20),
    K_NIP_UE           VARCHAR(16),
    K_PESEL            VARCHAR(11),
    K_TEL              VARCHAR(16),
    K_TEL_KOM          VARCHAR(16),
    K_EMAIL            VARCHAR(128),
    K_WWW              VARCHAR(128),
    K_MIEJSCOWOSC      VARCHAR(64),
    K_ULICA            VARCHAR(64),
    K_NR_DOMU          VARCHAR(4),
    K_NR_LOKALU        VARCHAR(4),
    K_KOD_POCZTOWY     VARCHAR(6),
    K_POCZTA           VARCHAR(64),
    K_F_KLIENT         SMALLINT NOT NULL,
    K_F_DOSTAWCA       SMALLINT NOT NULL,
    K_RABAT_PROCENT    DOUBLE PRECISION,
    K_BANK             VARCHAR(128),
    K_BANK_RACHUNEK    VARCHAR(128),
    K_FAX              VARCHAR(16),
    K_F_PRZEDSIEBIORCA SMALLINT NOT NULL,
    K_F_PRODUCENT      SMALLINT NOT NULL,
    /* ISO country code; empty is Poland. */
    K_KRAJ             VARCHAR(2),
    CONSTRAINT pk_kontrahenci PRIMARY KEY (K_ID)
);
/* An empty PESEL is no number at all, so only filled-in ones must be unique. */
CREATE UNIQUE INDEX uq_kontrahenci_pesel ON kontrahenci COMPUTED BY (NULLIF(TRIM(K_PESEL), ''));

CREATE TABLE marki (
    M_ID     INTEGER NOT NULL,
    M_NAZWA  VARCHAR(32) NOT NULL,
    CONSTRAINT pk_marki PRIMARY KEY (M_ID),
    CONSTRAINT uq_marki_nazwa UNIQUE (M_NAZWA)
);

CREATE TABLE pojazdy (
    P_ID           INTEGER NOT NULL,
    P_NR_REJ       VARCHAR(32) NOT NULL,
    P_K_ID         INTEGER NOT NULL,
    P_M_ID         INTEGER NOT NULL,
    P_MODEL        VARCHAR(40),
    P_SILNIK       VARCHAR(16),
    P_ROK_PROD     INTEGER,
    P_NR_NADWOZIA  VARCHAR(64),
    P_NR_SILNIKA   VARCHAR(64),
    P_F_CIEZAROWY  SMALLINT NOT NULL,
    CONSTRAINT pk_pojazdy PRIMARY KEY (P_ID),
    CONSTRAINT uq_pojazdy_nr_rej UNIQUE (P_NR_REJ),
    CONSTRAINT fk_pojazdy_kontrahent FOREIGN KEY (P_K_ID) REFERENCES kontrahenci (K_ID),
    CONSTRAINT fk_pojazdy_marka FOREIGN KEY (P_M_ID) REFERENCES marki (M_ID)
);

CREATE TABLE jednostki_miary (
    JM_ID     INTEGER NOT NULL,
    JM_SKROT  VARCHAR(16) NOT NULL,
    JM_NAZWA  VARCHAR(24) NOT NULL,
    CONSTRAINT pk_jednostki_miary PRIMARY KEY (JM_ID),
    CONSTRAINT uq_jednostki_miary_skrot UNIQUE (JM_SKROT)
);

CREATE TABLE stawki_vat (
    SVAT_ID       INTEGER NOT NULL,
    SVAT_KOD      VARCHAR(16) NOT NULL,
    SVAT_WARTOSC  DOUBLE PRECISION NOT NULL,
    CONSTRAINT pk_stawki_vat PRIMARY KEY (SVAT_ID),
    CONSTRAINT uq_stawki_vat_kod UNIQUE (SVAT_KOD)
);

CREATE TABLE asortyment (
    A_ID              INTEGER NOT NULL,
    A_NAZWA           VARCHAR(128) NOT NULL,
    A_KOD             VARCHAR(24) NOT NULL,
    A_EAN13           VARCHAR(13),
    A_F_USLUGA        SMALLINT NOT NULL,
    A_JM_ID           INTEGER NOT NULL,
    A_CENA            DOUBLE PRECISION NOT NULL,
    A_K_PRODUCENT_ID  INTEGER,
    A_K_DOSTAWCA_ID   INTEGER,
    A_OPIS            VARCHAR(255),
    A_SVAT_ID         INTEGER NOT NULL,
    /* A vehicle or a part of one (CN 8701-8708): sold on its own, the invoice is GTU_07. */
    A_F_GTU07         SMALLINT DEFAULT 0 NOT NULL,
    CONSTRAINT pk_asortyment PRIMARY KEY (A_ID),
    CONSTRAINT uq_asortyment_kod UNIQUE (A_KOD),
    CONSTRAINT fk_asortyment_jm FOREIGN KEY (A_JM_ID) REFERENCES jednostki_miary (JM_ID),
    CONSTRAINT fk_asortyment_svat FOREIGN KEY (A_SVAT_ID) REFERENCES stawki_vat (SVAT_ID),
    CONSTRAINT fk_asortyment_producent FOREIGN KEY (A_K_PRODUCENT_ID)
        REFERENCES kontrahenci (K_ID),
    CONSTRAINT fk_asortyment_dostawca FOREIGN KEY (A_K_DOSTAWCA_ID)
        REFERENCES kontrahenci (K_ID)
);

CREATE TABLE mechanicy (
    MCH_ID         INTEGER NOT NULL,
    MCH_IMIE       VARCHAR(16) NOT NULL,
    MCH_NAZWISKO   VARCHAR(24) NOT NULL,
    MCH_F_AKTYWNY  SMALLINT NOT NULL,
    CONSTRAINT pk_mechanicy PRIMARY KEY (MCH_ID)
);

CREATE TABLE punkty_uslugowe (
    PUS_ID     INTEGER NOT NULL,
    PUS_NAZWA  VARCHAR(16) NOT NULL,
    CONSTRAINT pk_punkty_uslugowe PRIMARY KEY (PUS_ID),
    CONSTRAINT uq_punkty_uslugowe_nazwa UNIQUE (PUS_NAZWA)
);

CREATE TABLE zlecenia_warsztatowe (
    ZW_ID              INTEGER NOT NULL,
    ZW_NR              VARCHAR(16) NOT NULL,
    ZW_DATA            DATE NOT NULL,
    ZW_TERM_REALIZ     DATE,
    ZW_F_ZAKONCZONE    SMALLINT NOT NULL,
    ZW_F_CZEKA_NA_CZE  SMALLINT NOT NULL,
    ZW_F_GWARANCYJNE   SMALLINT NOT NULL,
    ZW_F_JAZDA_PR      SMALLINT NOT NULL,
    ZW_F_FAKTURA       SMALLINT NOT NULL,
    ZW_PRZEGLAD        VARCHAR(32),
    ZW_AWARIA          VARCHAR(32),
    ZW_F_PRZEGLAD      VARCHAR(1) NOT NULL,
    ZW_F_NIEZGL        SMALLINT NOT NULL,
    ZW_KOSZT_SZAC      DOUBLE PRECISION,
    ZW_KOSZT_MAX       DOUBLE PRECISION,
    ZW_OPIS_CZYN       VARCHAR(512),
    ZW_UWAGI           VARCHAR(512),
    ZW_MCH_ID          INTEGER,
    ZW_STAN_LICZNIKA   INTEGER,
    ZW_P_ID            INTEGER,
    ZW_PLA_TERMIN      DATE,
    ZW_F_ZAPLACONO     SMALLINT NOT NULL,
    ZW_FAKT_DATA       DATE,
    ZW_FAKT_NR         VARCHAR(16),
    ZW_DATA_ZAPLATY    DATE,
    ZW_RABAT_PROCENT   DOUBLE PRECISION DEFAULT 0 NOT NULL,
    ZW_DATA_SPRZEDAZY  DATE,
    /* How the customer pays: "gotówka", "karta" or "przelew" (the invoice copies it). */
    ZW_FORMA_PLATN     VARCHAR(16) DEFAULT 'gotówka' NOT NULL,
    CONSTRAINT pk_zlecenia_warsztatowe PRIMARY KEY (ZW_ID),
    CONSTRAINT uq_zlecenia_warsztatowe_nr UNIQUE (ZW_NR),
    CONSTRAINT fk_zw_mechanik FOREIGN KEY (ZW_MCH_ID) REFERENCES mechanicy (MCH_ID),
    CONSTRAINT fk_zw_pojazd FOREIGN KEY (ZW_P_ID) REFERENCES pojazdy (P_ID),
    CONSTRAINT ck_zw_forma_platn CHECK (ZW_FORMA_PLATN IN ('gotówka', 'karta', 'przelew'))
);
/* The lists of orders and invoices open on the last days: the database finds those days
   without reading every row. */
CREATE INDEX ix_zlecenia_warsztatowe_data ON zlecenia_warsztatowe (ZW_DATA);

CREATE TABLE zw_pozycje (
    ZWP_ID               INTEGER NOT NULL,
    ZWP_F_USLUGA         SMALLINT NOT NULL,
    ZWP_ZW_ID            INTEGER NOT NULL,
    /* INTEGER: the ordinal grows with the whole table (count + 1), past any 16-bit limit. */
    ZWP_LP               INTEGER NOT NULL,
    ZWP_A_ID             INTEGER NOT NULL,
    ZWP_A_KOD            VARCHAR(24) NOT NULL,
    ZWP_A_NAZWA          VARCHAR(128) NOT NULL,
    ZWP_ILOSC            DOUBLE PRECISION NOT NULL,
    ZWA_JM_SKROT         VARCHAR(16) NOT NULL,
    ZWP_CENA             DOUBLE PRECISION NOT NULL,
    ZWP_VAT_PROCENT      DOUBLE PRECISION NOT NULL,
    ZWP_WARTOSC_NETTO    DOUBLE PRECISION NOT NULL,
    ZWP_OPIS             VARCHAR(64),
    ZWP_WARTOSC_NETTO_R  DOUBLE PRECISION NOT NULL,
    ZWP_SVAT_ID          INTEGER NOT NULL,
    CONSTRAINT pk_zw_pozycje PRIMARY KEY (ZWP_ID),
    CONSTRAINT fk_zwp_zlecenie FOREIGN KEY (ZWP_ZW_ID) REFERENCES zlecenia_warsztatowe (ZW_ID)
        ON DELETE CASCADE,
    CONSTRAINT fk_zwp_asortyment FOREIGN KEY (ZWP_A_ID) REFERENCES asortyment (A_ID),
    CONSTRAINT fk_zwp_svat FOREIGN KEY (ZWP_SVAT_ID) REFERENCES stawki_vat (SVAT_ID)
);

CREATE TABLE faktury (
    FV_ID              INTEGER NOT NULL,
    /* The order of a VAT invoice; NULL for a correction invoice, which names the invoice it
       corrects in FV_KOR_FV_ID instead. */
    FV_ZW_ID           INTEGER,
    FV_NR              VARCHAR(16) NOT NULL,
    FV_DATA            DATE NOT NULL,
    FV_TERM_PLATN_DN   SMALLINT NOT NULL,
    FV_DATA_PLATN      DATE NOT NULL,
    FV_FORMA_PLATN     VARCHAR(32),
    /* Wide enough for the words of any amount the invoice can spell (under 10^15 zł), and
       for a first name of 16, a blank and a surname of 24: copies are never cut. */
    FV_BRUTTO_SLOWNIE  VARCHAR(300),
    FV_OSB_WYSTAWCA    VARCHAR(41),
    FV_BANK            VARCHAR(128),
    FV_BANK_RACHUNEK   VARCHAR(128),
    FV_SP_NAZWA        VARCHAR(128) NOT NULL,
    FV_SP_ADRES        VARCHAR(80) NOT NULL,
    FV_SP_KOD_POCZTA   VARCHAR(72) NOT NULL,
    FV_SP_NIP          VARCHAR(16) NOT NULL,
    FV_NAB_NAZWA       VARCHAR(128) NOT NULL,
    FV_NAB_ADRES       VARCHAR(80) NOT NULL,
    FV_NAB_KOD_POCZTA  VARCHAR(72) NOT NULL,
    /* Empty for a private buyer; a foreign tax number as the customer has it. */
    FV_NAB_NIP         VARCHAR(20) NOT NULL,
    FV_RABAT_PROCENT   DOUBLE PRECISION NOT NULL,
    FV_NETTO           DOUBLE PRECISION NOT NULL,
    FV_NETTO_R         DOUBLE PRECISION NOT NULL,
    FV_KWOTA_VAT       DOUBLE PRECISION NOT NULL,
    FV_BRUTTO          DOUBLE PRECISION NOT NULL,
    FV_DATA_SPRZEDAZY  DATE,
    /* Split payment and reverse charge, decided when the invoice is made. */
    FV_F_MPP           SMALLINT DEFAULT 0 NOT NULL,
    FV_F_OO            SMALLINT DEFAULT 0 NOT NULL,
    FV_NAB_KRAJ        VARCHAR(2),
    FV_NAB_NIP_UE      VARCHAR(16),
    /* The basis of exemption of the "zw" positions. */
    FV_PODSTAWA_ZW     VARCHAR(256),
    /* A correction invoice (faktura korygująca): the invoice it corrects (never another
       correction: corrections of one invoice follow each other in the order of their keys,
       each from the state the one before left), the reason and the kind of its effect in the
       VAT records (1 at the date of the corrected invoice, 2 at the date of the correction,
       3 at another date). Its amounts FV_NETTO ... FV_BRUTTO are the differences. */
    FV_KOR_FV_ID       INTEGER,
    FV_KOR_PRZYCZYNA   VARCHAR(256),
    FV_KOR_TYP         SMALLINT,
    /* The buyer's customer record, set when the invoice is made (for a correction, that of
       the invoice it corrects): balances and matching of payments follow the buyer, not the
       vehicle, which may change hands. */
    FV_K_ID            INTEGER,
    /* GTU_07 (vehicle parts sold on their own), decided when the invoice is made; issued
       during an announced failure of KSeF (OFF); the KSeF number of an invoice uploaded to
       KSeF by hand. */
    FV_F_GTU07         SMALLINT DEFAULT 0 NOT NULL,
    FV_F_OFF           SMALLINT DEFAULT 0 NOT NULL,
    FV_NR_KSEF         VARCHAR(36),
    CONSTRAINT pk_faktury PRIMARY KEY (FV_ID),
    CONSTRAINT uq_faktury_nr UNIQUE (FV_NR),
    CONSTRAINT uq_faktury_zlecenie UNIQUE (FV_ZW_ID),
    CONSTRAINT fk_faktury_zlecenie FOREIGN KEY (FV_ZW_ID) REFERENCES zlecenia_warsztatowe (ZW_ID),
    CONSTRAINT fk_faktury_korygowana FOREIGN KEY (FV_KOR_FV_ID) REFERENCES faktury (FV_ID),
    CONSTRAINT fk_faktury_nabywca FOREIGN KEY (FV_K_ID) REFERENCES kontrahenci (K_ID),
    CONSTRAINT ck_faktury_rodzaj CHECK ((FV_ZW_ID IS NOT NULL AND FV_KOR_FV_ID IS NULL)
        OR (FV_ZW_ID IS NULL AND FV_KOR_FV_ID IS NOT NULL AND FV_KOR_TYP BETWEEN 1 AND 3
            AND FV_KOR_PRZYCZYNA > ''))
);
CREATE INDEX ix_faktury_data ON faktury (FV_DATA);

CREATE TABLE fv_pozycje (
    FVP_ID               INTEGER NOT NULL,
    FVP_FV_ID            INTEGER NOT NULL,
    FVP_LP               SMALLINT NOT NULL,
    FVP_KOD_TOW_US       VARCHAR(24) NOT NULL,
    FVP_NAZ_TOW_US       VARCHAR(128) NOT NULL,
    FVP_CENA             DOUBLE PRECISION NOT NULL,
    FVP_ILOSC            DOUBLE PRECISION NOT NULL,
    FVP_JM               VARCHAR(16) NOT NULL,
    FVP_NETTO            DOUBLE PRECISION NOT NULL,
    FVP_NETTO_R          DOUBLE PRECISION NOT NULL,
    FVP_STAWKA_VAT_STR   VARCHAR(16) NOT NULL,
    FVP_STAWKA_VAT_FRAC  DOUBLE PRECISION NOT NULL,
    FVP_KWOTA_VAT        DOUBLE PRECISION NOT NULL,
    FVP_BRUTTO           DOUBLE PRECISION NOT NULL,
    /* 1 a service, 0 a part or material; NULL on invoices made before it was kept. */
    FVP_F_USLUGA         SMALLINT,
    /* 1 on a correction invoice's row of the state before the correction; its rows of the
       state after it, and every row of an invoice, hold 0. */
    FVP_F_PRZED          SMALLINT DEFAULT 0 NOT NULL,
    CONSTRAINT pk_fv_pozycje PRIMARY KEY (FVP_ID),
    CONSTRAINT fk_fvp_faktura FOREIGN KEY (FVP_FV_ID) REFERENCES faktury (FV_ID)
        ON DELETE CASCADE
);

/* What KSeF knows of each invoice: the exact FA(3) document made once when the invoice was
   issued (every send and every printed verification code uses these bytes, never a document
   made again), its SHA-256 in Base64, and how far sending has gone.
     KF_STATUS  0 do wysłania, 1 wysłana (inside a session: KSeF may have it), 2 przyjęta,
                3 odrzucona
     KF_SESJA_REF, KF_FAKTURA_REF  the session and invoice reference numbers of the last
                send, so that a send broken off (the program killed) is looked up, not
                repeated.
   An invoice inside a session or accepted cannot be deleted (trigger faktury_bd): a sent
   invoice is corrected, never deleted. */
CREATE TABLE ksef_faktury (
    KF_FV_ID          INTEGER NOT NULL,
    KF_XML            BLOB SUB_TYPE BINARY NOT NULL,
    KF_SHA256         VARCHAR(44) NOT NULL,
    KF_STATUS         SMALLINT DEFAULT 0 NOT NULL,
    KF_NR_KSEF        VARCHAR(36),
    KF_DATA_PRZYJECIA TIMESTAMP,
    KF_UPO            BLOB SUB_TYPE BINARY,
    KF_BLAD_KOD       INTEGER,
    KF_BLAD_OPIS      VARCHAR(2000),
    KF_SESJA_REF      VARCHAR(36),
    KF_FAKTURA_REF    VARCHAR(36),
    KF_WYSLANO        TIMESTAMP,
    CONSTRAINT pk_ksef_faktury PRIMARY KEY (KF_FV_ID),
    CONSTRAINT fk_kf_faktura FOREIGN KEY (KF_FV_ID) REFERENCES faktury (FV_ID)
        ON DELETE CASCADE,
    CONSTRAINT ck_kf_status CHECK (KF_STATUS BETWEEN 0 AND 3)
);

/* The incoming lines of imported bank statements. A line is recognised by its fingerprint
   WYP_SKROT (the SHA-256, in Base64, of the own account, statement number, position, date,
   amount and details), so that a statement read again books nothing twice.
     WYP_STAN  0 czeka (not settled yet), 1 rozliczona (its payments are booked),
               2 nie dotyczy faktur */
CREATE TABLE wyciagi_pozycje (
    WYP_ID               INTEGER NOT NULL,
    WYP_RACHUNEK         VARCHAR(34) NOT NULL,
    WYP_NR_WYCIAGU       VARCHAR(35) NOT NULL,
    WYP_POZYCJA          INTEGER NOT NULL,
    WYP_DATA             DATE NOT NULL,
    WYP_KWOTA            NUMERIC(15, 2) NOT NULL,
    WYP_OPIS             VARCHAR(2000) NOT NULL,
    WYP_TYTUL            VARCHAR(512),
    WYP_NADAWCA          VARCHAR(256),
    WYP_NADAWCA_RACHUNEK VARCHAR(34),
    WYP_SKROT            VARCHAR(44) NOT NULL,
    WYP_STAN             SMALLINT DEFAULT 0 NOT NULL,
    WYP_ZAIMPORTOWANO    TIMESTAMP NOT NULL,
    CONSTRAINT pk_wyciagi_pozycje PRIMARY KEY (WYP_ID),
    CONSTRAINT uq_wyciagi_pozycje_skrot UNIQUE (WYP_SKROT),
    CONSTRAINT ck_wyp_stan CHECK (WYP_STAN BETWEEN 0 AND 2)
);

/* Payments of an invoice (never of a correction: what the corrections change is due on the
   invoice they correct). A refund is a negative amount and always says why. */
CREATE TABLE wplaty (
    WPL_ID      INTEGER NOT NULL,
    WPL_FV_ID   INTEGER NOT NULL,
    WPL_DATA    DATE NOT NULL,
    WPL_KWOTA   NUMERIC(15, 2) NOT NULL,
    WPL_FORMA   VARCHAR(16) NOT NULL,
    WPL_UWAGI   VARCHAR(256),
    WPL_WYP_ID  INTEGER,
    CONSTRAINT pk_wplaty PRIMARY KEY (WPL_ID),
    CONSTRAINT fk_wpl_faktura FOREIGN KEY (WPL_FV_ID) REFERENCES faktury (FV_ID),
    CONSTRAINT fk_wpl_wyciag FOREIGN KEY (WPL_WYP_ID) REFERENCES wyciagi_pozycje (WYP_ID),
    CONSTRAINT ck_wpl_forma CHECK (WPL_FORMA IN ('gotówka', 'karta', 'przelew')),
    CONSTRAINT ck_wpl_kwota
        CHECK (WPL_KWOTA > 0 OR (WPL_KWOTA < 0 AND COALESCE(WPL_UWAGI, '') > ''))
);

CREATE TABLE planowane_uslugi (
    PU_ID             INTEGER NOT NULL,
    PU_DATA           TIMESTAMP NOT NULL,
    PU_DATA_REJESTR   TIMESTAMP NOT NULL,
    PU_MCH_ID         INTEGER,
    PU_PUS_ID         INTEGER,
    PU_P_ID           INTEGER,
    PU_NOTATKA        VARCHAR(512),
    PU_DANE_KLIENTA   VARCHAR(512),
    PU_CZAS_TRWANIA   DOUBLE PRECISION,
    CONSTRAINT pk_planowane_uslugi PRIMARY KEY (PU_ID),
    CONSTRAINT fk_pu_mechanik FOREIGN KEY (PU_MCH_ID) REFERENCES mechanicy (MCH_ID),
    CONSTRAINT fk_pu_punkt FOREIGN KEY (PU_PUS_ID) REFERENCES punkty_uslugowe (PUS_ID),
    CONSTRAINT fk_pu_pojazd FOREIGN KEY (PU_P_ID) REFERENCES pojazdy (P_ID)
);

/* Numbering series. An unused prefix or suffix is the empty text, never NULL. */
CREATE TABLE auto_gen_nr (
    AGN_ID         INTEGER NOT NULL,
    AGN_OBJECT     VARCHAR(64) NOT NULL,
    AGN_PREFIX     VARCHAR(16) DEFAULT '',
    AGN_SUFFIX     VARCHAR(16) DEFAULT '',
    AGN_SEPARATOR  VARCHAR(1),
    AGN_NR         INTEGER NOT NULL,
    CONSTRAINT pk_auto_gen_nr PRIMARY KEY (AGN_ID),
    CONSTRAINT uq_auto_gen_nr_seria UNIQUE (AGN_OBJECT, AGN_PREFIX, AGN_SUFFIX)
);

/* Settings the whole workshop shares, whichever workstation changes them: one text per key.
   Keys are written in lower case with dots ("faktura.podstawa_zwolnienia"). */
CREATE TABLE ustawienia (
    U_KLUCZ    VARCHAR(64) NOT NULL,
    U_WARTOSC  VARCHAR(8000),
    CONSTRAINT pk_ustawienia PRIMARY KEY (U_KLUCZ)
);

/* The months exported as JPK_V7M, one row per export: a second export of a month is a
   correction of the first (CelZlozenia 2). */
CREATE TABLE jpk_eksporty (
    JPK_ROK      SMALLINT NOT NULL,
    JPK_MIESIAC  SMALLINT NOT NULL,
    JPK_DATA     TIMESTAMP NOT NULL,
    JPK_CEL      SMALLINT NOT NULL,
    CONSTRAINT pk_jpk_eksporty PRIMARY KEY (JPK_ROK, JPK_MIESIAC, JPK_DATA)
);

/* The versions of the schema, one row per migration (db/migrations); the highest number is
   the version. A database made here starts at the latest one, recorded at the end. */
CREATE TABLE migracje (
    MG_NR       INTEGER NOT NULL,
    MG_NAZWA    VARCHAR(64) NOT NULL,
    MG_DATA     TIMESTAMP NOT NULL,
    MG_PROGRAM  VARCHAR(64),
    CONSTRAINT pk_migracje PRIMARY KEY (MG_NR)
);

CREATE EXCEPTION e_faktura_w_ksef
    'Faktura została wysłana do KSeF i nie można jej usunąć. Wysłaną fakturę się koryguje (fakturą korygującą), a nie usuwa.';
CREATE EXCEPTION e_faktura_skorygowana
    'Do faktury wystawiono fakturę korygującą i nie można jej usunąć.';

SET TERM ^ ;
CREATE TRIGGER faktury_bd FOR faktury ACTIVE BEFORE DELETE POSITION 0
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

SET TERM ^ ;
CREATE TRIGGER auto_gen_nr_bi FOR auto_gen_nr ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.AGN_ID IS NULL) THEN
        NEW.AGN_ID = GEN_ID(g_auto_gen_nr, 1);
END^
SET TERM ; ^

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

CREATE GENERATOR g_przypomnienia_rodzaje;
CREATE GENERATOR g_przypomnienia_kontakty;
CREATE GENERATOR g_zgody;
CREATE GENERATOR g_poczta_wyslana;

/* Service reminders. A kind (przypomnienia_rodzaje) is what brings a customer back:
     PR_RODZAJ 0  every PR_KM kilometres and/or PR_MIESIACE months, whichever comes first;
               1  a date typed per vehicle (technical inspection, end of the OC policy), never
                  computed;
               2  the tyre seasons (the spring and autumn days in the settings), only for
                  vehicles that had one of its items on an order or are switched on for it.
   A finished work order of the vehicle with one of the kind's catalogue items
   (przypomnienia_asortyment) fulfils it and starts the next interval from that order. */
CREATE TABLE przypomnienia_rodzaje (
    PR_ID         INTEGER NOT NULL,
    PR_NAZWA      VARCHAR(64) NOT NULL,
    PR_RODZAJ     SMALLINT DEFAULT 0 NOT NULL,
    PR_KM         INTEGER,
    PR_MIESIACE   INTEGER,
    PR_F_AKTYWNY  SMALLINT DEFAULT 1 NOT NULL,
    CONSTRAINT pk_przypomnienia_rodzaje PRIMARY KEY (PR_ID),
    CONSTRAINT uq_przypomnienia_rodzaje_nazwa UNIQUE (PR_NAZWA),
    CONSTRAINT ck_pr_rodzaj CHECK (PR_RODZAJ BETWEEN 0 AND 2),
    CONSTRAINT ck_pr_interwal CHECK (PR_KM > 0 OR PR_MIESIACE > 0 OR PR_RODZAJ <> 0)
);

CREATE TABLE przypomnienia_asortyment (
    PRA_PR_ID  INTEGER NOT NULL,
    PRA_A_ID   INTEGER NOT NULL,
    CONSTRAINT pk_przypomnienia_asortyment PRIMARY KEY (PRA_PR_ID, PRA_A_ID),
    CONSTRAINT fk_pra_rodzaj FOREIGN KEY (PRA_PR_ID)
        REFERENCES przypomnienia_rodzaje (PR_ID)
        ON DELETE CASCADE,
    CONSTRAINT fk_pra_asortyment FOREIGN KEY (PRA_A_ID) REFERENCES asortyment (A_ID)
        ON DELETE CASCADE
);

/* What one vehicle has of a kind beyond its orders:
     PRP_TERMIN, PRP_TERMIN_WPISANO  the typed date and the day it was typed: a fulfilment
                   after that day closes it until the next date is typed;
     PRP_INDZIEJ_DATA, PRP_INDZIEJ_LICZNIK  "wykonano gdzie indziej": the date and odometer
                   the customer gave, counted as a fulfilment;
     PRP_F_WLACZONE  switched on (the tyre seasons without a tyre item on an order);
     PRP_F_WSTRZYMANE  stopped: the vehicle was sold or scrapped. */
CREATE TABLE przypomnienia_pojazdy (
    PRP_P_ID             INTEGER NOT NULL,
    PRP_PR_ID            INTEGER NOT NULL,
    PRP_TERMIN           DATE,
    PRP_TERMIN_WPISANO   DATE,
    PRP_INDZIEJ_DATA     DATE,
    PRP_INDZIEJ_LICZNIK  INTEGER,
    PRP_F_WLACZONE       SMALLINT DEFAULT 0 NOT NULL,
    PRP_F_WSTRZYMANE     SMALLINT DEFAULT 0 NOT NULL,
    CONSTRAINT pk_przypomnienia_pojazdy PRIMARY KEY (PRP_P_ID, PRP_PR_ID),
    CONSTRAINT fk_prp_pojazd FOREIGN KEY (PRP_P_ID) REFERENCES pojazdy (P_ID) ON DELETE CASCADE,
    CONSTRAINT fk_prp_rodzaj FOREIGN KEY (PRP_PR_ID) 
        REFERENCES przypomnienia_rodzaje (PR_ID)
        ON DELETE CASCADE
);

/* A contact about a vehicle's reminders (a call, a letter, an e-mail): the row leaves the
   due list for the days the settings give. */
CREATE TABLE przypomnienia_kontakty (
    PRK_ID     INTEGER NOT NULL,
    PRK_P_ID   INTEGER NOT NULL,
    PRK_PR_ID  INTEGER,
    PRK_DATA   DATE NOT NULL,
    PRK_KANAL  VARCHAR(16) NOT NULL,
    PRK_KTO    VARCHAR(64) NOT NULL,
    PRK_UWAGI  VARCHAR(255),
    CONSTRAINT pk_przypomnienia_kontakty PRIMARY KEY (PRK_ID),
    CONSTRAINT fk_prk_pojazd FOREIGN KEY (PRK_P_ID) REFERENCES pojazdy (P_ID) ON DELETE CASCADE,
    CONSTRAINT fk_prk_rodzaj FOREIGN KEY (PRK_PR_ID) 
        REFERENCES przypomnienia_rodzaje (PR_ID)
        ON DELETE SET NULL
);
CREATE INDEX ix_przypomnienia_kontakty_data ON przypomnienia_kontakty (PRK_P_ID, PRK_DATA);

/* A customer's consent to commercial communication per channel ('e-mail', 'SMS', 'telefon')
   and the objection to letters ('list': ZG_F_ZGODA 0 is the objection). Every change is a
   new row; the latest one of a channel holds, the older ones stay as its history. */
CREATE TABLE zgody (
    ZG_ID       INTEGER NOT NULL,
    ZG_K_ID     INTEGER NOT NULL,
    ZG_KANAL    VARCHAR(16) NOT NULL,
    ZG_F_ZGODA  SMALLINT NOT NULL,
    ZG_DATA     TIMESTAMP NOT NULL,
    ZG_KTO      VARCHAR(64) NOT NULL,
    ZG_SPOSOB   VARCHAR(32) NOT NULL,
    ZG_TRESC    VARCHAR(2000),
    CONSTRAINT pk_zgody PRIMARY KEY (ZG_ID),
    CONSTRAINT fk_zg_kontrahent FOREIGN KEY (ZG_K_ID) REFERENCES kontrahenci (K_ID)
        ON DELETE CASCADE,
    CONSTRAINT ck_zg_kanal CHECK (ZG_KANAL IN ('e-mail', 'SMS', 'telefon', 'list'))
);
CREATE INDEX ix_zgody_kontrahent ON zgody (ZG_K_ID, ZG_KANAL, ZG_DATA);

/* Every e-mail garo sent or tried to send: to whom, when, what, and the result. */
CREATE TABLE poczta_wyslana (
    PW_ID          INTEGER NOT NULL,
    PW_DATA        TIMESTAMP NOT NULL,
    PW_DO          VARCHAR(255) NOT NULL,
    PW_TEMAT       VARCHAR(255) NOT NULL,
    PW_RODZAJ      VARCHAR(16) NOT NULL,
    PW_K_ID        INTEGER,
    PW_P_ID        INTEGER,
    PW_FV_ID       INTEGER,
    PW_F_WYSLANA   SMALLINT NOT NULL,
    PW_WYNIK       VARCHAR(1000),
    PW_MESSAGE_ID  VARCHAR(128),
    CONSTRAINT pk_poczta_wyslana PRIMARY KEY (PW_ID),
    CONSTRAINT fk_pw_kontrahent FOREIGN KEY (PW_K_ID) REFERENCES kontrahenci (K_ID)
        ON DELETE SET NULL,
    CONSTRAINT fk_pw_pojazd FOREIGN KEY (PW_P_ID) REFERENCES pojazdy (P_ID) ON DELETE SET NULL,
    CONSTRAINT fk_pw_faktura FOREIGN KEY (PW_FV_ID) REFERENCES faktury (FV_ID)
        ON DELETE SET NULL
);

SET TERM ^ ;
CREATE TRIGGER przypomnienia_rodzaje_bi FOR przypomnienia_rodzaje ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.PR_ID IS NULL) THEN
        NEW.PR_ID = GEN_ID(g_przypomnienia_rodzaje, 1);
END^
CREATE TRIGGER przypomnienia_kontakty_bi FOR przypomnienia_kontakty ACTIVE BEFORE INSERT
    POSITION 0
AS
BEGIN
    IF (NEW.PRK_ID IS NULL) THEN
        NEW.PRK_ID = GEN_ID(g_przypomnienia_kontakty, 1);
END^
CREATE TRIGGER zgody_bi FOR zgody ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ZG_ID IS NULL) THEN
        NEW.ZG_ID = GEN_ID(g_zgody, 1);
END^
CREATE TRIGGER poczta_wyslana_bi FOR poczta_wyslana ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.PW_ID IS NULL) THEN
        NEW.PW_ID = GEN_ID(g_poczta_wyslana, 1);
END^
SET TERM ; ^

/* The built-in reminder kinds; the workshop ties them to its catalogue items. */
INSERT INTO przypomnienia_rodzaje (PR_ID, PR_NAZWA, PR_RODZAJ, PR_KM, PR_MIESIACE)
    VALUES (1, 'Badanie techniczne', 1, NULL, NULL);
INSERT INTO przypomnienia_rodzaje (PR_ID, PR_NAZWA, PR_RODZAJ, PR_KM, PR_MIESIACE)
    VALUES (2, 'Koniec polisy OC', 1, NULL, NULL);
INSERT INTO przypomnienia_rodzaje (PR_ID, PR_NAZWA, PR_RODZAJ, PR_KM, PR_MIESIACE)
    VALUES (3, 'Wymiana oleju', 0, 15000, 12);
INSERT INTO przypomnienia_rodzaje (PR_ID, PR_NAZWA, PR_RODZAJ, PR_KM, PR_MIESIACE)
    VALUES (4, 'Wymiana opon', 2, NULL, NULL);
SET GENERATOR g_przypomnienia_rodzaje TO 4;

INSERT INTO migracje (MG_NR, MG_NAZWA, MG_DATA, MG_PROGRAM)
    VALUES (9, 'schema.sql', CURRENT_TIMESTAMP, NULL);

COMMIT;
