/* KSeF: the record of each invoice sent to KSeF (table ksef_faktury) and the refusal to
   delete an invoice that KSeF has or may have (exception e_faktura_w_ksef, trigger
   faktury_bd). */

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

CREATE EXCEPTION e_faktura_w_ksef
    'Faktura została wysłana do KSeF i nie można jej usunąć. Wysłaną fakturę się koryguje (fakturą korygującą), a nie usuwa.';

SET TERM ^ ;
CREATE TRIGGER faktury_bd FOR faktury ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
    IF (EXISTS (SELECT 1 FROM ksef_faktury
                WHERE KF_FV_ID = OLD.FV_ID AND KF_STATUS IN (1, 2))) THEN
        EXCEPTION e_faktura_w_ksef;
END^
SET TERM ; ^
