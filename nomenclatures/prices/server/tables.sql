-- Prices and line discounts of a company, for sales and purchases (SaleOrPurchase 0 sale, 1 purchase), the price
-- groups customers belong to (N_Contragent.CustomerPriceGroup) and the contragent discount groups
-- (N_Contragent.CustomerDisc_Group). The server's line look-ups (srv_GetSaleLinePrice and the others, Prices.cpp)
-- apply them by the rule of docs/appserver.md.

-- A price: SalesType 0 one contragent (SalesCode its id; a vendor on purchases), 1 a price group (SalesCode the
-- group), 2 all customers (SalesCode empty). Empty Currency_Id is the company's currency; empty Measure_Id any unit;
-- empty dates are open.
CREATE TABLE N_SalesPrice (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    SaleOrPurchase          INTEGER NOT NULL DEFAULT 0 CHECK (SaleOrPurchase IN (0, 1)),
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    SalesType               INTEGER NOT NULL DEFAULT 2 CHECK (SalesType IN (0, 1, 2)),
    SalesCode               NVARCHAR(40)  NOT NULL DEFAULT '' COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  NOT NULL DEFAULT '' COLLATE NOCASE,
    StartingDate            DATETIME_TEXT,
    EndingDate              DATETIME_TEXT,
    Measure_Id              NVARCHAR(10)  NOT NULL DEFAULT '' COLLATE NOCASE,
    MinimumQuantity         DECIMAL(18, 3) NOT NULL DEFAULT 0 CHECK (MinimumQuantity >= 0),
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0 CHECK (UnitPrice >= 0),
    PriceIncludesVAT        INTEGER NOT NULL DEFAULT 0,
    AllowLineDisc           INTEGER NOT NULL DEFAULT 1,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);
CREATE INDEX IX_N_SalesPrice_Item ON N_SalesPrice (Comp_Id, SaleOrPurchase, Item_Id);

-- A line discount (percent): SalesType 0 one contragent, 1 a contragent discount group, 2 all; Type the level of
-- Code: 0 the item, 1 its item discount group, 2 its product group, 3 its product class, 4 its producer, 5 all
-- items (Code empty); levels 6 to 9 are kept for the screens that will name them and are not applied.
CREATE TABLE N_SalesLineDiscount (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    SaleOrPurchase          INTEGER NOT NULL DEFAULT 0 CHECK (SaleOrPurchase IN (0, 1)),
    SalesType               INTEGER NOT NULL DEFAULT 2 CHECK (SalesType IN (0, 1, 2)),
    SalesCode               NVARCHAR(40)  NOT NULL DEFAULT '' COLLATE NOCASE,
    Type                    INTEGER NOT NULL DEFAULT 0 CHECK (Type BETWEEN 0 AND 9),
    Code                    NVARCHAR(40)  NOT NULL DEFAULT '' COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  NOT NULL DEFAULT '' COLLATE NOCASE,
    StartingDate            DATETIME_TEXT,
    EndingDate              DATETIME_TEXT,
    Measure_Id              NVARCHAR(10)  NOT NULL DEFAULT '' COLLATE NOCASE,
    MinimumQuantity         DECIMAL(18, 3) NOT NULL DEFAULT 0 CHECK (MinimumQuantity >= 0),
    LineDiscount            DECIMAL(9, 2)  NOT NULL DEFAULT 0 CHECK (LineDiscount BETWEEN 0 AND 100),
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);
CREATE INDEX IX_N_SalesLineDiscount_Code ON N_SalesLineDiscount (Comp_Id, SaleOrPurchase, Type, Code);

CREATE TABLE N_PriceGroup (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE N_CustomerDiscGroup (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);
