-- The organisation's own lists beside the core's companies, business groups, currencies and series: cities (150)
-- and business-group types (112), which the company copy's selectors open, the countries (439), the bank accounts
-- (437, 438) and the tables the company copy and the table copy copy (S_CopyTableSetup: a S_QueryList row whose
-- BaseTable is copied).
CREATE TABLE N_City (
    Id                  NVARCHAR(32)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Name                NVARCHAR(50)  NOT NULL COLLATE NOCASE,
    PostCode            NVARCHAR(10)  COLLATE NOCASE,
    Country_Name        NVARCHAR(50)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT
);

-- The countries the contragents' and the bank accounts' Country_Id name (439).
CREATE TABLE N_Country (
    Id                  NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Name                NVARCHAR(50)  NOT NULL COLLATE NOCASE,
    Name_ENG            NVARCHAR(50)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT
);

CREATE TABLE N_BusinessgroupType (
    Id                  NVARCHAR(32)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Name                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT
);

-- A bank account or cash desk of a company ("Парична сметка"). AutoPrintFisCheck: 0 never, 1 always, 2 ask;
-- BalanceCheckLevel: 0 none, 1 warn, 2 refuse.
CREATE TABLE N_BankAccount (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Name                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Name2               NVARCHAR(100) COLLATE NOCASE,
    Currency_Id         NVARCHAR(3)   COLLATE NOCASE REFERENCES N_Currency (Id),
    Min_Balance         DECIMAL(18, 2) NOT NULL DEFAULT 0,
    G_LBankAccountNo    NVARCHAR(20)  COLLATE NOCASE,
    AutoPrintFisCheck   INTEGER NOT NULL DEFAULT 0 CHECK (AutoPrintFisCheck BETWEEN 0 AND 2),
    BalanceCheckLevel   INTEGER NOT NULL DEFAULT 0 CHECK (BalanceCheckLevel BETWEEN 0 AND 2),
    IBAN                NVARCHAR(34)  COLLATE NOCASE,
    BankBranchNo        NVARCHAR(20)  COLLATE NOCASE,
    Blocked             INTEGER NOT NULL DEFAULT 0,
    PhoneNo             NVARCHAR(30)  COLLATE NOCASE,
    FaxNo               NVARCHAR(30)  COLLATE NOCASE,
    E_Mail              NVARCHAR(100) COLLATE NOCASE,
    HomePage            NVARCHAR(100) COLLATE NOCASE,
    Contact             NVARCHAR(100) COLLATE NOCASE,
    Address             NVARCHAR(150) COLLATE NOCASE,
    Address2            NVARCHAR(150) COLLATE NOCASE,
    City_Id             NVARCHAR(32)  COLLATE NOCASE,
    Country_Id          NVARCHAR(10)  COLLATE NOCASE,
    C_BusinessGroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE S_CopyTableSetup (
    ID                  INTEGER NOT NULL PRIMARY KEY,
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE
);
