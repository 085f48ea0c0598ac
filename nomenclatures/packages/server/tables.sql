-- Packages: a named set of item lines added to a document in one step (usp_AddPackageToDoc, Packages.cpp).
CREATE TABLE N_ItemPackage (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    UnitPriceNoVAT          DECIMAL(18, 4) NOT NULL DEFAULT 0,
    Measure_id              NVARCHAR(10)  COLLATE NOCASE,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- A package's lines: Quantity of the item per one package; UnitPrice 0 takes the price the document's rule gives.
CREATE TABLE N_ItemPackageLine (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_id               NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 1 CHECK (Quantity > 0),
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0 CHECK (UnitPrice >= 0),
    LineDiscount            DECIMAL(9, 2)  NOT NULL DEFAULT 0 CHECK (LineDiscount BETWEEN 0 AND 100)
);
CREATE INDEX IX_N_ItemPackageLine_Master ON N_ItemPackageLine (Comp_Id, Master_id, Line_No);
