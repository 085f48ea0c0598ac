-- The tables screens write by their own statements (ExecuteSQLScript) besides the base tables of their datasets:
-- the edit, insert or delete right of the screen lets its users write them (docs/appserver.md, the write guard).
-- A row may name a table its package has still to make; the screens are those of the packages that serve them:
--   197    copy of rights: the column rights of another rights group copied to the group
--   415    employee card: the employee's users blocked (N_Users stays protected; LoginPass is never written)
--   11160, 11230  Intrastat journals: the declaration number stored in the company's GL setup
--   4060   credit-register setup: the exported records marked as sent
--   941    funds transfer card: the posting date of a receipt
--   980    payment generation: the last penalty date of the open entries (posted invoices stay refused to free
--          SQL: D_SaleInvoiceHeader changes only through the posting routines)
INSERT INTO S_FormTables (Form_Id, TableName) VALUES
    (197, 'S_ColumnRights'),
    (415, 'N_Users'),
    (11160, 'C_GLSetup'),
    (11230, 'C_GLSetup'),
    (4060, 'G_BORR'),
    (4060, 'G_CRED'),
    (4060, 'G_CUCR'),
    (4060, 'G_CREV'),
    (941, 'D_FundsTransfer'),
    (980, 'G_LJnlLine_Archive'),
    (980, 'D_SaleInvoiceHeader');
