-- What the accounting journal's functions, details panel and posting checks read beyond the journal lines:
--   - the line's fixed-asset posting type and depreciation book, and the account dimensions of its two sides;
--   - the posting groups of fixed assets (G_FAPostingGroup): the accounts a fixed-asset line's posting type puts on
--     the balancing side (1 acquisition, 2 depreciation, 3 write-down, 4 increase) and the gain account that takes
--     the account side when the asset itself moves to the balancing side (5);
--   - the details panel's totals per account of the batch: query dataset 10 of 2040 (828) under the lines'
--     filter, and dataset 1 (829) for the batch of one line (its Master_Id is the line's Id);
--   - the fixed-asset accounts of the demo chart, a posting group and the default depreciation book of a demo
--     asset in both demo companies, and the texts of the journal's messages.
ALTER TABLE G_LJournalLine ADD COLUMN FA_PostingType INTEGER;
ALTER TABLE G_LJournalLine ADD COLUMN DeprBook_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE G_LJournalLine ADD COLUMN AccountDimension_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE G_LJournalLine ADD COLUMN BalAccountDimension_Id NVARCHAR(20) COLLATE NOCASE;

CREATE TABLE G_FAPostingGroup (
    Id                          NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                     NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description                 NVARCHAR(100) COLLATE NOCASE,
    AcquisCostAccount_Id        NVARCHAR(20)  COLLATE NOCASE,
    AcquisBalAccount_Id         NVARCHAR(20)  COLLATE NOCASE,
    DepreciationAccount_Id      NVARCHAR(20)  COLLATE NOCASE,
    IncreaseAccount_Id          NVARCHAR(20)  COLLATE NOCASE,
    WriteDownAccountRealized_Id NVARCHAR(20)  COLLATE NOCASE,
    GainAccount_Id              NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id                   NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime                  DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- The totals of the batch per account: each line counts on its account side (debit and credit as entered) and on
-- its balancing side (the two swapped).
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (828, 2040, 10, 'Счетоводен журнал: обороти по сметки', 'G_LJournalLine', 'AccountType;Account_Id',
'SELECT G_LJournalLine.AccountType, G_LJournalLine.Account_Id,
       CAST(SUM(G_LJournalLine.DebitAmount) AS decimal(18, 2)) AS DebitAmount,
       CAST(SUM(G_LJournalLine.CreditAmount) AS decimal(18, 2)) AS CreditAmount,
       CAST(SUM(G_LJournalLine.DebitAmount - G_LJournalLine.CreditAmount) AS decimal(18, 2)) AS Balance,
       COUNT(*) AS LineCount
FROM (SELECT l.Id, l.Comp_Id, l.BusinessGroup_Id, l.JournalBatch_Id, l.Line_No, l.PostingDate, l.DocumentDate,
             l.DocumentNo, l.Contragent_Id, l.Currency_Id, l.Description, l.AccountType, l.Account_Id,
             l.DebitAmount, l.CreditAmount
      FROM G_LJournalLine l WITH(NOLOCK)
      UNION ALL
      SELECT l.Id, l.Comp_Id, l.BusinessGroup_Id, l.JournalBatch_Id, l.Line_No, l.PostingDate, l.DocumentDate,
             l.DocumentNo, l.Contragent_Id, l.Currency_Id, l.Description, l.Bal_AccountType, l.Bal_Account_Id,
             l.CreditAmount, l.DebitAmount
      FROM G_LJournalLine l WITH(NOLOCK)) G_LJournalLine
WHERE G_LJournalLine.Comp_Id = @Comp_Id AND ISNULL(G_LJournalLine.Account_Id, '''') <> ''''
GROUP BY G_LJournalLine.AccountType, G_LJournalLine.Account_Id', 'G_LJournalLine.Account_Id'),
    (829, 2040, 1, 'Счетоводен журнал: обороти по сметки на папката на реда', 'G_LJournalLine', 'AccountType;Account_Id',
'SELECT G_LJournalLine.AccountType, G_LJournalLine.Account_Id,
       CAST(SUM(G_LJournalLine.DebitAmount) AS decimal(18, 2)) AS DebitAmount,
       CAST(SUM(G_LJournalLine.CreditAmount) AS decimal(18, 2)) AS CreditAmount,
       CAST(SUM(G_LJournalLine.DebitAmount - G_LJournalLine.CreditAmount) AS decimal(18, 2)) AS Balance,
       COUNT(*) AS LineCount
FROM (SELECT m.Id AS Master_Id, l.Comp_Id, l.AccountType, l.Account_Id, l.DebitAmount, l.CreditAmount
      FROM G_LJournalLine m WITH(NOLOCK)
      JOIN G_LJournalLine l WITH(NOLOCK) ON l.Comp_Id = m.Comp_Id AND l.JournalBatch_Id = m.JournalBatch_Id
      UNION ALL
      SELECT m.Id, l.Comp_Id, l.Bal_AccountType, l.Bal_Account_Id, l.CreditAmount, l.DebitAmount
      FROM G_LJournalLine m WITH(NOLOCK)
      JOIN G_LJournalLine l WITH(NOLOCK) ON l.Comp_Id = m.Comp_Id AND l.JournalBatch_Id = m.JournalBatch_Id) G_LJournalLine
WHERE G_LJournalLine.Comp_Id = @Comp_Id AND ISNULL(G_LJournalLine.Account_Id, '''') <> ''''
GROUP BY G_LJournalLine.AccountType, G_LJournalLine.Account_Id', 'G_LJournalLine.Account_Id');

INSERT INTO G_LAccount (Id, Comp_Id, Name, Income_Balance, Debit_Credit, AccountType, Totaling, BalanceType,
                        Gen_PostingType, RequireAccountDimension, TransferAccount_Id)
SELECT a.Id, c.Comp_Id, a.Name, a.Income_Balance, a.Debit_Credit, 0, NULL, a.BalanceType, 0, 'False', NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT '204' AS Id, 'Транспортни средства' AS Name, 1 AS Income_Balance, 1 AS Debit_Credit, 0 AS BalanceType
      UNION ALL SELECT '241', 'Амортизация на дълготрайните активи', 1, 2, 1
      UNION ALL SELECT '603', 'Разходи за амортизация', 0, 1, 0
      UNION ALL SELECT '728', 'Печалби от продажба на дълготрайни активи', 0, 2, 1) a;

INSERT INTO G_FAPostingGroup (Id, Comp_Id, Description, AcquisCostAccount_Id, AcquisBalAccount_Id,
                              DepreciationAccount_Id, IncreaseAccount_Id, WriteDownAccountRealized_Id, GainAccount_Id,
                              C_User_Id, C_DateTime)
SELECT 'ТРАНСП', c.Comp_Id, 'Транспортни средства', '204', '401', '241', '204', '603', '728', 'SYSADMIN', '20240105'
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c;

INSERT INTO N_FADeprBookLine (Comp_Id, Master_Id, DeprBook_Id, DefaultBook) VALUES
    ('1', 'ДМА-0001', 'ДАНЪЧНА', 0),
    ('1', 'ДМА-0001', 'СЧЕТОВОДНА', 1),
    ('2', 'ДМА-0001', 'СЧЕТОВОДНА', 1);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_GeneratePaymentError', 'Не могат да бъдат генерирани плащания:', 'The payments cannot be generated:'),
    ('str_Client', 'Клиент', 'Customer'),
    ('str_Supplier', 'Доставчик', 'Vendor'),
    ('inf_EmptyDeprBook', 'Дълготрайният актив няма амортизационна книга по подразбиране.',
     'The fixed asset has no default depreciation book.'),
    ('err_EnterAssetOrBook', 'Въведете дълготраен актив или амортизационна книга.',
     'Enter a fixed asset or a depreciation book.'),
    ('err_ChooseFaPostType', 'Изберете вид на операцията с дълготрайния актив.',
     'Choose the kind of the fixed-asset posting.'),
    ('err_WrongCurrencyRate', 'Курсът "%s" не е число, по-голямо от нула.',
     'The rate "%s" is not a number above zero.');

-- The accounting journal the fixed-asset card opens for a depreciation that goes through the ledger (2780): the
-- accounting journal's class over the same queries as 2040 (its lines, the totals per account of the batch and of
-- the line's batch), with the rights of 2040 and the fixed-asset journal's sellers, who enter the line there.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport)
SELECT 2780, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport FROM S_FormList WHERE Id = 2040;

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy)
SELECT CASE Ds_Index WHEN 0 THEN 2780 WHEN 10 THEN 822 WHEN 1 THEN 823 END, 2780, Ds_Index, Description, BaseTable,
       KeyFields, SQLText, OrderBy
FROM S_QueryList WHERE Form_Id = 2040 AND Ds_Index IN (0, 1, 10);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                                PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT Comp_Id, Master_Id, 2780, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight,
       EditPropsRight, AnnulRight, SecurityFilter
FROM N_UserRightsDetail WHERE Object_Id = 2040 AND Master_Id = 'ADMIN';
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                                PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'SALES', 2780, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL);
