/* The table of the schema's versions: one row per migration applied, the highest number
   being the version. A database made before versions were kept is version 1, the schema.sql
   of that time, with or without the upgrade.sql of that time applied. Made by the program
   before anything else; the row of version 1 is written with it. */
CREATE TABLE migracje (
    MG_NR       INTEGER NOT NULL,
    MG_NAZWA    VARCHAR(64) NOT NULL,
    MG_DATA     TIMESTAMP NOT NULL,
    MG_PROGRAM  VARCHAR(64),
    CONSTRAINT pk_migracje PRIMARY KEY (MG_NR)
);
