-- The tables around the item card: its pictures, its extra units of measure, the item categories with their
-- default posting groups, the producers, the item templates new items take their defaults from, the VIN templates
-- of the vehicle items, the history of sale prices and the intrastat groups. N_Item itself is in items.sql.

-- The pictures of an item: the image bytes as loaded (JPEG, PNG, BMP, GIF, ICO are shown; other bytes are kept as
-- they are and shown as a placeholder). IsDefault marks the picture shown first.
CREATE TABLE N_Item_Pictures (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Picture                 BLOB,
    IsDefault               INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);
CREATE INDEX IX_N_Item_Pictures_Item ON N_Item_Pictures (Comp_Id, Item_Id);

-- Extra units of measure of an item: QtyPerUnit base units make one Measure_Id.
CREATE TABLE R_ItemUnitOfMeasure (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    QtyPerUnit              DECIMAL(18, 5) NOT NULL DEFAULT 1 CHECK (QtyPerUnit > 0),
    Weight                  DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UNIQUE (Comp_Id, Item_Id, Measure_Id)
);

CREATE TABLE N_ItemCategory (
    Id                         NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                    NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Def_Gen_Prod_PostingGroup  NVARCHAR(20)  COLLATE NOCASE,
    Def_Inventory_PostingGroup NVARCHAR(20)  COLLATE NOCASE,
    Def_VATProd_PostingGroup   NVARCHAR(20)  COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE N_Producer (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Name                    NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Country                 NVARCHAR(40)  COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE N_IntrastatItemGroup (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Name                    NVARCHAR(100) NOT NULL COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);

-- Item templates: the defaults a company's setup names for its new items (C_CompanySetup.ItemTemplate_Id).
CREATE TABLE N_ItemTemplate (
    Id                       NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                  NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description              NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Measure_id               NVARCHAR(10)  COLLATE NOCASE,
    Fisc_print_name          NVARCHAR(40)  COLLATE NOCASE,
    ItemDiscGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    ProductGroup_Id          NVARCHAR(20)  COLLATE NOCASE,
    ProductClass_Id          NVARCHAR(20)  COLLATE NOCASE,
    Profit_percent           DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    PriceProfitCalculateType INTEGER NOT NULL DEFAULT 0,
    MinimalChargePercent     DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    ItemCategory_Id          NVARCHAR(20)  COLLATE NOCASE,
    CostingMethod            INTEGER NOT NULL DEFAULT 0,
    CountryOfOrigin_Id       NVARCHAR(10)  COLLATE NOCASE,
    VATBusPostGroup_Id       NVARCHAR(20)  COLLATE NOCASE,
    PriceIncludesVAT         INTEGER NOT NULL DEFAULT 0,
    AllowInvoiceDisc         INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (Comp_Id, Id)
);

ALTER TABLE C_CompanySetup ADD COLUMN ItemTemplate_Id NVARCHAR(20) COLLATE NOCASE;

-- VIN templates: a make, model, year and engine map to the leading characters of vehicle numbers (VIN, 17
-- characters, "_" for any); InfoLevel tells how much of the vehicle the template gives (1 to 8).
CREATE TABLE N_VINTemplate (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Make_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Model_Id                NVARCHAR(40)  COLLATE NOCASE,
    Year                    NVARCHAR(4)   COLLATE NOCASE,
    Engine                  NVARCHAR(40)  COLLATE NOCASE,
    VIN                     NVARCHAR(17)  COLLATE NOCASE,
    BrandKey                NVARCHAR(17)  COLLATE NOCASE,
    InfoLevel               INTEGER NOT NULL DEFAULT 1 CHECK (InfoLevel BETWEEN 1 AND 8)
);

-- The sale prices an item had: a row per change of N_Item.UnitPrice, written by the trigger below.
CREATE TABLE N_ItemUnitPriceHistory (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    OldUnitPrice            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    NewUnitPrice            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);
CREATE INDEX IX_N_ItemUnitPriceHistory_Item ON N_ItemUnitPriceHistory (Comp_Id, Item_Id);
