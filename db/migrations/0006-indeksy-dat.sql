/* The lists of orders and invoices open on the last days (their default filter): an index on
   each date lets the database find those days without reading every row. */
CREATE INDEX ix_zlecenia_warsztatowe_data ON zlecenia_warsztatowe (ZW_DATA);
CREATE INDEX ix_faktury_data ON faktury (FV_DATA);
COMMIT;
