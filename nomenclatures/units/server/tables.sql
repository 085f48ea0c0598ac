-- Item discount groups: the groups items name in N_Item.ItemDisc_Group, edited in one grid (540).
CREATE TABLE N_ItemDiscGroup (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    MaxDiscount             DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- Stock-keeping units: the parameters of an item in one business group (2080): the quantity kept, the lot, the
-- minimum stock and the place in the store. A line is keyed by its own id, so one item may have several lines
-- (one per lot).
CREATE TABLE R_StockKeepingUnits (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    PartNo                  NVARCHAR(20)  COLLATE NOCASE,
    MinQuantity             DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Shelf                   NVARCHAR(20)  COLLATE NOCASE,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);
CREATE INDEX IX_R_StockKeepingUnits_Item ON R_StockKeepingUnits (Comp_Id, BusinessGroup_Id, Item_Id);

-- Item cross-references: the codes that stand for an item. Type 1 is the item's barcode; other types are codes of
-- a partner (Cross_Ref_TypeNo, the partner's code). BarCodeTemplate marks, in a weight barcode, where the five
-- weight digits start ("W") and the digits of a length ("L"), counted after the prefix and the item code.
CREATE TABLE N_ItemCrossRef (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Cross_Ref_Type          INTEGER NOT NULL DEFAULT 1,
    Cross_Ref_TypeNo        NVARCHAR(20)  NOT NULL DEFAULT '' COLLATE NOCASE,
    Cross_Ref_No            NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    BarCodeTemplate         NVARCHAR(40)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Cross_Ref_Type, Cross_Ref_TypeNo, Cross_Ref_No, Item_Id)
);
CREATE INDEX IX_N_ItemCrossRef_No ON N_ItemCrossRef (Comp_Id, Cross_Ref_No);

-- Whether a repeated scan of an item adds to its line instead of adding another line (1 = adds).
ALTER TABLE C_CompanySetup ADD COLUMN SumQtyWhenUseBarcode INTEGER NOT NULL DEFAULT 0;
