-- The lines of the master-detail probe card (its master is the edit probe's record, T_EditProbe): a line's key is
-- made by the client, a quantity and a price, and a check-box field holding 1 or 0.
CREATE TABLE T_MasterDetailProbeLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    LineNo                  INTEGER,
    Note                    NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 4),
    Price                   DECIMAL(18, 4),
    Checked                 INTEGER NOT NULL DEFAULT 0
);
