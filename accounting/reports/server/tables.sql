-- The user's GL reports: a report (G_LReport), its lines (G_LReportLine: the accounts each line sums, by codes or
-- masks joined by "|", and how the line is printed) and its columns (G_LReportColumns: a column with Master_Id Null
-- is common to the report, one with a line's Id belongs to that line). AmountType of a column: 0 opening balance,
-- 1 debit turnover, 2 credit turnover, 3 closing balance.
CREATE TABLE G_LReport (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE G_LReportLine (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Report_Id               NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Account_Filter          NVARCHAR(250) COLLATE NOCASE,
    Bold                    INTEGER NOT NULL DEFAULT 0,
    Italic                  INTEGER NOT NULL DEFAULT 0,
    Underline               INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    C_BusinessGroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE TABLE G_LReportColumns (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Report_Id               NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Master_Id               INTEGER,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Description             NVARCHAR(60)  COLLATE NOCASE,
    AmountType              INTEGER NOT NULL DEFAULT 3,
    C_DateTime              DATETIME_TEXT,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_BusinessGroup_Id      NVARCHAR(10)  COLLATE NOCASE
);
