-- The depreciation books of a fixed asset: one line per book the asset is kept in, its default book marked by
-- DefaultBook = 1. The purchase lines of a fixed asset and the accounting journal's fixed-asset lines take their
-- book from here. Master_Id is the asset's code.
CREATE TABLE N_FADeprBookLine (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DeprBook_Id             NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DefaultBook             INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_N_FADeprBookLine_Asset ON N_FADeprBookLine (Comp_Id, Master_Id);
