/* Service reminders, the customers' consents and the e-mail log:
     przypomnienia_rodzaje     the reminder kinds, four built in: 1 "Badanie techniczne",
                               2 "Koniec polisy OC" (dates typed per vehicle), 3 "Wymiana
                               oleju" (15 000 km or 12 months), 4 "Wymiana opon" (the seasons);
     przypomnienia_asortyment  the catalogue items that fulfil a kind on a finished order;
     przypomnienia_pojazdy     a vehicle's typed dates, "wykonano gdzie indziej", switched on,
                               stopped;
     przypomnienia_kontakty    the contacts made about them;
     zgody                     consent per channel with its history;
     poczta_wyslana            every e-mail sent or tried.
   Two steps: the tables must be committed before rows go in. Should the second step fail,
   the first is run again and then does nothing, as the tables are there. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (EXISTS (SELECT 1 FROM rdb$relations
                WHERE rdb$relation_name = 'PRZYPOMNIENIA_RODZAJE')) THEN
        EXIT;
    EXECUTE STATEMENT
        'CREATE GENERATOR g_przypomnienia_rodzaje';
    EXECUTE STATEMENT
        'CREATE GENERATOR g_przypomnienia_kontakty';
    EXECUTE STATEMENT
        'CREATE GENERATOR g_zgody';
    EXECUTE STATEMENT
        'CREATE GENERATOR g_poczta_wyslana';
    EXECUTE STATEMENT
        'CREATE TABLE przypomnienia_rodzaje (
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
        )';
    EXECUTE STATEMENT
        'CREATE TABLE przypomnienia_asortyment (
            PRA_PR_ID  INTEGER NOT NULL,
            PRA_A_ID   INTEGER NOT NULL,
            CONSTRAINT pk_przypomnienia_asortyment PRIMARY KEY (PRA_PR_ID, PRA_A_ID),
            CONSTRAINT fk_pra_rodzaj FOREIGN KEY (PRA_PR_ID)
                REFERENCES przypomnienia_rodzaje (PR_ID)
                ON DELETE CASCADE,
            CONSTRAINT fk_pra_asortyment FOREIGN KEY (PRA_A_ID) REFERENCES asortyment (A_ID)
                ON DELETE CASCADE
        )';
    EXECUTE STATEMENT
        'CREATE TABLE przypomnienia_pojazdy (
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
        )';
    EXECUTE STATEMENT
        'CREATE TABLE przypomnienia_kontakty (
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
        )';
    EXECUTE STATEMENT
        'CREATE INDEX ix_przypomnienia_kontakty_data ON przypomnienia_kontakty (PRK_P_ID, PRK_DATA)';
    EXECUTE STATEMENT
        'CREATE TABLE zgody (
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
            CONSTRAINT ck_zg_kanal CHECK (ZG_KANAL IN (''e-mail'', ''SMS'', ''telefon'', ''list''))
        )';
    EXECUTE STATEMENT
        'CREATE INDEX ix_zgody_kontrahent ON zgody (ZG_K_ID, ZG_KANAL, ZG_DATA)';
    EXECUTE STATEMENT
        'CREATE TABLE poczta_wyslana (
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
        )';
    EXECUTE STATEMENT
        'CREATE TRIGGER przypomnienia_rodzaje_bi FOR przypomnienia_rodzaje ACTIVE BEFORE INSERT POSITION 0
        AS
        BEGIN
            IF (NEW.PR_ID IS NULL) THEN
                NEW.PR_ID = GEN_ID(g_przypomnienia_rodzaje, 1);
        END';
    EXECUTE STATEMENT
        'CREATE TRIGGER przypomnienia_kontakty_bi FOR przypomnienia_kontakty ACTIVE BEFORE INSERT
            POSITION 0
        AS
        BEGIN
            IF (NEW.PRK_ID IS NULL) THEN
                NEW.PRK_ID = GEN_ID(g_przypomnienia_kontakty, 1);
        END';
    EXECUTE STATEMENT
        'CREATE TRIGGER zgody_bi FOR zgody ACTIVE BEFORE INSERT POSITION 0
        AS
        BEGIN
            IF (NEW.ZG_ID IS NULL) THEN
                NEW.ZG_ID = GEN_ID(g_zgody, 1);
        END';
    EXECUTE STATEMENT
        'CREATE TRIGGER poczta_wyslana_bi FOR poczta_wyslana ACTIVE BEFORE INSERT POSITION 0
        AS
        BEGIN
            IF (NEW.PW_ID IS NULL) THEN
                NEW.PW_ID = GEN_ID(g_poczta_wyslana, 1);
        END';
END^
SET TERM ; ^
COMMIT;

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
