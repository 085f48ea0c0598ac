-- Budgets: a header (N_Budget: name and year) with its lines (N_BudgetDetails: an account, a month and the budgeted
-- amount). usp_CopyBudgetToNew copies a budget with its lines under a new name and year.
CREATE TABLE N_Budget (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Name                    NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Year                    NVARCHAR(4)   NOT NULL COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id),
    UNIQUE (Comp_Id, Name, Year)
);

CREATE TABLE N_BudgetDetails (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Account_Id              NVARCHAR(20)  COLLATE NOCASE,
    Month                   INTEGER NOT NULL DEFAULT 1,
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Description             NVARCHAR(100) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);
