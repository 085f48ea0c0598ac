-- The accounting package's tables: the chart of accounts with the sums of its entries, the general and VAT business
-- posting groups, the general posting setup, account and global dimensions, accounting periods, the company's GL
-- setup, the definitions of automatic closing postings and the funds transfers between business groups. The
-- ledgers themselves (G_LEntry, G_VATEntry, G_VATPostingSetup, journal batches) are the base package's
-- (base/server/ledgers.sql); bank accounts and cash desks are N_BankAccount of the nomenclatures.

-- GL accounts. AccountType: 0 posting, 1 heading, 2 total (sums the accounts its Totaling names: codes and ranges
-- "from..to" joined by "|"). Income_Balance: 0 income statement, 1 balance sheet; Debit_Credit: 0 both, 1 debit,
-- 2 credit; Gen_PostingType: 0 none, 1 purchase, 2 sale; BalanceType 0 active, 1 passive, 2 active-passive.
-- DebitAmount, CreditAmount and Balance are the sums of the account's entries (of the accounts it sums, for a
-- total), kept by sp_SetAccountSums. TransferAccount_Id: the account the balance is closed to by the transfer
-- suggestion (fn_GetAccForAccTransfer). Blocked and RequireAccountDimension hold "True" or "False".
CREATE TABLE G_LAccount (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Name                    NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Name2                   NVARCHAR(100) COLLATE NOCASE,
    No2                     NVARCHAR(20)  COLLATE NOCASE,
    Income_Balance          INTEGER NOT NULL DEFAULT 1,
    Debit_Credit            INTEGER NOT NULL DEFAULT 0,
    AccountType             INTEGER NOT NULL DEFAULT 0,
    Totaling                NVARCHAR(250) COLLATE NOCASE,
    DebitAmount             DECIMAL(18, 2) NOT NULL DEFAULT 0,
    CreditAmount            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Balance                 DECIMAL(18, 2) NOT NULL DEFAULT 0,
    LastDateModified        DATETIME_TEXT,
    Currency_Id             NVARCHAR(3)   COLLATE NOCASE,
    ReconciliationAccount   INTEGER NOT NULL DEFAULT 0,
    DirectPosting           INTEGER NOT NULL DEFAULT 1,
    Blocked                 NVARCHAR(5)   NOT NULL DEFAULT 'False' COLLATE NOCASE,
    RequireAccountDimension NVARCHAR(5)   NOT NULL DEFAULT 'False' COLLATE NOCASE,
    Gen_PostingType         INTEGER NOT NULL DEFAULT 0,
    Gen_Bus_PostingGroup    NVARCHAR(20)  COLLATE NOCASE,
    Gen_Prod_PostingGroup   NVARCHAR(20)  COLLATE NOCASE,
    VATBus_PostingGroup     NVARCHAR(20)  COLLATE NOCASE,
    VATProd_PostingGroup    NVARCHAR(20)  COLLATE NOCASE,
    BalanceType             INTEGER NOT NULL DEFAULT 0,
    TransferAccount_Id      NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- The sums read a company's entries account by account.
CREATE INDEX IX_G_LEntry_Account ON G_LEntry (Comp_Id, GLAccount_Id);

-- General business posting groups (of contragents) and VAT business posting groups.
CREATE TABLE G_LGenBusPostingGroup (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) COLLATE NOCASE,
    Def_VATBus_PostingGroup NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE G_LVATBusPostingGroup (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- The general posting setup: the accounts of one pair of general business and product posting groups.
CREATE TABLE G_LPostingSetup (
    Id                       NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Comp_Id                  NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Gen_Bus_PostingGroup     NVARCHAR(20)  NOT NULL DEFAULT '' COLLATE NOCASE,
    Gen_Prod_PostingGroup    NVARCHAR(20)  NOT NULL DEFAULT '' COLLATE NOCASE,
    SalesAccount             NVARCHAR(20)  COLLATE NOCASE,
    SalesCreditMemoAccount   NVARCHAR(20)  COLLATE NOCASE,
    SalesLineDisc_Account    NVARCHAR(20)  COLLATE NOCASE,
    SalesInv_Disc_Account    NVARCHAR(20)  COLLATE NOCASE,
    SalesPmt_Disc_CreditAcc  NVARCHAR(20)  COLLATE NOCASE,
    SalesPmt_Disc_DebitAcc   NVARCHAR(20)  COLLATE NOCASE,
    Purch_Account            NVARCHAR(20)  COLLATE NOCASE,
    Purch_CreditMemoAccount  NVARCHAR(20)  COLLATE NOCASE,
    Purch_LineDisc_Account   NVARCHAR(20)  COLLATE NOCASE,
    Purch_Inv_Disc_Account   NVARCHAR(20)  COLLATE NOCASE,
    Purch_Pmt_Tol_CreditAcc  NVARCHAR(20)  COLLATE NOCASE,
    Purch_Pmt_Tol_DebitAcc   NVARCHAR(20)  COLLATE NOCASE,
    COGS_Account             NVARCHAR(20)  COLLATE NOCASE,
    InventoryAdjmt_Account   NVARCHAR(20)  COLLATE NOCASE,
    DirectCostAppliedAccount NVARCHAR(20)  COLLATE NOCASE,
    OverheadAppliedAccount   NVARCHAR(20)  COLLATE NOCASE,
    PurchaseVarianceAccount  NVARCHAR(20)  COLLATE NOCASE,
    JobSalesAdjmt_Account    NVARCHAR(20)  COLLATE NOCASE,
    JobCostAdjmt_Account     NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id                NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime               DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id),
    UNIQUE (Comp_Id, Gen_Bus_PostingGroup, Gen_Prod_PostingGroup)
);

-- Account dimensions ("нива на аналитичност"): the analytic items of an account; ReferenceType 0 none,
-- 1 contragent, 2 employee, 3 item, 4 document.
CREATE TABLE G_LAccountDimension (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Account_Id              NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    ReferenceType           INTEGER NOT NULL DEFAULT 0,
    Reference_Id            NVARCHAR(40)  COLLATE NOCASE,
    Reference_Name          NVARCHAR(100) COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    Currency_Id             NVARCHAR(3)   COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- Global dimensions (cost centres, projects) and the partitions that group them.
CREATE TABLE G_LGlobalPartition (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE G_LGlobalDimension (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) COLLATE NOCASE,
    GlobalPartition_Id      NVARCHAR(20)  COLLATE NOCASE,
    Comment                 TEXT,
    GlobalDimensionSerie_Id NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- Accounting periods: one row per period, by its first day; NewFiscalYear 1 marks the first period of a fiscal year.
CREATE TABLE G_LAccountingPeriods (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    StartingDate            DATETIME_TEXT NOT NULL,
    Description             NVARCHAR(50)  COLLATE NOCASE,
    NewFiscalYear           INTEGER,
    Closed                  INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    UNIQUE (Comp_Id, StartingDate)
);

-- The company's GL setup (keyed by the company's id, as the company setup): the posting window, default VAT groups, the accounts of funds in transit and of
-- exchange differences, and the numbering series of the accounting documents.
CREATE TABLE C_GLSetup (
    Id                       NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    AllowPostingFrom         DATETIME_TEXT,
    AllowPostingTo           DATETIME_TEXT,
    VATBus_PostingGroup      NVARCHAR(20)  COLLATE NOCASE,
    VATProd_PostingGroup     NVARCHAR(20)  COLLATE NOCASE,
    FundsTransferAccount_Id  NVARCHAR(20)  COLLATE NOCASE,
    CurrencyInAcc_Id         NVARCHAR(20)  COLLATE NOCASE,
    CurrencyOutAcc_Id        NVARCHAR(20)  COLLATE NOCASE,
    CostAdjForCurrentDate    INTEGER NOT NULL DEFAULT 0,
    IntrastatDeclarationNo   NVARCHAR(20)  COLLATE NOCASE,
    BankAccount_Series_Id    NVARCHAR(10)  COLLATE NOCASE,
    ProtSerie_Id             NVARCHAR(10)  COLLATE NOCASE,
    PostProtSerie_Id         NVARCHAR(10)  COLLATE NOCASE,
    AccountDimensionSerie_Id NVARCHAR(10)  COLLATE NOCASE,
    FundsTransferSerie_Id    NVARCHAR(10)  COLLATE NOCASE,
    GlobalDimensionSerie_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id                NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime               DATETIME_TEXT
);

-- Definitions of the automatic closing postings: PostingType 1 monthly, 2 yearly; each line closes the balance of
-- Account_Id (and its dimension) against Bal_Account_Id.
CREATE TABLE G_LAutoAccountPosting (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    PostingType             INTEGER NOT NULL DEFAULT 1 CHECK (PostingType IN (1, 2)),
    Account_Id              NVARCHAR(20)  COLLATE NOCASE,
    AccountDimension_Id     NVARCHAR(20)  COLLATE NOCASE,
    Bal_Account_Id          NVARCHAR(20)  COLLATE NOCASE,
    Bal_AccountDimension_Id NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Description_BalAccount  NVARCHAR(100) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);

-- Funds transfers: money sent from a cash or bank account of the sending business group (BusinessGroup_Id) to one
-- of the receiving group, posted in up to three steps by PostFundsTransfer (dispatch, receipts, return of the rest).
-- The amounts are in Currency_Id, the _LCY ones in the local currency (amount x CurrencyFactor). DocStatus: 0 open,
-- 1 dispatched, 2 closed (received or returned in full).
CREATE TABLE D_FundsTransfer (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    ReceiverBG_Id           NVARCHAR(10)  COLLATE NOCASE,
    SenderBankAccount_Id    NVARCHAR(20)  COLLATE NOCASE,
    ReceiverBankAccount_Id  NVARCHAR(20)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(3)   COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ShipmentValue           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ShipmentValue_LCY       DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ReceivedValue           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ReceivedValue_LCY       DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ReturnedValue           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ReturnedValue_LCY       DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ShipmentDate            DATETIME_TEXT,
    ShipmentUser_Id         NVARCHAR(20)  COLLATE NOCASE,
    ReceivedDate            DATETIME_TEXT,
    ReceiveUser_Id          NVARCHAR(20)  COLLATE NOCASE,
    CompletelyShiped        INTEGER NOT NULL DEFAULT 0,
    CompletelyReceived      INTEGER NOT NULL DEFAULT 0,
    DocStatus               INTEGER NOT NULL DEFAULT 0,
    Comment                 TEXT,
    C_BusinessGroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);

-- The lines of a funds transfer that its lists show under it (Master_Id the transfer): the ledger entries its
-- postings wrote, the dispatch, each receipt and the return, with the name of the account.
CREATE VIEW dv_FundsTransferEntries AS
SELECT e.Id, e.Comp_Id, e.Document_Id AS Master_Id, e.PostingDate, e.GLAccount_Id,
       (SELECT a.Name FROM G_LAccount a WHERE a.Comp_Id = e.Comp_Id AND a.Id = e.GLAccount_Id) AS GLAccount_Name,
       e.Description, e.DebitAmount, e.CreditAmount
FROM G_LEntry e
WHERE EXISTS (SELECT 1 FROM D_FundsTransfer t WHERE t.Comp_Id = e.Comp_Id AND t.Id = e.Document_Id);
