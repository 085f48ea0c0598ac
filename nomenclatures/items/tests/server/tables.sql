-- A screen of the item selector tests: a record whose fields are filled from the item and contragent lists.
CREATE TABLE T_SelectorProbe (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Kind                    INTEGER NOT NULL DEFAULT 1,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    ItemName                NVARCHAR(100) COLLATE NOCASE,
    ItemPrice               DECIMAL(18, 4),
    Contragent_Code         NVARCHAR(20)  COLLATE NOCASE,
    Contragent_Name         NVARCHAR(100) COLLATE NOCASE,
    Note                    NVARCHAR(100) COLLATE NOCASE,
    Note2                   NVARCHAR(100) COLLATE NOCASE,
    Note3                   NVARCHAR(100) COLLATE NOCASE
);
