-- The tables screens write by their own statements (ExecuteSQLScript) besides the base tables of their datasets:
-- the edit, insert or delete right of the screen lets its users write them (docs/appserver.md, the write guard).
-- A row may name a table its package has still to make; the screens are those of the packages that serve them:
--   197    copy of rights: the column rights of another rights group copied to the group
--   11160, 11230  Intrastat journals: the declaration number stored in the company's GL setup
--   4060   credit-register setup: the exported records marked as sent
--   941    funds transfer card: the posting date of a receipt
--   980    payment generation: the last penalty date of the open entries (posted invoices stay refused to free
--          SQL: D_SaleInvoiceHeader changes only through the posting routines)
-- The employee card's block of the employee's users (UPDATE N_Users SET Is_Active = 0) changes a user's activity:
-- it passes by the users' screens' rights (424, 425, whose datasets save N_Users), never by the card's own.
INSERT INTO S_FormTables (Form_Id, TableName) VALUES
    (197, 'S_ColumnRights'),
    (11160, 'C_GLSetup'),
    (11230, 'C_GLSetup'),
    (4060, 'G_BORR'),
    (4060, 'G_CRED'),
    (4060, 'G_CUCR'),
    (4060, 'G_CREV'),
    (941, 'D_FundsTransfer'),
    (980, 'D_SaleInvoiceHeader');

-- Columns one screen writes: only that screen's edit right updates them, whatever other grants of the table say.
--   980    payment generation: the last penalty date of a posted payment (the payment itself stays posted)
--   427    e-mail account card: where a user's mail goes (server, port, account and owner)
--   10110, 10111, 11051  the sale list, the sale document and the advance-payment invoice that post and print: the
--          copies printed of the posted invoice (TDM.SetDocCopiesPrinted); the posted invoice itself stays posted
INSERT INTO S_FormTables (Form_Id, TableName, ColumnName) VALUES
    (980, 'G_LJnlLine_Archive', 'LastPenaltyDate'),
    (10110, 'D_SaleInvoiceHeader', 'CopiesPrinted'),
    (10111, 'D_SaleInvoiceHeader', 'CopiesPrinted'),
    (11051, 'D_SaleInvoiceHeader', 'CopiesPrinted'),
    (427, 'N_EMailAccount', 'Host'),
    (427, 'N_EMailAccount', 'Port'),
    (427, 'N_EMailAccount', 'Account_Id'),
    (427, 'N_EMailAccount', 'User_Id');
