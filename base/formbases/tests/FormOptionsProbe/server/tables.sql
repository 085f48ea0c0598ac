-- The probe screen of the screen options editor's tests: a list whose fields are of every kind the editor's value
-- cell knows (plain, date, date-time, yes/no, option, lookup), named in filters by the alias of their table.
CREATE TABLE T_FormOptProbe (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Name                    NVARCHAR(100) NOT NULL COLLATE NOCASE,
    DocDate                 DATETIME_TEXT,
    Created                 DATETIME_TEXT,
    Active                  INTEGER NOT NULL DEFAULT 0,
    Kind                    INTEGER NOT NULL DEFAULT 0,
    Group_Id                NVARCHAR(20)  COLLATE NOCASE
);
