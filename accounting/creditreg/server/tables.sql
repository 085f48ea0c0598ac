-- The central credit register: the company's register settings (C_CCRSetup: codes of the reporting unit, export
-- folder, last exports, counters of corrective reports, the files' column layout XML) and the four registers the
-- reports are written from: borrowers (G_BORR), credit contracts (G_CRED), the monthly state of each credit
-- (G_CUCR) and its corrections (G_CREV). SentToCCR 1: exported; ChangeLeasing 1: changed after the export;
-- ReceivedInCCR 1: confirmed by the register. Amounts in the contract's currency; interests in percent. The rows
-- the filling routines write keep where they come from (the borrower's contragent, the contract's invoice entry,
-- the monthly row's contract, the correction's monthly row); the columns are Null in rows entered otherwise.
CREATE TABLE C_CCRSetup (
    Comp_Id                 NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    BAE                     NVARCHAR(20)  COLLATE NOCASE,
    Little_BAE              NVARCHAR(10)  COLLATE NOCASE,
    BORRFile                NVARCHAR(250) COLLATE NOCASE,
    LastExportDate          DATETIME_TEXT,
    LastMonthExportDate     DATETIME_TEXT,
    NumOfCurr               INTEGER NOT NULL DEFAULT 0,
    NumOfMonthCurr          INTEGER NOT NULL DEFAULT 0,
    ExportColSettings       NTEXT,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);

CREATE TABLE G_BORR (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    BORR_DATE               DATETIME_TEXT NOT NULL,
    BORR_BULSTAT            NVARCHAR(13)  COLLATE NOCASE,
    BORR_NAME               NVARCHAR(100) COLLATE NOCASE,
    BORR_TYPE               INTEGER NOT NULL DEFAULT 1,
    SentToCCR               INTEGER NOT NULL DEFAULT 0,
    ChangeLeasing           INTEGER NOT NULL DEFAULT 0,
    ReceivedInCCR           INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE G_CRED (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Entry_Id                INTEGER,
    CRED_DATE               DATETIME_TEXT NOT NULL,
    CRED_NO                 NVARCHAR(20)  COLLATE NOCASE,
    BORR_BULSTAT            NVARCHAR(13)  COLLATE NOCASE,
    CRED_AMNT               DECIMAL(18, 2),
    CRED_CURR               NVARCHAR(3)   COLLATE NOCASE,
    CRED_INTR               DECIMAL(9, 4),
    CRED_TERM               DATETIME_TEXT,
    SentToCCR               INTEGER NOT NULL DEFAULT 0,
    ChangeLeasing           INTEGER NOT NULL DEFAULT 0,
    ReceivedInCCR           INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE G_CUCR (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Cred_Id                 NVARCHAR(40)  COLLATE NOCASE,
    CUCR_DATE               DATETIME_TEXT NOT NULL,
    CRED_NO                 NVARCHAR(20)  COLLATE NOCASE,
    CUCR_PRINC              DECIMAL(18, 2),
    CUCR_OVERDUE            DECIMAL(18, 2),
    CUCR_INTR               DECIMAL(9, 4),
    SentToCCR               INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE G_CREV (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Cucr_Id                 NVARCHAR(40)  COLLATE NOCASE,
    CREV_DATE               DATETIME_TEXT NOT NULL,
    CRED_NO                 NVARCHAR(20)  COLLATE NOCASE,
    CREV_PRINC              DECIMAL(18, 2),
    CREV_REASON             NVARCHAR(100) COLLATE NOCASE,
    SentToCCR               INTEGER NOT NULL DEFAULT 0
);
