-- The e-shop setup, one row per company (Id the company's): the numbering series of e-shop orders and promotions, the
-- business group, document sub-type and largest quantity of e-shop orders, and where incoming orders go
-- (SendOrderOption 0 this database, 1 all to AllOrdersTo, 2 by the delivery place's rule). Here, before the parts,
-- whose screens read it.
CREATE TABLE C_CommerceSetup (
    Id                  NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    eShopSeries_Id      NVARCHAR(10)  COLLATE NOCASE,
    PromotionSeries_Id  NVARCHAR(10)  COLLATE NOCASE,
    ServiceBG_Id        NVARCHAR(10)  COLLATE NOCASE,
    SubDocumentCode     NVARCHAR(20)  COLLATE NOCASE,
    EShopMaxQty         DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SendOrderOption     INTEGER NOT NULL DEFAULT 0 CHECK (SendOrderOption BETWEEN 0 AND 2),
    AllOrdersTo         NVARCHAR(60)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);

-- The delivery rules of the setup (SendOrderOption 2): the orders for delivery in a city go to a database. Master_Id
-- is the setup's Id (the company's).
CREATE TABLE R_CommerceDeliveryRule (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id           NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES C_CommerceSetup (Id) ON DELETE CASCADE,
    City_Id             NVARCHAR(32)  COLLATE NOCASE,
    SendTo              NVARCHAR(60)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);
CREATE INDEX R_CommerceDeliveryRule_Master ON R_CommerceDeliveryRule (Master_Id);
