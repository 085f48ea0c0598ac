-- The accounting journal (2040) and the currency revaluation journal (808): lines of the general journal
-- (G_LJournalLine, base/server/ledgers.sql) in batches of journal type 4, posted by usp_PostPayJournal. Their
-- catalogue rows and queries, their menu nodes, the demo roles' rights, a revaluation batch and a few open lines in
-- both demo companies. The lines show their contragent by its code and name (Contragent_Id is its key).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2040, 'Счетоводен журнал', 'Accounting journal', NULL, 'TfAccountingJournal', NULL, 0),
    (808, 'Журнал валутна преоценка', 'Currency revaluation journal', NULL, 'TfCurrRevaluationJournal', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2040, 2040, 0, 'Счетоводен журнал', 'G_LJournalLine', 'Id',
'SELECT G_LJournalLine.*, c.Code AS N_Contragent_Code, c.Name AS N_Contragent_Name
FROM G_LJournalLine WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Comp_Id = G_LJournalLine.Comp_Id AND c.Id = G_LJournalLine.Contragent_Id
WHERE G_LJournalLine.Comp_Id = @Comp_Id
  AND EXISTS (SELECT 1 FROM G_LJournalBatch b WITH(NOLOCK) WHERE b.Comp_Id = G_LJournalLine.Comp_Id
              AND b.Id = G_LJournalLine.JournalBatch_Id AND b.JournalType = 4)', 'G_LJournalLine.JournalBatch_Id, G_LJournalLine.Line_No'),
    (808, 808, 0, 'Журнал валутна преоценка', 'G_LJournalLine', 'Id',
'SELECT G_LJournalLine.*, c.Code AS N_Contragent_Code, c.Name AS N_Contragent_Name
FROM G_LJournalLine WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Comp_Id = G_LJournalLine.Comp_Id AND c.Id = G_LJournalLine.Contragent_Id
WHERE G_LJournalLine.Comp_Id = @Comp_Id
  AND EXISTS (SELECT 1 FROM G_LJournalBatch b WITH(NOLOCK) WHERE b.Comp_Id = G_LJournalLine.Comp_Id
              AND b.Id = G_LJournalLine.JournalBatch_Id AND b.JournalType = 4)', 'G_LJournalLine.JournalBatch_Id, G_LJournalLine.Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (182, 150, 3, 2040, 'Счетоводен журнал', 'Accounting journal', 13),
    (183, 150, 3, 808, 'Журнал валутна преоценка', 'Currency revaluation journal', 14);

-- The administrators enter and post both journals; the sales role reads the accounting journal.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                                PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2040, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 808, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 2040, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 808, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 2040, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);

INSERT INTO G_LJournalBatch (Id, Comp_Id, Batchname, JournalType, AccountType, Account_Id, Bal_AccountType,
                             Bal_AccountNo, AccPeriod, Post_Series_Id, Series_Id, C_User_Id, C_Datetime) VALUES
    ('ПРЕОЦ', '1', 'Валутна преоценка', 4, 2, NULL, 2, '624', NULL, 'РКО', NULL, 'SYSADMIN', '20240105'),
    ('ОБЩ', '2', 'Общ журнал', 4, 2, NULL, 2, NULL, NULL, 'РКО2', NULL, 'SYSADMIN', '20240105'),
    ('ПРЕОЦ', '2', 'Валутна преоценка', 4, 2, NULL, 2, '624', NULL, 'РКО2', NULL, 'SYSADMIN', '20240105');
UPDATE G_LJournalBatch SET Post_Series_Id = 'РКО' WHERE Comp_Id = '1' AND Id = 'ОБЩ' AND Post_Series_Id IS NULL;

-- Open lines: a transfer between two GL accounts and a revaluation difference in local currency only.
INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, Line_No, AccountType, Account_Id,
                            Bal_AccountType, Bal_Account_Id, PostingDate, DocumentDate, Currency_Id, CurrencyFactor,
                            Amount, Amount_LCY, DebitAmount, CreditAmount, Description, C_User_Id, C_Datetime)
VALUES
    ('DEMO-GJ-1-1', '1', '1', 'ОБЩ', 1, 2, '602', 2, '501', '20241215', '20241215', NULL, 1, 120, 120, 120, 0,
     'Външни услуги', 'SYSADMIN', '20241215'),
    ('DEMO-GJ-1-2', '1', '1', 'ПРЕОЦ', 1, 2, '503', 2, '624', '20241231', '20241231', 'EUR', 0, 0, 15.4, 15.4, 0,
     'Преоценка на валутна сметка', 'SYSADMIN', '20241231'),
    ('DEMO-GJ-2-1', '2', '1', 'ОБЩ', 1, 2, '602', 2, '501', '20241215', '20241215', NULL, 1, 80, 80, 80, 0,
     'Външни услуги', 'SYSADMIN', '20241215');

-- The VAT accounts of the demo VAT posting setups: VAT charged on sales, VAT credit on purchases.
UPDATE G_VATPostingSetup SET SalesVATAccount = '4532', PurchaseVATAccount = '4531' WHERE VATPercent <> 0;
