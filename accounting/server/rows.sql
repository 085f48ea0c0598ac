-- The accounting package's screens: catalogue rows and queries, the accounting folder of the menu, the demo roles'
-- rights, the message texts, and the demo rows of both demo companies (a chart of accounts, posting groups and
-- setups, a GL setup, a year of periods, closing definitions, dimensions and funds transfers).
--
-- Screens: GL accounts 800 (card 801), GL entries 370, general and VAT business posting groups 802, 803, general and
-- VAT posting setups 570, 580, GL setup 804, global dimensions 805 (card 806), accounting periods 807, currency
-- revaluation journal 808, closing definitions 809, account dimensions 3190, the accounting journal 2040, the
-- closing-operations and currency suggestions 4260 (opened by the journal; the menu opens it as the monthly 820
-- and the yearly 821), 4140, 4270, funds transfers 940 (card 941), posted transfers 942 (card 943), both lists with
-- the ledger entries of the transfer as its lines (944, 945); the advance-payment picker 3680 (the account dimensions
-- with what their posted journal lines left open on each, sAmount).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (370, 'Счетоводни записи', 'GL entries', NULL, 'TfBrGLEntry', NULL, 0),
    (570, 'Обща настройка за осчетоводяване', 'General posting setup', NULL, 'TfEdGLPostSetup',
     'Gen_Bus_PostingGroup;Gen_Prod_PostingGroup', 0),
    (580, 'ДДС настройка за осчетоводяване', 'VAT posting setup', NULL, 'TfedG_VATedPostingSetup',
     'VATBus_PostingGroup;VATProd_PostingGroup', 0),
    (800, 'Сметкоплан', 'Chart of accounts', NULL, 'TfBrGLAccounts', NULL, 0),
    (801, 'Счетоводна сметка', 'GL account', NULL, 'TfGLAccounts', 'Id;Name', 0),
    (802, 'Общи бизнес счетоводни групи', 'General business posting groups', NULL, 'TfEdBusinessPostGr', NULL, 0),
    (803, 'ДДС бизнес счетоводни групи', 'VAT business posting groups', NULL, 'TfEdVATBusinessPGr', NULL, 0),
    (804, 'Счетоводни настройки', 'GL setup', NULL, 'TfGLSetup', NULL, 0),
    (805, 'Глобални измерения', 'Global dimensions', NULL, 'TfBrGlobalDimension', NULL, 0),
    (806, 'Глобално измерение', 'Global dimension', NULL, 'TfEdGlobalDimension', 'Id;Description', 0),
    (807, 'G_LAccountingPeriods', 'Accounting periods', NULL, 'TfEdAccountingPeriods', NULL, 0),
    (809, 'Автоматични осчетоводявания', 'Automatic account postings', NULL, 'TfEdAutoAccountPosting', NULL, 0),
    (820, 'Месечни приключвателни операции', 'Monthly closing operations', NULL, 'TfAccountPostingSuggestion', NULL,
     0),
    (821, 'Годишни приключвателни операции', 'Yearly closing operations', NULL, 'TfAccountPostingSuggestion', NULL, 0),
    (3190, 'Нива на аналитичност', 'Account dimensions', NULL, 'TfEdAccountDimension', 'Account_Id;Id', 0),
    (3680, 'Аванси по аналитичности', 'Advance payments by dimension', NULL, 'TfEdGenerateAdvancePayment', NULL, 0),
    (4140, 'Приключвателни операции', 'Currency differences', NULL, 'TfCurrencyCorrectionSuggestion', NULL, 0),
    (4260, 'Приключвателни операции', 'Closing operations', NULL, 'TfAccountPostingSuggestion', NULL, 0),
    (4270, 'Приключвателни операции', 'Currency corrections', NULL, 'TfCurrencyCorrectionSuggestion', NULL, 0),
    (940, 'Трансфер на парични средства', 'Funds transfers', NULL, 'TfBrFundsTransfer', NULL, 0),
    (941, 'Трансфер на парични средства', 'Funds transfer', NULL, 'TfEdFundsTransfer', 'DocumentNo', 0),
    (942, 'Осчетоводени трансфери', 'Posted funds transfers', NULL, 'TfBrPostFundsTransfer', NULL, 0),
    (943, 'Осчетоводен трансфер', 'Posted funds transfer', NULL, 'TfEdPostFundsTransfer', 'DocumentNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (370, 370, 0, 'Счетоводни записи', 'G_LEntry', 'Id',
'SELECT G_LEntry.Id, G_LEntry.Comp_Id, G_LEntry.Document_Id, G_LEntry.PostingDate, G_LEntry.DocumentType,
       G_LEntry.DocumentNo, G_LEntry.GLAccount_Id AS Account_Id, G_LEntry.Id AS EntryNo, G_LEntry.Bal_AccountNo,
       G_LEntry.Description, G_LEntry.DebitAmount - G_LEntry.CreditAmount AS Amount, G_LEntry.VATAmount,
       G_LEntry.Gen_PostingType, G_LEntry.Gen_Bus_PostingGroup, G_LEntry.Gen_Prod_PostingGroup,
       G_LEntry.Bal_AccountType, G_LEntry.TransactionNo, G_LEntry.DebitAmount, G_LEntry.CreditAmount,
       G_LEntry.DocumentDate, G_LEntry.ExternalDocumentNo, G_LEntry.SourceType, G_LEntry.SourceNo,
       G_LEntry.ValueEntry, G_LEntry.No_Series, G_LEntry.VATBus_PostingGroup, G_LEntry.VATProd_PostingGroup,
       G_LEntry.Additional_CurrencyAmount, G_LEntry.Add_CurrencyDebitAmount, G_LEntry.Add_CurrencyCreditAmount,
       G_LEntry.Reversal
FROM G_LEntry WITH(NOLOCK)
WHERE G_LEntry.Comp_Id = @Comp_Id', 'G_LEntry.PostingDate, G_LEntry.Id'),
    (570, 570, 0, 'Обща настройка за осчетоводяване', 'G_LPostingSetup', 'Comp_Id;Id',
'SELECT G_LPostingSetup.*
FROM G_LPostingSetup WITH(NOLOCK)
WHERE G_LPostingSetup.Comp_Id = @Comp_Id', 'G_LPostingSetup.Gen_Bus_PostingGroup, G_LPostingSetup.Gen_Prod_PostingGroup'),
    (580, 580, 0, 'ДДС настройка за осчетоводяване', 'G_VATPostingSetup', 'Comp_Id;VATBus_PostingGroup;VATProd_PostingGroup',
'SELECT G_VATPostingSetup.*
FROM G_VATPostingSetup WITH(NOLOCK)
WHERE G_VATPostingSetup.Comp_Id = @Comp_Id', 'G_VATPostingSetup.VATBus_PostingGroup, G_VATPostingSetup.VATProd_PostingGroup'),
    (800, 800, 0, 'Сметкоплан', 'G_LAccount', 'Comp_Id;Id',
'SELECT G_LAccount.Id, G_LAccount.Comp_Id, G_LAccount.Name, G_LAccount.Income_Balance, G_LAccount.Debit_Credit,
       G_LAccount.AccountType, G_LAccount.Totaling, G_LAccount.DebitAmount, G_LAccount.CreditAmount, G_LAccount.Balance,
       G_LAccount.DirectPosting, G_LAccount.Gen_PostingType, G_LAccount.Gen_Bus_PostingGroup,
       G_LAccount.Gen_Prod_PostingGroup, G_LAccount.VATBus_PostingGroup, G_LAccount.VATProd_PostingGroup,
       G_LAccount.BalanceType
FROM G_LAccount WITH(NOLOCK)
WHERE G_LAccount.Comp_Id = @Comp_Id', 'G_LAccount.Id'),
    (801, 801, 0, 'Счетоводна сметка', 'G_LAccount', 'Comp_Id;Id',
'SELECT G_LAccount.*
FROM G_LAccount WITH(NOLOCK)
WHERE G_LAccount.Comp_Id = @Comp_Id', 'G_LAccount.Id'),
    (802, 802, 0, 'Общи бизнес счетоводни групи', 'G_LGenBusPostingGroup', 'Comp_Id;Id',
'SELECT G_LGenBusPostingGroup.*
FROM G_LGenBusPostingGroup WITH(NOLOCK)
WHERE G_LGenBusPostingGroup.Comp_Id = @Comp_Id', 'G_LGenBusPostingGroup.Id'),
    (803, 803, 0, 'ДДС бизнес счетоводни групи', 'G_LVATBusPostingGroup', 'Comp_Id;Id',
'SELECT G_LVATBusPostingGroup.*
FROM G_LVATBusPostingGroup WITH(NOLOCK)
WHERE G_LVATBusPostingGroup.Comp_Id = @Comp_Id', 'G_LVATBusPostingGroup.Id'),
    (804, 804, 0, 'Счетоводни настройки', 'C_GLSetup', 'Id',
'SELECT C_GLSetup.*
FROM C_GLSetup WITH(NOLOCK)
WHERE C_GLSetup.Id = @Comp_Id', 'C_GLSetup.Id'),
    (805, 805, 0, 'Глобални измерения', 'G_LGlobalDimension', 'Comp_Id;Id',
'SELECT G_LGlobalDimension.Id, G_LGlobalDimension.Comp_Id, G_LGlobalDimension.Description,
       G_LGlobalDimension.GlobalPartition_Id,
       (SELECT p.Description FROM G_LGlobalPartition p WHERE p.Comp_Id = G_LGlobalDimension.Comp_Id
                                                         AND p.Id = G_LGlobalDimension.GlobalPartition_Id)
           AS GlobalPartition_Description
FROM G_LGlobalDimension WITH(NOLOCK)
WHERE G_LGlobalDimension.Comp_Id = @Comp_Id', 'G_LGlobalDimension.Id'),
    (806, 806, 0, 'Глобално измерение', 'G_LGlobalDimension', 'Comp_Id;Id',
'SELECT G_LGlobalDimension.Id, G_LGlobalDimension.Comp_Id, G_LGlobalDimension.Description,
       G_LGlobalDimension.GlobalPartition_Id,
       (SELECT p.Description FROM G_LGlobalPartition p WHERE p.Comp_Id = G_LGlobalDimension.Comp_Id
                                                         AND p.Id = G_LGlobalDimension.GlobalPartition_Id)
           AS GlobalPartition_Description,
       CAST(0 AS DECIMAL(18, 2)) AS sAmount, G_LGlobalDimension.Comment, G_LGlobalDimension.GlobalDimensionSerie_Id,
       G_LGlobalDimension.C_User_Id, G_LGlobalDimension.C_DateTime
FROM G_LGlobalDimension WITH(NOLOCK)
WHERE G_LGlobalDimension.Comp_Id = @Comp_Id', 'G_LGlobalDimension.Id'),
    (807, 807, 0, 'Счетоводни периоди', 'G_LAccountingPeriods', 'Id',
'SELECT G_LAccountingPeriods.*
FROM G_LAccountingPeriods WITH(NOLOCK)
WHERE G_LAccountingPeriods.Comp_Id = @Comp_Id', 'G_LAccountingPeriods.StartingDate'),
    (809, 809, 0, 'Автоматични осчетоводявания', 'G_LAutoAccountPosting', 'Id',
'SELECT G_LAutoAccountPosting.*
FROM G_LAutoAccountPosting WITH(NOLOCK)
WHERE G_LAutoAccountPosting.Comp_Id = @Comp_Id', 'G_LAutoAccountPosting.PostingType, G_LAutoAccountPosting.Line_No'),
    (3190, 3190, 0, 'Нива на аналитичност', 'G_LAccountDimension', 'Comp_Id;Id',
'SELECT G_LAccountDimension.Id, G_LAccountDimension.Comp_Id, G_LAccountDimension.Account_Id,
       (SELECT a.Name FROM G_LAccount a WHERE a.Comp_Id = G_LAccountDimension.Comp_Id
                                          AND a.Id = G_LAccountDimension.Account_Id) AS G_LAccount_Name,
       G_LAccountDimension.Description, G_LAccountDimension.ReferenceType, G_LAccountDimension.Reference_Id,
       G_LAccountDimension.Reference_Name, G_LAccountDimension.DocumentNo, G_LAccountDimension.DocumentDate,
       CAST(0 AS DECIMAL(18, 2)) AS sAmount, CAST(0 AS DECIMAL(18, 2)) AS sAmount_ACY,
       G_LAccountDimension.Currency_Id, G_LAccountDimension.Series_Id, G_LAccountDimension.C_User_Id,
       G_LAccountDimension.C_DateTime
FROM G_LAccountDimension WITH(NOLOCK)
WHERE G_LAccountDimension.Comp_Id = @Comp_Id', 'G_LAccountDimension.Account_Id, G_LAccountDimension.Id'),
    (3680, 3680, 0, 'Аванси по аналитичности', 'G_LAccountDimension', 'Comp_Id;Id',
'SELECT CAST(0 AS INT) AS Marked, G_LAccountDimension.Id, G_LAccountDimension.Comp_Id,
       G_LAccountDimension.Account_Id,
       (SELECT a.Name FROM G_LAccount a WHERE a.Comp_Id = G_LAccountDimension.Comp_Id
                                          AND a.Id = G_LAccountDimension.Account_Id) AS AccountName,
       CAST(ABS(ISNULL((SELECT SUM(CASE WHEN p.Account_Id = G_LAccountDimension.Account_Id
                                             AND p.AccountDimension_Id = G_LAccountDimension.Id THEN p.Amount_LCY
                                        ELSE 0 END -
                                   CASE WHEN p.Bal_Account_Id = G_LAccountDimension.Account_Id
                                             AND p.BalAccountDimension_Id = G_LAccountDimension.Id THEN p.Amount_LCY
                                        ELSE 0 END)
                        FROM G_LJnlLine_Archive p WITH(NOLOCK)
                        WHERE p.Comp_Id = G_LAccountDimension.Comp_Id AND p.Annul = 0
                          AND (p.AccountDimension_Id = G_LAccountDimension.Id
                               OR p.BalAccountDimension_Id = G_LAccountDimension.Id)), 0)
                 + ISNULL((SELECT SUM(e.DebitAmount - e.CreditAmount)
                           FROM G_LEntry e WITH(NOLOCK)
                           WHERE e.Comp_Id = G_LAccountDimension.Comp_Id
                             AND e.GLAccount_Id = G_LAccountDimension.Account_Id
                             AND e.AccountDimension_Id = G_LAccountDimension.Id), 0)) AS DECIMAL(18, 2))
           AS sAmount,
       G_LAccountDimension.Description, G_LAccountDimension.ReferenceType, G_LAccountDimension.Reference_Id,
       G_LAccountDimension.Reference_Name, G_LAccountDimension.DocumentNo, G_LAccountDimension.DocumentDate,
       G_LAccountDimension.Currency_Id
FROM G_LAccountDimension WITH(NOLOCK)
WHERE G_LAccountDimension.Comp_Id = @Comp_Id', 'G_LAccountDimension.DocumentDate, G_LAccountDimension.Id'),
    (4140, 4140, 0, 'Валутни разлики', 'G_ContragentEntry', 'Id',
'SELECT CAST(G_ContragentEntry.Id AS NVARCHAR(40)) AS Id, G_ContragentEntry.Comp_Id AS Comp_id,
       G_ContragentEntry.Businessgroup_Id, G_ContragentEntry.Gen_PostingType, G_ContragentEntry.DocumentType,
       G_ContragentEntry.Document_Id, G_ContragentEntry.DocumentNo, G_ContragentEntry.PostingDate,
       G_ContragentEntry.PostingDate AS DocumentDate, G_ContragentEntry.Contragent_Id AS Contragent_ID,
       G_ContragentEntry.Contragent_Id AS N_Contragent_Code, G_ContragentEntry.Description AS N_Contragent_Name,
       G_ContragentEntry.Amount AS Remaining, G_ContragentEntry.Amount AS Remaining_ACY, 0 AS AccountType,
       G_ContragentEntry.Contragent_Id AS Account_Id, G_ContragentEntry.Description, 2 AS BalAccountType,
       G_ContragentEntry.Contragent_Id AS BalAccount_Id, G_ContragentEntry.Description AS Description_BalAccount,
       G_ContragentEntry.Contragent_Id AS PostingGroup_Id, G_ContragentEntry.DocumentType AS ApplToDocType,
       G_ContragentEntry.Document_Id AS AppliesToDoc_Id, G_ContragentEntry.Currency_Id,
       G_ContragentEntry.Amount AS CurrencyFactor, G_ContragentEntry.Amount AS Amount_LCY, G_ContragentEntry.Amount,
       0 AS Checked
FROM G_ContragentEntry WITH(NOLOCK)
WHERE 1 = 0', NULL),
    (820, 820, 0, 'Месечни приключвателни операции', 'G_LAutoAccountPosting', 'Id',
'SELECT G_LAutoAccountPosting.Account_Id AS Account_id, G_LAutoAccountPosting.AccountDimension_Id,
       G_LAutoAccountPosting.Bal_Account_Id, G_LAutoAccountPosting.Bal_AccountDimension_Id,
       CAST(0 AS DECIMAL(18, 2)) AS Amount, G_LAutoAccountPosting.Description,
       G_LAutoAccountPosting.Description_BalAccount, G_LAutoAccountPosting.C_DateTime AS DocumentDate,
       0 AS Checked
FROM G_LAutoAccountPosting WITH(NOLOCK)
WHERE 1 = 0', NULL),
    (821, 821, 0, 'Годишни приключвателни операции', 'G_LAutoAccountPosting', 'Id',
'SELECT G_LAutoAccountPosting.Account_Id AS Account_id, G_LAutoAccountPosting.AccountDimension_Id,
       G_LAutoAccountPosting.Bal_Account_Id, G_LAutoAccountPosting.Bal_AccountDimension_Id,
       CAST(0 AS DECIMAL(18, 2)) AS Amount, G_LAutoAccountPosting.Description,
       G_LAutoAccountPosting.Description_BalAccount, G_LAutoAccountPosting.C_DateTime AS DocumentDate,
       0 AS Checked
FROM G_LAutoAccountPosting WITH(NOLOCK)
WHERE 1 = 0', NULL),
    (4260, 4260, 0, 'Приключвателни операции', 'G_LAutoAccountPosting', 'Id',
'SELECT G_LAutoAccountPosting.Account_Id AS Account_id, G_LAutoAccountPosting.AccountDimension_Id,
       G_LAutoAccountPosting.Bal_Account_Id, G_LAutoAccountPosting.Bal_AccountDimension_Id,
       CAST(0 AS DECIMAL(18, 2)) AS Amount, G_LAutoAccountPosting.Description,
       G_LAutoAccountPosting.Description_BalAccount, G_LAutoAccountPosting.C_DateTime AS DocumentDate,
       0 AS Checked
FROM G_LAutoAccountPosting WITH(NOLOCK)
WHERE 1 = 0', NULL),
    (4270, 4270, 0, 'Валутни корекции', 'G_ContragentEntry', 'Id',
'SELECT CAST(G_ContragentEntry.Id AS NVARCHAR(40)) AS Id, G_ContragentEntry.Comp_Id AS Comp_id,
       G_ContragentEntry.Businessgroup_Id, G_ContragentEntry.Gen_PostingType, G_ContragentEntry.DocumentType,
       G_ContragentEntry.Document_Id, G_ContragentEntry.DocumentNo, G_ContragentEntry.PostingDate,
       G_ContragentEntry.PostingDate AS DocumentDate, G_ContragentEntry.Contragent_Id AS Contragent_ID,
       G_ContragentEntry.Contragent_Id AS N_Contragent_Code, G_ContragentEntry.Description AS N_Contragent_Name,
       G_ContragentEntry.Amount AS Remaining, G_ContragentEntry.Amount AS Remaining_ACY, 0 AS AccountType,
       G_ContragentEntry.Contragent_Id AS Account_Id, G_ContragentEntry.Description, 2 AS BalAccountType,
       G_ContragentEntry.Contragent_Id AS BalAccount_Id, G_ContragentEntry.Description AS Description_BalAccount,
       G_ContragentEntry.Contragent_Id AS PostingGroup_Id, G_ContragentEntry.DocumentType AS ApplToDocType,
       G_ContragentEntry.Document_Id AS AppliesToDoc_Id, G_ContragentEntry.Currency_Id,
       G_ContragentEntry.Amount AS CurrencyFactor, G_ContragentEntry.Amount AS Amount_LCY, G_ContragentEntry.Amount,
       0 AS Checked
FROM G_ContragentEntry WITH(NOLOCK)
WHERE 1 = 0', NULL),
    (940, 940, 0, 'Трансфери на парични средства', 'D_FundsTransfer', 'Id',
'SELECT D_FundsTransfer.Id, D_FundsTransfer.Comp_Id, D_FundsTransfer.DocumentNo, D_FundsTransfer.DocumentDate,
       D_FundsTransfer.PostingDate, D_FundsTransfer.BusinessGroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WHERE b.Comp_Id = D_FundsTransfer.Comp_Id
                                               AND b.Id = D_FundsTransfer.BusinessGroup_Id) AS SenderBG_Name,
       D_FundsTransfer.ReceiverBG_Id,
       (SELECT b.Name FROM N_BusinessGroup b WHERE b.Comp_Id = D_FundsTransfer.Comp_Id
                                               AND b.Id = D_FundsTransfer.ReceiverBG_Id) AS ReceiverBG_Name,
       D_FundsTransfer.Currency_Id, D_FundsTransfer.TotalValue, D_FundsTransfer.ShipmentValue,
       D_FundsTransfer.ReceivedValue, D_FundsTransfer.ReturnedValue, D_FundsTransfer.CompletelyShiped,
       D_FundsTransfer.CompletelyReceived, D_FundsTransfer.DocStatus
FROM D_FundsTransfer WITH(NOLOCK)
WHERE D_FundsTransfer.Comp_Id = @Comp_Id AND D_FundsTransfer.DocStatus < 2', 'D_FundsTransfer.DocumentDate'),
    (941, 941, 0, 'Трансфер на парични средства', 'D_FundsTransfer', 'Id',
'SELECT D_FundsTransfer.*,
       (SELECT b.Name FROM N_BusinessGroup b WHERE b.Comp_Id = D_FundsTransfer.Comp_Id
                                               AND b.Id = D_FundsTransfer.BusinessGroup_Id) AS SenderBG_Name,
       (SELECT b.Name FROM N_BusinessGroup b WHERE b.Comp_Id = D_FundsTransfer.Comp_Id
                                               AND b.Id = D_FundsTransfer.ReceiverBG_Id) AS ReceiverBG_Name
FROM D_FundsTransfer WITH(NOLOCK)
WHERE D_FundsTransfer.Comp_Id = @Comp_Id', 'D_FundsTransfer.DocumentDate'),
    (944, 940, 1, 'Редове на трансфер', 'dv_FundsTransferEntries', 'Id',
'SELECT dv_FundsTransferEntries.*
FROM dv_FundsTransferEntries WITH(NOLOCK)
WHERE dv_FundsTransferEntries.Comp_Id = @Comp_Id', 'dv_FundsTransferEntries.PostingDate, dv_FundsTransferEntries.Id'),
    (942, 942, 0, 'Осчетоводени трансфери', 'D_FundsTransfer', 'Id',
'SELECT D_FundsTransfer.Id, D_FundsTransfer.Comp_Id, D_FundsTransfer.DocumentNo, D_FundsTransfer.DocumentDate,
       D_FundsTransfer.PostingDate, D_FundsTransfer.BusinessGroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WHERE b.Comp_Id = D_FundsTransfer.Comp_Id
                                               AND b.Id = D_FundsTransfer.BusinessGroup_Id) AS SenderBG_Name,
       D_FundsTransfer.ReceiverBG_Id,
       (SELECT b.Name FROM N_BusinessGroup b WHERE b.Comp_Id = D_FundsTransfer.Comp_Id
                                               AND b.Id = D_FundsTransfer.ReceiverBG_Id) AS ReceiverBG_Name,
       D_FundsTransfer.Currency_Id, D_FundsTransfer.TotalValue, D_FundsTransfer.ShipmentValue,
       D_FundsTransfer.ReceivedValue, D_FundsTransfer.ReturnedValue, D_FundsTransfer.DocStatus
FROM D_FundsTransfer WITH(NOLOCK)
WHERE D_FundsTransfer.Comp_Id = @Comp_Id AND D_FundsTransfer.CompletelyShiped = 1', 'D_FundsTransfer.DocumentDate'),
    (945, 942, 1, 'Редове на трансфер', 'dv_FundsTransferEntries', 'Id',
'SELECT dv_FundsTransferEntries.*
FROM dv_FundsTransferEntries WITH(NOLOCK)
WHERE dv_FundsTransferEntries.Comp_Id = @Comp_Id', 'dv_FundsTransferEntries.PostingDate, dv_FundsTransferEntries.Id'),
    (943, 943, 0, 'Осчетоводен трансфер', 'D_FundsTransfer', 'Id',
'SELECT D_FundsTransfer.*,
       (SELECT b.Name FROM N_BusinessGroup b WHERE b.Comp_Id = D_FundsTransfer.Comp_Id
                                               AND b.Id = D_FundsTransfer.BusinessGroup_Id) AS SenderBG_Name,
       (SELECT b.Name FROM N_BusinessGroup b WHERE b.Comp_Id = D_FundsTransfer.Comp_Id
                                               AND b.Id = D_FundsTransfer.ReceiverBG_Id) AS ReceiverBG_Name
FROM D_FundsTransfer WITH(NOLOCK)
WHERE D_FundsTransfer.Comp_Id = @Comp_Id AND D_FundsTransfer.CompletelyShiped = 1', 'D_FundsTransfer.DocumentDate');

-- The accounting area's folder in the main tree.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (150, 0, 3, 0, 'Счетоводство', 'Accounting', 5),
    (151, 150, 3, 800, 'Сметкоплан', 'Chart of accounts', 0),
    (152, 150, 3, 801, 'Счетоводна сметка', 'GL account', 1),
    (153, 150, 3, 370, 'Счетоводни записи', 'GL entries', 2),
    (154, 150, 3, 3190, 'Нива на аналитичност', 'Account dimensions', 3),
    (155, 150, 3, 805, 'Глобални измерения', 'Global dimensions', 4),
    (156, 150, 3, 806, 'Глобално измерение', 'Global dimension', 5),
    (157, 150, 3, 940, 'Трансфер на парични средства', 'Funds transfers', 6),
    (159, 150, 3, 942, 'Осчетоводени трансфери', 'Posted funds transfers', 8),
    (160, 150, 3, 943, 'Осчетоводен трансфер', 'Posted funds transfer', 9),
    (161, 150, 3, 0, 'Настройки', 'Setup', 10),
    (162, 161, 3, 802, 'Общи бизнес счетоводни групи', 'General business posting groups', 0),
    (163, 161, 3, 803, 'ДДС бизнес счетоводни групи', 'VAT business posting groups', 1),
    (164, 161, 3, 570, 'Обща настройка за осчетоводяване', 'General posting setup', 2),
    (165, 161, 3, 580, 'ДДС настройка за осчетоводяване', 'VAT posting setup', 3),
    (166, 161, 3, 804, 'Счетоводни настройки', 'GL setup', 4),
    (167, 161, 3, 807, 'Счетоводни периоди', 'Accounting periods', 5),
    (168, 161, 3, 809, 'Автоматични осчетоводявания', 'Automatic account postings', 6),
    (169, 150, 3, 820, 'Месечни приключвателни операции', 'Monthly closing operations', 11),
    (178, 150, 3, 821, 'Годишни приключвателни операции', 'Yearly closing operations', 12);

-- Rights: the administrators everything, the sales and store roles read the chart, its entries, the transfers and the
-- advances their documents deduct (only a right to write a screen lets a user write its table).
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                                PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (370, 570, 580, 800, 801, 802, 803, 804, 805, 806, 807, 809, 820, 821, 3190,
                                             3680, 4140, 4260, 4270, 940, 941, 942, 943)) f;

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                                PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT r.Comp_Id, r.Role_Id, f.Id, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id, 'SALES' AS Role_Id UNION ALL SELECT '1', 'STORE' UNION ALL SELECT '2', 'SALES') r,
     (SELECT Id FROM S_FormList WHERE Id IN (370, 800, 801, 940, 941, 942, 943, 3680)) f;

-- Messages of the accounting screens and of the funds transfers' posting.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('msg_OperSuccess', 'Операцията завърши успешно.', 'The operation completed successfully.'),
    ('msg_OperNotCompleted', 'Операцията не беше завършена!', 'The operation was not completed!'),
    ('queGetAccForAccTransfer', 'Желаете ли предложение за трансфер между сметки?',
     'Do you want a suggestion of transfers between accounts?'),
    ('errGetAccForAccTransfer', 'Няма сметки със салдо за трансфер.', 'There are no accounts with a balance to transfer.'),
    ('err_InvalidPeriodLength', 'Не е избрана валидна дължина на период!', 'No valid period length is chosen!'),
    ('err_ClosedDocumentEditField', 'Документът е приключен. Полето "%s" не може да се променя!',
     'The document is closed. The field "%s" cannot be changed!'),
    ('err_DifSenderAndReceiver', 'Обектът получател трябва да е различен от обекта изпращач!',
     'The receiving business group must differ from the sending one!'),
    ('err_DIfferentSenderAndReceiver', 'Обектът получател трябва да е различен от обекта изпращач!',
     'The receiving business group must differ from the sending one!'),
    ('err_DocWithZeroValue', 'Документ с нулева стойност не може да бъде записан!',
     'A document with a zero value cannot be saved!'),
    ('que_DispatchTransferDocument', 'Желаете ли да изпратите паричните средства?', 'Do you want to dispatch the funds?'),
    ('que_ReceiveTransferDocument', 'Желаете ли да получите паричните средства?', 'Do you want to receive the funds?'),
    ('que_ReturnNotReceivedAmount', 'Желаете ли да върнете неполучената сума?',
     'Do you want to return the amount not received?'),
    ('err_PostTransferWrongBGroup', 'Текущият обект не може да осчетоводи този трансфер!',
     'The current business group cannot post this transfer!'),
    ('err_TransferShipped', 'Трансферът вече е изпратен!', 'The transfer has been dispatched already!'),
    ('err_TransferReceived', 'Трансферът вече е получен!', 'The transfer has been received already!'),
    ('err_NotAllowReturnFromReceiver', 'Обектът получател не може да връща трансфер!',
     'The receiving business group cannot return a transfer!'),
    ('str_Shipment', 'Изпращане', 'Dispatch'),
    ('strShipAndPrint', 'Изпращане и печат', 'Dispatch and print'),
    ('strPost', 'Осчетоводяване', 'Post'),
    ('strPostAndPrint', 'Осчетоводяване и печат', 'Post and print'),
    ('str_Receive', 'Получаване', 'Receive'),
    ('strReceiveAndPrint', 'Получаване и печат', 'Receive and print'),
    ('c_FundsTransferAccounts', 'Избор на парично средство', 'Choice of a cash or bank account'),
    ('err_GetFundsTransferAccounts', 'Няма парични сметки за текущия обект!',
     'The current business group has no cash or bank accounts!'),
    ('err_StopReceivingTransfer', 'Получаването на трансфера е прекратено.', 'Receiving the transfer was stopped.'),
    ('err_NotTransferAccountSelected', 'Не е избрана парична сметка!', 'No cash or bank account is chosen!'),
    ('err_NoValueForFundsTransfer', 'Не е въведена сума!', 'No amount is entered!'),
    ('err_TransferAmountOverLimit', 'Сумата е по-голяма от допустимата!', 'The amount is above the limit!'),
    ('err_FundsTransferNotFound', 'Трансферът %1 не е намерен.', 'The transfer %1 is not found.'),
    ('err_FundsTransferNoAccount', 'Липсва счетоводна сметка за %1.', 'No GL account for %1.');

-- Numbering series of the accounting documents.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('FT1', '1', 'Трансфери на парични средства', 'ТР', 10, 1, 1),
    ('AD1', '1', 'Нива на аналитичност', 'АН', 8, 1, 1),
    ('GD1', '1', 'Глобални измерения', 'ГИ', 8, 1, 1),
    ('FT2', '2', 'Трансфери на парични средства', 'ТР', 10, 1, 1),
    ('AD2', '2', 'Нива на аналитичност', 'АН', 8, 1, 1),
    ('GD2', '2', 'Глобални измерения', 'ГИ', 8, 1, 1);

-- The chart of accounts, the same in both demo companies (AccountType 1 headings, 2 totals, 0 posting accounts).
INSERT INTO G_LAccount (Id, Comp_Id, Name, Income_Balance, Debit_Credit, AccountType, Totaling, BalanceType,
                        Gen_PostingType, RequireAccountDimension, TransferAccount_Id)
SELECT a.Id, c.Comp_Id, a.Name, a.Income_Balance, a.Debit_Credit, a.AccountType, a.Totaling, a.BalanceType,
       a.Gen_PostingType, a.RequireAccountDimension, a.TransferAccount_Id
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT '1' AS Id, 'Сметки за капитал' AS Name, 1 AS Income_Balance, 0 AS Debit_Credit, 1 AS AccountType,
             NULL AS Totaling, 1 AS BalanceType, 0 AS Gen_PostingType, 'False' AS RequireAccountDimension,
             NULL AS TransferAccount_Id
      UNION ALL SELECT '101', 'Основен капитал', 1, 2, 0, NULL, 1, 0, 'False', NULL
      UNION ALL SELECT '123', 'Печалби и загуби от текущата година', 1, 0, 0, NULL, 3, 0, 'False', NULL
      UNION ALL SELECT '3', 'Материални запаси', 1, 0, 1, NULL, 0, 0, 'False', NULL
      UNION ALL SELECT '302', 'Материали', 1, 1, 0, NULL, 0, 1, 'False', NULL
      UNION ALL SELECT '304', 'Стоки', 1, 1, 0, NULL, 0, 1, 'False', NULL
      UNION ALL SELECT '4', 'Разчети', 1, 0, 1, NULL, 3, 0, 'False', NULL
      UNION ALL SELECT '401', 'Доставчици', 1, 2, 0, NULL, 1, 1, 'True', NULL
      UNION ALL SELECT '411', 'Клиенти', 1, 1, 0, NULL, 0, 2, 'True', NULL
      UNION ALL SELECT '4531', 'Начислен ДДС за покупките', 1, 1, 0, NULL, 0, 1, 'False', NULL
      UNION ALL SELECT '4532', 'Начислен ДДС за продажбите', 1, 2, 0, NULL, 1, 2, 'False', NULL
      UNION ALL SELECT '5', 'Финансови средства', 1, 0, 1, NULL, 0, 0, 'False', NULL
      UNION ALL SELECT '501', 'Каса в левове', 1, 1, 0, NULL, 0, 0, 'False', NULL
      UNION ALL SELECT '502', 'Каса във валута', 1, 1, 0, NULL, 0, 0, 'False', NULL
      UNION ALL SELECT '503', 'Разплащателна сметка в левове', 1, 1, 0, NULL, 0, 0, 'False', NULL
      UNION ALL SELECT '504', 'Разплащателна сметка във валута', 1, 1, 0, NULL, 0, 0, 'False', NULL
      UNION ALL SELECT '509', 'Парични средства на път', 1, 1, 0, NULL, 0, 0, 'False', NULL
      UNION ALL SELECT '599', 'Общо финансови средства', 1, 0, 2, '501..509', 0, 0, 'False', NULL
      UNION ALL SELECT '6', 'Разходи', 0, 0, 1, NULL, 0, 0, 'False', NULL
      UNION ALL SELECT '601', 'Разходи за материали', 0, 1, 0, NULL, 0, 1, 'False', '123'
      UNION ALL SELECT '602', 'Разходи за външни услуги', 0, 1, 0, NULL, 0, 1, 'False', '123'
      UNION ALL SELECT '624', 'Разходи от валутни операции', 0, 1, 0, NULL, 0, 0, 'False', '123'
      UNION ALL SELECT '699', 'Общо разходи', 0, 0, 2, '601..624', 0, 0, 'False', NULL
      UNION ALL SELECT '7', 'Приходи', 0, 0, 1, NULL, 1, 0, 'False', NULL
      UNION ALL SELECT '702', 'Приходи от продажби на стоки', 0, 2, 0, NULL, 1, 2, 'False', '123'
      UNION ALL SELECT '703', 'Приходи от продажби на услуги', 0, 2, 0, NULL, 1, 2, 'False', '123'
      UNION ALL SELECT '724', 'Приходи от валутни операции', 0, 2, 0, NULL, 1, 0, 'False', '123'
      UNION ALL SELECT '799', 'Общо приходи', 0, 0, 2, '702|703|724', 1, 0, 'False', NULL) a;

INSERT INTO G_LGenBusPostingGroup (Id, Comp_Id, Description, Def_VATBus_PostingGroup)
SELECT g.Id, c.Comp_Id, g.Description, g.VATGroup
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ВЪТР' AS Id, 'Вътрешни контрагенти' AS Description, 'ВЪТР' AS VATGroup
      UNION ALL SELECT 'ЕС', 'Контрагенти от ЕС', 'ЕС'
      UNION ALL SELECT 'ЧУЖД', 'Контрагенти извън ЕС', 'ЧУЖД') g;

INSERT INTO G_LVATBusPostingGroup (Id, Comp_Id, Description)
SELECT g.Id, c.Comp_Id, g.Description
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ВЪТР' AS Id, 'Облагаеми доставки в страната' AS Description
      UNION ALL SELECT 'ЕС', 'Вътреобщностни доставки'
      UNION ALL SELECT 'ЧУЖД', 'Износ') g;

INSERT INTO G_LPostingSetup (Id, Comp_Id, Gen_Bus_PostingGroup, Gen_Prod_PostingGroup, SalesAccount,
                             SalesCreditMemoAccount, Purch_Account, Purch_CreditMemoAccount, COGS_Account,
                             InventoryAdjmt_Account)
SELECT c.Comp_Id || '-' || s.Bus || '-' || s.Prod, c.Comp_Id, s.Bus, s.Prod, s.Sales, s.Sales, s.Purch, s.Purch,
       '601', '304'
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ВЪТР' AS Bus, 'СТОКИ' AS Prod, '702' AS Sales, '304' AS Purch
      UNION ALL SELECT 'ВЪТР', 'УСЛУГИ', '703', '602'
      UNION ALL SELECT 'ЕС', 'СТОКИ', '702', '304'
      UNION ALL SELECT 'ЧУЖД', 'СТОКИ', '702', '304') s;

INSERT INTO C_GLSetup (Id, AllowPostingFrom, AllowPostingTo, VATBus_PostingGroup, VATProd_PostingGroup,
                       FundsTransferAccount_Id, CurrencyInAcc_Id, CurrencyOutAcc_Id, AccountDimensionSerie_Id,
                       FundsTransferSerie_Id, GlobalDimensionSerie_Id) VALUES
    ('1', '20240101', NULL, 'ВЪТР', NULL, '509', '724', '624', 'AD1', 'FT1', 'GD1'),
    ('2', NULL, NULL, 'ВЪТР', NULL, '509', '724', '624', 'AD2', 'FT2', 'GD2');

-- The fiscal year 2024 of monthly periods, with January 2025 opening the next one.
WITH RECURSIVE m(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM m WHERE n < 12)
INSERT INTO G_LAccountingPeriods (Comp_Id, StartingDate, Description, NewFiscalYear)
SELECT c.Comp_Id, strftime('%Y%m%d', date('2024-01-01', '+' || m.n || ' months')),
       CASE (m.n % 12) WHEN 0 THEN 'януари' WHEN 1 THEN 'февруари' WHEN 2 THEN 'март' WHEN 3 THEN 'април'
                       WHEN 4 THEN 'май' WHEN 5 THEN 'юни' WHEN 6 THEN 'юли' WHEN 7 THEN 'август'
                       WHEN 8 THEN 'септември' WHEN 9 THEN 'октомври' WHEN 10 THEN 'ноември' ELSE 'декември' END,
       CASE WHEN m.n IN (0, 12) THEN 1 ELSE NULL END
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c, m;

-- The year-end closing: the income and expense accounts into the year's result.
INSERT INTO G_LAutoAccountPosting (Id, Comp_Id, Line_No, PostingType, Account_Id, Bal_Account_Id, Description,
                                   Description_BalAccount)
SELECT c.Comp_Id || '-' || a.PostingType || '-' || a.Line_No, c.Comp_Id, a.Line_No, a.PostingType, a.Account_Id, '123', a.Description,
       'Приключване на ' || a.Account_Id
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 100 AS Line_No, 2 AS PostingType, '601' AS Account_Id, 'Приключване на разходи за материали' AS Description
      UNION ALL SELECT 200, 2, '602', 'Приключване на разходи за услуги'
      UNION ALL SELECT 300, 2, '702', 'Приключване на приходи от стоки'
      UNION ALL SELECT 400, 2, '703', 'Приключване на приходи от услуги'
      UNION ALL SELECT 100, 1, '624', 'Месечно приключване на валутни разходи') a;

INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, ReferenceType, Reference_Id, Reference_Name,
                                 Series_Id) VALUES
    ('АВАНС-К', '1', '411', 'Аванси от клиенти', 1, NULL, NULL, 'AD1'),
    ('АВАНС-Д', '1', '401', 'Аванси към доставчици', 1, NULL, NULL, 'AD1'),
    ('АВАНС-К', '2', '411', 'Аванси от клиенти', 1, NULL, NULL, 'AD2');

INSERT INTO G_LGlobalPartition (Id, Comp_Id, Description) VALUES
    ('ЦЕНТРОВЕ', '1', 'Разходни центрове'),
    ('ЦЕНТРОВЕ', '2', 'Разходни центрове');

INSERT INTO G_LGlobalDimension (Id, Comp_Id, Description, GlobalPartition_Id, GlobalDimensionSerie_Id) VALUES
    ('СОФИЯ', '1', 'Магазин София', 'ЦЕНТРОВЕ', 'GD1'),
    ('ПЛОВДИВ', '1', 'Склад Пловдив', 'ЦЕНТРОВЕ', 'GD1'),
    ('СЕРВИЗ', '2', 'Сервиз', 'ЦЕНТРОВЕ', 'GD2');

-- Funds transfers waiting for their dispatch.
INSERT INTO D_FundsTransfer (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, BusinessGroup_Id, ReceiverBG_Id,
                             SenderBankAccount_Id, Currency_Id, CurrencyFactor, TotalValue, TotalValue_LCY, Comment,
                             C_BusinessGroup_Id, C_User_Id, C_DateTime) VALUES
    ('FT-1-0001', '1', 'ТР00000001', '20240614', '20240614', '1', '2', 'КАСА-СОФ', 'BGN', 1, 1500, 1500,
     'Оборотни средства за склада', '1', 'SYSADMIN', '20240614 09:00:00'),
    ('FT-1-0002', '1', 'ТР00000002', '20240617', '20240617', '1', '3', 'ФИБ-BGN', 'BGN', 1, 820.50, 820.50,
     'Захранване на касата на магазина', '1', 'SYSADMIN', '20240617 10:30:00'),
    ('FT-2-0001', '2', 'ТР00000001', '20240618', '20240618', '1', '2', 'КАСА', 'BGN', 1, 600, 600,
     'Каса на сервиза', '1', 'SYSADMIN', '20240618 08:45:00');

-- Posted funds transfers, as their postings left them: ТР00000003 dispatched by group 1 (400.00 from the Sofia cash
-- desk) and received in part by group 2 (250.00 into the Plovdiv one), open for the rest; ТР00000004 dispatched by
-- group 3 and received in full by group 1, closed. Their entries: the dispatch debits the transit account 509 and
-- credits the sender's cash account, each receipt the other way round.
INSERT INTO D_FundsTransfer (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, BusinessGroup_Id, ReceiverBG_Id,
                             SenderBankAccount_Id, ReceiverBankAccount_Id, Currency_Id, CurrencyFactor, TotalValue,
                             TotalValue_LCY, ShipmentValue, ShipmentValue_LCY, ReceivedValue, ReceivedValue_LCY,
                             ShipmentDate, ShipmentUser_Id, ReceivedDate, ReceiveUser_Id, CompletelyShiped,
                             CompletelyReceived, DocStatus, Comment, C_BusinessGroup_Id, C_User_Id, C_DateTime) VALUES
    ('FT-1-0003', '1', 'ТР00000003', '20240620', '20240620', '1', '2', 'КАСА-СОФ', 'КАСА-ПЛД', 'BGN', 1, 400, 400,
     400, 400, 250, 250, '20240620', 'SYSADMIN', '20240620', 'SYSADMIN', 1, 0, 1, 'Разменни пари за склада', '2',
     'SYSADMIN', '20240620 16:10:00'),
    ('FT-1-0004', '1', 'ТР00000004', '20240624', '20240624', '3', '1', 'КАСА-ВН', 'КАСА-СОФ', 'BGN', 1, 300, 300,
     300, 300, 300, 300, '20240624', 'SYSADMIN', '20240624', 'SYSADMIN', 1, 1, 2, 'Оборот на магазина', '1',
     'SYSADMIN', '20240624 17:30:00');

INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, Description, DebitAmount,
                      CreditAmount) VALUES
    ('1', 'FT-1-0003', 'ТР00000003', '20240620', '509', 'Изпратени парични средства ТР00000003', 400, 0),
    ('1', 'FT-1-0003', 'ТР00000003', '20240620', '501', 'Изпратени парични средства ТР00000003', 0, 400),
    ('1', 'FT-1-0003', 'ТР00000003', '20240620', '501', 'Получени парични средства ТР00000003', 250, 0),
    ('1', 'FT-1-0003', 'ТР00000003', '20240620', '509', 'Получени парични средства ТР00000003', 0, 250),
    ('1', 'FT-1-0004', 'ТР00000004', '20240624', '509', 'Изпратени парични средства ТР00000004', 300, 0),
    ('1', 'FT-1-0004', 'ТР00000004', '20240624', '501', 'Изпратени парични средства ТР00000004', 0, 300),
    ('1', 'FT-1-0004', 'ТР00000004', '20240624', '501', 'Получени парични средства ТР00000004', 300, 0),
    ('1', 'FT-1-0004', 'ТР00000004', '20240624', '509', 'Получени парични средства ТР00000004', 0, 300);
