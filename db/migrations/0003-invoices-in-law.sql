/* Invoices as Polish law wants them.
     kontrahenci.K_NIP            10 to 20 characters: a NIP is typed with dashes or a "PL"
                                  prefix before it is stored as its ten digits, and a foreign
                                  tax number is longer.
     kontrahenci.K_KRAJ           the customer's country (ISO code); empty is Poland.
     pojazdy.P_MODEL              16 to 40 characters ("Octavia III Kombi 2.0 TDI").
     zlecenia_warsztatowe.ZW_DATA_SPRZEDAZY
                                  the date of sale (the work done), copied into the invoice.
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

ALTER TABLE kontrahenci ALTER COLUMN K_NIP TYPE VARCHAR(20);
ALTER TABLE kontrahenci ADD K_KRAJ VARCHAR(2);
ALTER TABLE pojazdy ALTER COLUMN P_MODEL TYPE VARCHAR(40);
ALTER TABLE zlecenia_warsztatowe ADD ZW_DATA_SPRZEDAZY DATE;
ALTER TABLE faktury ADD FV_DATA_SPRZEDAZY DATE;
ALTER TABLE faktury ADD FV_F_MPP SMALLINT DEFAULT 0 NOT NULL;
ALTER TABLE faktury ADD FV_F_OO SMALLINT DEFAULT 0 NOT NULL;
ALTER TABLE faktury ADD FV_NAB_KRAJ VARCHAR(2);
ALTER TABLE faktury ADD FV_NAB_NIP_UE VARCHAR(16);
ALTER TABLE faktury ALTER COLUMN FV_NAB_NIP TYPE VARCHAR(20);
ALTER TABLE faktury ADD FV_PODSTAWA_ZW VARCHAR(256);
ALTER TABLE fv_pozycje ADD FVP_F_USLUGA SMALLINT;
/* The new columns are filled once they exist. */
COMMIT;

UPDATE faktury SET FV_DATA_SPRZEDAZY = FV_DATA WHERE FV_DATA_SPRZEDAZY IS NULL;
UPDATE faktury SET FV_F_MPP = 1 WHERE FV_BRUTTO > 15000
    AND EXISTS (SELECT 1 FROM zw_pozycje WHERE zwp_zw_id = fv_zw_id AND zwp_f_usluga = 0);
