-- Fixed assets: the assets of a company, the depreciation books they are kept in, the company's fixed-asset setup,
-- the fixed-asset journal (batches of lines typed in or generated from the depreciation) and its posted lines. The
-- asset entries the posting writes (G_LFAEntry) are the ledgers' (base/server/ledgers.sql); the book lines of an asset
-- (N_FADeprBookLine) and the posting groups (G_FAPostingGroup) are the accounting package's, widened here.

-- A fixed asset: its code (Id, numbered from the setup's FA_Series_Id when left empty), class, posting groups,
-- whether it is depreciated to the first or the last day of a month (FirstOrLastDay 1 first, 2 last), and whether it
-- is blocked or inactive (neither is posted).
CREATE TABLE N_FixedAsset (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Series_Id               NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    SerialNo                NVARCHAR(50)  COLLATE NOCASE,
    FixedAssetClass_Id      NVARCHAR(20)  COLLATE NOCASE,
    ContactPerson           NVARCHAR(50)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    FirstOrLastDay          INTEGER NOT NULL DEFAULT 1,
    FA_PostGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    DateOfUnsubscribe       DATETIME_TEXT,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    Inactive                INTEGER NOT NULL DEFAULT 0,
    IntrastatCode           NVARCHAR(20)  COLLATE NOCASE,
    Weight                  DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Volume                  DECIMAL(18, 3) NOT NULL DEFAULT 0,
    CountryofOrigin         NVARCHAR(10)  COLLATE NOCASE,
    FreeFromIntrastat       INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- A depreciation book: which posting types it puts in the general ledger (G_LIntegr_*: 1 yes) and whether an asset's
-- value in it may fall below 0. A book whose depreciation goes to the ledger (G_LIntegr_Depr 1) is depreciated through
-- the accounting journal, any other through the fixed-asset journal.
CREATE TABLE N_DepreciationBook (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) COLLATE NOCASE,
    G_LIntegr_AcqCost       INTEGER NOT NULL DEFAULT 0,
    G_LIntegr_Increase      INTEGER NOT NULL DEFAULT 0,
    G_LIntegr_Decrease      INTEGER NOT NULL DEFAULT 0,
    G_LIntegr_Depr          INTEGER NOT NULL DEFAULT 0,
    G_LIntegr_Realize       INTEGER NOT NULL DEFAULT 0,
    AllowDeprBelowZero      INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- The fixed-asset setup of a company (Id the company): the series of asset codes, the default book, and the
-- FirstOrLastDay new assets take.
CREATE TABLE C_FASetup (
    Id                      NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    FA_Series_Id            NVARCHAR(20)  COLLATE NOCASE,
    DefaultDeprBook_Id      NVARCHAR(20)  COLLATE NOCASE,
    FirstOrLastDay          INTEGER NOT NULL DEFAULT 1,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);

-- A batch of the fixed-asset journal: its lines' series of document numbers (Series_Id) and of posted numbers
-- (Post_Series_Id), which new lines take.
CREATE TABLE G_FAJournalBatch (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Batchname               NVARCHAR(100) COLLATE NOCASE,
    JournalType             INTEGER NOT NULL DEFAULT 0,
    IsDefault               INTEGER NOT NULL DEFAULT 0,
    Series_Id               NVARCHAR(20)  COLLATE NOCASE,
    Post_Series_Id          NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- An unposted line of the fixed-asset journal: the asset (Account_Id), its book, the posting type (2 depreciation)
-- and amount (a depreciation's amount above 0 lowers the asset's value), dates and the days a depreciation covers.
CREATE TABLE G_FAJournalLine (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Batch_Id                NVARCHAR(20)  COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Account_Id              NVARCHAR(20)  COLLATE NOCASE,
    DeprBook_Id             NVARCHAR(20)  COLLATE NOCASE,
    FA_PostingType          INTEGER NOT NULL DEFAULT 2,
    Amount                  DECIMAL(18, 5) NOT NULL DEFAULT 0,
    PostingDate             DATETIME_TEXT,
    DocumentDate            DATETIME_TEXT,
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    Document_No             NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DeprDays                INTEGER NOT NULL DEFAULT 0,
    FA_PostGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    Series_Id               NVARCHAR(20)  COLLATE NOCASE,
    Post_Series_Id          NVARCHAR(20)  COLLATE NOCASE,
    Remaining               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    AppliesToDoc_Type       INTEGER,
    C_BusinessGroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_G_FAJournalLine_Batch ON G_FAJournalLine (Comp_Id, Batch_Id, Line_No);

-- A posted line of the fixed-asset journal (Id the posted document, the key of its asset and ledger entries), its
-- posted number, and its annulment (Annul 1, the reason and the day).
CREATE TABLE G_FAJnlLine_Archive (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Batch_Id                NVARCHAR(20)  COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    SourceLine_Id           NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    Account_Id              NVARCHAR(20)  COLLATE NOCASE,
    DeprBook_Id             NVARCHAR(20)  COLLATE NOCASE,
    FA_PostingType          INTEGER NOT NULL DEFAULT 2,
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    PostingDate             DATETIME_TEXT,
    DocumentDate            DATETIME_TEXT,
    Description             NVARCHAR(100) COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DeprDays                INTEGER NOT NULL DEFAULT 0,
    FA_PostGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    GLIntegrated            INTEGER NOT NULL DEFAULT 0,
    Annul                   INTEGER NOT NULL DEFAULT 0,
    AnnulDate               DATETIME_TEXT,
    AnnulDescr              NVARCHAR(200) COLLATE NOCASE,
    PostingUser_Id          NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_G_FAJnlLine_Archive_Asset ON G_FAJnlLine_Archive (Comp_Id, Account_Id, DeprBook_Id);
CREATE INDEX IX_G_FAJnlLine_Archive_Number ON G_FAJnlLine_Archive (Comp_Id, DocumentNo);

-- The period of an asset in a book: from its start, for so many months to its end (DeprYears the same in years),
-- at a yearly straight-line rate (percent).
ALTER TABLE N_FADeprBookLine ADD COLUMN StartDate DATETIME_TEXT;
ALTER TABLE N_FADeprBookLine ADD COLUMN DeprMonths INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_FADeprBookLine ADD COLUMN EndDate DATETIME_TEXT;
ALTER TABLE N_FADeprBookLine ADD COLUMN DeprYears DECIMAL(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE N_FADeprBookLine ADD COLUMN StraightLine_Rate DECIMAL(18, 2) NOT NULL DEFAULT 0;

-- The rest of a posting group's accounts: write-down, the cost of depreciation, and the accounts of a disposal.
ALTER TABLE G_FAPostingGroup ADD COLUMN WriteDownAccount_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE G_FAPostingGroup ADD COLUMN DeprCostAccount_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE G_FAPostingGroup ADD COLUMN AcqusAccountRealized_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE G_FAPostingGroup ADD COLUMN DeprAccountRealized_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE G_FAPostingGroup ADD COLUMN IncreaseAccountRealized_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE G_FAPostingGroup ADD COLUMN LossAccount_Id NVARCHAR(20) COLLATE NOCASE;

-- The shape of the depreciation generation's list (3610, 3615): the screen fills it from
-- fn_GenerateDeficitInAccOfAmort and hands the marked rows back to its journal; nothing is ever saved in it.
CREATE TABLE G_FADeprProposal (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    HeaderDeprBook_Id       NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    PostingDate             DATETIME_TEXT,
    Checked                 INTEGER NOT NULL DEFAULT 0,
    DepreciationAccount_Id  NVARCHAR(20)  COLLATE NOCASE,
    BalAccount_Descr        NVARCHAR(100) COLLATE NOCASE,
    FA_PostGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    DeprBook_Id             NVARCHAR(20)  COLLATE NOCASE,
    JournalBG_Id            NVARCHAR(10)  COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);
