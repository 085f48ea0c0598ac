-- Items: the goods and services a company sells and buys. Id is the item's code within its company; the list
-- (400) reads them through the query below; its catalogue row, menu node and rights are at the end.
CREATE TABLE N_Item (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Description2            NVARCHAR(100) COLLATE NOCASE,
    Fisc_print_name         NVARCHAR(40)  COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  NOT NULL DEFAULT 'бр.' COLLATE NOCASE,
    ItemCategory_Id         NVARCHAR(20)  COLLATE NOCASE,
    ItemDisc_Group          NVARCHAR(20)  COLLATE NOCASE,
    ProductGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    ProductClass_Id         NVARCHAR(20)  COLLATE NOCASE,
    Inventory               DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LastDirectCost          DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    Profit_percent          DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    PriceIncludesVAT        INTEGER NOT NULL DEFAULT 0,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    Producer_code           NVARCHAR(40)  COLLATE NOCASE,
    VendorNo                NVARCHAR(20)  COLLATE NOCASE,
    VendorItemNo            NVARCHAR(40)  COLLATE NOCASE,
    CatalogNo               NVARCHAR(40)  COLLATE NOCASE,
    Weight                  DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Volume                  DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    BlockReason             NVARCHAR(200) COLLATE NOCASE,
    ReusableGroup_Id        NVARCHAR(40)  COLLATE NOCASE,
    Series_Id               NVARCHAR(20)  COLLATE NOCASE,
    ItemTemplate_Id         NVARCHAR(20)  COLLATE NOCASE,
    -- the card's further data: blocking, prices and posting, replenishment, additional data and characteristics
    BlockUser_Id            NVARCHAR(20)  COLLATE NOCASE,
    BlockDate               DATETIME_TEXT,
    SaleOrderedQty          DECIMAL(18, 3) NOT NULL DEFAULT 0,
    PurchOrderedOty         DECIMAL(18, 3) NOT NULL DEFAULT 0,
    IndirectCost_percent    DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    LastDirectCurrency_ID   NVARCHAR(10)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    InventoryPostGroup_Id   NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    AllowInvoiceDisc        INTEGER NOT NULL DEFAULT 1,
    AvrPrice                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    CostingMethod           INTEGER NOT NULL DEFAULT 0,
    SalesMeasure_Id         NVARCHAR(10)  COLLATE NOCASE,
    MinimalChargePercent    DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    PriceProfitCalculateType INTEGER NOT NULL DEFAULT 0,
    Pack_count              DECIMAL(18, 3) NOT NULL DEFAULT 0,
    ReorderPoint            DECIMAL(18, 3) NOT NULL DEFAULT 0,
    ReorderQuantity         DECIMAL(18, 3) NOT NULL DEFAULT 0,
    MinOrderQty             DECIMAL(18, 3) NOT NULL DEFAULT 0,
    MaxOrderQty             DECIMAL(18, 3) NOT NULL DEFAULT 0,
    OrderMultiple           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    MaximumInventory        DECIMAL(18, 3) NOT NULL DEFAULT 0,
    PurchMeasure_Id         NVARCHAR(10)  COLLATE NOCASE,
    ShelfNo                 NVARCHAR(20)  COLLATE NOCASE,
    ItemTracking            INTEGER NOT NULL DEFAULT 0,
    IntrastatCode           NVARCHAR(20)  COLLATE NOCASE,
    FreeFromIntrastat       INTEGER NOT NULL DEFAULT 0,
    Catalog_name            NVARCHAR(100) COLLATE NOCASE,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    No2                     NVARCHAR(20)  COLLATE NOCASE,
    NameForeignLang         NVARCHAR(100) COLLATE NOCASE,
    ABCTurnOver             INTEGER NOT NULL DEFAULT 0,
    VisibleEShop            INTEGER NOT NULL DEFAULT 0,
    ExpandDescription       NVARCHAR(2000) COLLATE NOCASE,
    Importer                NVARCHAR(100) COLLATE NOCASE,
    DutyTaxPercent          DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    ItemSize                NVARCHAR(20)  COLLATE NOCASE,
    Color                   NVARCHAR(40)  COLLATE NOCASE,
    ProducerBarcode         NVARCHAR(40)  COLLATE NOCASE,
    Sex                     INTEGER NOT NULL DEFAULT 0,
    CountryOfOrigin         NVARCHAR(40)  COLLATE NOCASE,
    ItemComposition         NVARCHAR(200) COLLATE NOCASE,
    ItemSeason              NVARCHAR(20)  COLLATE NOCASE,
    -- the e-shop description: its HTML and its rich text (the 8-bit RTF text as it is kept)
    eShopDescription        TEXT,
    RTFDescription          TEXT,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- An item the ledgers name cannot be deleted: its entries would lose their item.
CREATE TRIGGER TR_N_Item_InUse BEFORE DELETE ON N_Item
WHEN EXISTS (SELECT 1 FROM G_LItemEntry e WHERE e.Comp_Id = old.Comp_Id AND e.Item_Id = old.Id)
BEGIN
    SELECT RAISE(ABORT, 'The item has item entries: an item that posted documents use cannot be deleted');
END;

-- Each change of an item's sale price is kept in its price history.
CREATE TRIGGER TR_N_Item_UnitPriceHistory AFTER UPDATE OF UnitPrice ON N_Item
WHEN old.UnitPrice <> new.UnitPrice
BEGIN
    INSERT INTO N_ItemUnitPriceHistory (Comp_Id, Item_Id, OldUnitPrice, NewUnitPrice, C_User_Id, C_datetime)
    VALUES (new.Comp_Id, new.Id, old.UnitPrice, new.UnitPrice, new.C_User_Id, strftime('%Y%m%d %H:%M:%S', 'now'));
END;

-- The item groups and product classes of a company, each a tree through Parent_Id (empty at a root); the list's
-- side trees filter the items of a node and of every node below it (fn_GetTreeRecursionItems).
CREATE TABLE N_ProductGroup (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Parent_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);
CREATE INDEX IX_N_ProductGroup_Parent ON N_ProductGroup (Comp_Id, Parent_Id);

CREATE TABLE N_ProductClass (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Parent_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);
CREATE INDEX IX_N_ProductClass_Parent ON N_ProductClass (Comp_Id, Parent_Id);

INSERT INTO N_ProductGroup (Id, Comp_Id, Description, Parent_Id, C_User_Id, C_datetime) VALUES
    ('СТРОИТ', '1', 'Строителни материали', NULL, 'SYSADMIN', '20240105'),
    ('СМЕСИ', '1', 'Сухи смеси', 'СТРОИТ', 'SYSADMIN', '20240105'),
    ('МЕТАЛ', '1', 'Метал и арматура', 'СТРОИТ', 'SYSADMIN', '20240105'),
    ('ДОВЪРШ', '1', 'Довършителни материали', 'СТРОИТ', 'SYSADMIN', '20240105'),
    ('БОИ', '1', 'Бои и грундове', 'ДОВЪРШ', 'SYSADMIN', '20240105'),
    ('ЖЕЛЕЗАР', '1', 'Железария', NULL, 'SYSADMIN', '20240105'),
    ('КРЕПЕЖ', '1', 'Крепежни елементи', 'ЖЕЛЕЗАР', 'SYSADMIN', '20240105'),
    ('ЗАЩИТА', '1', 'Лични предпазни средства', 'ЖЕЛЕЗАР', 'SYSADMIN', '20240105'),
    ('УСЛУГИ', '1', 'Услуги', NULL, 'SYSADMIN', '20240105'),
    ('АВТО', '2', 'Авточасти', NULL, 'SYSADMIN', '20240105'),
    ('ФИЛТРИ', '2', 'Филтри', 'АВТО', 'SYSADMIN', '20240105'),
    ('СПИРАЧКИ', '2', 'Спирачна система', 'АВТО', 'SYSADMIN', '20240105'),
    ('МАСЛА', '2', 'Масла и течности', NULL, 'SYSADMIN', '20240105');

INSERT INTO N_ProductClass (Id, Comp_Id, Description, Parent_Id, C_User_Id, C_datetime) VALUES
    ('ОСН', '1', 'Основен асортимент', NULL, 'SYSADMIN', '20240105'),
    ('ДОП', '1', 'Допълващ асортимент', 'ОСН', 'SYSADMIN', '20240105'),
    ('УСЛ', '1', 'Услуги', NULL, 'SYSADMIN', '20240105'),
    ('ОСН', '2', 'Основен асортимент', NULL, 'SYSADMIN', '20240105');

-- The list reads a company's items by description.
CREATE INDEX IX_N_Item_Description ON N_Item (Comp_Id, Description);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (400, 400, 0, 'Артикули', 'N_Item', 'Id',
'SELECT N_Item.Id, N_Item.Description, N_Item.Measure_Id, N_Item.ItemCategory_Id, N_Item.ProductGroup_Id,
       N_Item.Inventory, N_Item.UnitPrice, N_Item.LastDirectCost, N_Item.Weight, N_Item.Producer_code,
       N_Item.VendorNo, N_Item.ItemDisc_Group, N_Item.ProductClass_Id, N_Item.ReusableGroup_Id, N_Item.Blocked,
       N_Item.UnitCost
FROM N_Item WITH(NOLOCK)
WHERE N_Item.Comp_Id = @Comp_Id', 'Description');

INSERT INTO N_Item (Id, Comp_Id, Description, Fisc_print_name, Measure_Id, ItemCategory_Id, ItemDisc_Group,
                    ProductGroup_Id, ProductClass_Id, Inventory, UnitPrice, LastDirectCost, UnitCost, Profit_percent,
                    VATProdPostGroup_Id, Producer_code, VendorNo, Weight, Blocked, ReusableGroup_Id, C_User_Id,
                    C_datetime) VALUES
    ('A-1001', '1', 'Цимент CEM II 42,5 R, чувал 25 кг', 'Цимент 25кг', 'бр.', 'СТРОИТ', 'ЕДРО', 'СМЕСИ', 'ОСН',
     340, 9.60, 7.20, 7.35, 30.61, 'ДДС20', 'TITAN-CEM25', 'K-0002', 25, 0, 'RG-CEM', 'SYSADMIN', '20240108'),
    ('A-1002', '1', 'Цимент CEM I 52,5 N, чувал 25 кг', 'Цимент 52,5 25кг', 'бр.', 'СТРОИТ', 'ЕДРО', 'СМЕСИ', 'ОСН',
     120, 11.40, 8.70, 8.80, 29.55, 'ДДС20', 'HOLCIM-525', 'K-0002', 25, 0, 'RG-CEM', 'SYSADMIN', '20240108'),
    ('A-1003', '1', 'Лепило за плочки С1Т, 25 кг', 'Лепило плочки 25кг', 'бр.', 'СТРОИТ', 'ЕДРО', 'СМЕСИ', 'ДОП',
     86, 14.90, 10.80, 11.00, 35.45, 'ДДС20', 'BAUMIT-C1T', 'K-0005', 25, 0, NULL, 'SYSADMIN', '20240109'),
    ('A-2001', '1', 'Боя интериорна бяла, 15 л', 'Боя бяла 15л', 'бр.', 'БОИ', 'ДРЕБНО', 'БОИ', 'ОСН',
     42, 58.00, 41.50, 42.10, 37.77, 'ДДС20', 'ORGACHIM-IB15', 'K-0005', 21.5, 0, NULL, 'SYSADMIN', '20240110'),
    ('A-2002', '1', 'Грунд дълбокопроникващ, 10 л', 'Грунд 10л', 'бр.', 'БОИ', 'ДРЕБНО', 'БОИ', 'ДОП',
     37, 32.50, 22.90, 23.20, 40.09, 'ДДС20', 'ORGACHIM-GR10', 'K-0005', 10.4, 0, NULL, 'SYSADMIN', '20240110'),
    ('A-3001', '1', 'Винт за дърво 4x40, кутия 200 бр.', 'Винт 4x40 200бр', 'кут.', 'КРЕПЕЖ', 'ДРЕБНО', 'КРЕПЕЖ',
     'ОСН', 260, 6.80, 3.90, 4.00, 70.00, 'ДДС20', 'SPAX-440', 'K-0006', 0.9, 0, NULL, 'SYSADMIN', '20240111'),
    ('A-3002', '1', 'Дюбел 8x50 с винт, кутия 100 бр.', 'Дюбел 8x50 100бр', 'кут.', 'КРЕПЕЖ', 'ДРЕБНО', 'КРЕПЕЖ',
     'ОСН', 190, 7.40, 4.60, 4.70, 57.45, 'ДДС20', 'FISCHER-850', 'K-0006', 0.7, 0, NULL, 'SYSADMIN', '20240111'),
    ('A-4001', '1', 'Ръкавици работни топени, чифт', 'Ръкавици работни', 'чифт', 'ПРЕДПАЗ', 'ДРЕБНО', 'ЗАЩИТА',
     'ДОП', 520, 2.90, 1.35, 1.40, 107.14, 'ДДС20', NULL, 'K-0001', 0.1, 0, NULL, 'DEMO', '20240115'),
    ('A-4002', '1', 'Каска защитна с регулиране, бяла', 'Каска бяла', 'бр.', 'ПРЕДПАЗ', 'ДРЕБНО', 'ЗАЩИТА', 'ДОП',
     64, 18.50, 11.20, 11.40, 62.28, 'ДДС20', '3M-G3000', 'K-0001', 0.4, 0, NULL, 'DEMO', '20240115'),
    ('A-5001', '1', 'Арматурно желязо Ф10, прът 6 м', 'Арматура Ф10 6м', 'бр.', 'МЕТАЛ', 'ЕДРО', 'МЕТАЛ', 'ОСН',
     900, 8.25, 6.40, 6.50, 26.92, 'ДДС20', 'STOMANA-B500-10', 'K-0002', 3.7, 0, NULL, 'SYSADMIN', '20240116'),
    ('A-5002', '1', 'Арматурно желязо Ф12, прът 6 м', 'Арматура Ф12 6м', 'бр.', 'МЕТАЛ', 'ЕДРО', 'МЕТАЛ', 'ОСН',
     0, 11.90, 9.20, 9.30, 27.96, 'ДДС20', 'STOMANA-B500-12', 'K-0002', 5.33, 1, NULL, 'SYSADMIN', '20240116'),
    ('S-0001', '1', 'Транспорт до обект, до 20 км', 'Транспорт до 20км', 'курс', 'УСЛУГИ', NULL, 'УСЛУГИ', 'УСЛ',
     0, 60.00, 0, 0, 0, 'ДДС20', NULL, NULL, 0, 0, NULL, 'SYSADMIN', '20240105'),
    ('P-0101', '2', 'Маслен филтър W 712/95', 'Маслен филтър', 'бр.', 'ЧАСТИ', 'СЕРВИЗ', 'ФИЛТРИ', 'ОСН',
     48, 24.00, 14.80, 15.00, 60.00, 'ДДС20', 'MANN-W712-95', NULL, 0.3, 0, NULL, 'SYSADMIN', '20240110'),
    ('P-0102', '2', 'Спирачни накладки предни, комплект', 'Накладки предни', 'к-т', 'ЧАСТИ', 'СЕРВИЗ', 'СПИРАЧКИ',
     'ОСН', 16, 96.00, 61.00, 62.00, 54.84, 'ДДС20', 'BOSCH-0986494', NULL, 1.8, 0, NULL, 'SYSADMIN', '20240110'),
    ('P-0103', '2', 'Моторно масло 5W-30, 5 л', 'Масло 5W-30 5л', 'бр.', 'КОНСУМ', 'СЕРВИЗ', 'МАСЛА', 'ОСН',
     30, 72.00, 49.00, 50.00, 44.00, 'ДДС20', 'CASTROL-EDGE-530', NULL, 4.6, 0, NULL, 'SYSADMIN', '20240112');

-- The item list: catalogue row, menu node, the DEMO user's favourite and start-up screen, rights.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (400, 'Артикули', 'Items', NULL, 'TfBrArticle', NULL, 0);

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (40, 0, 4, 0, 'Артикули и цени', 'Items and prices', 0),
    (41, 40, 4, 400, 'Артикули', 'Items', 0);

INSERT INTO S_FavoritesTree (Comp_Id, User_Id, FormID, Caption, SubIndex) VALUES
    ('1', 'DEMO', 400, 'Артикули', 0);

INSERT INTO S_FormsToStart (Comp_Id, BusinessGroup_Id, User_Id, Form_Id, Filter, ShowModal) VALUES
    ('1', NULL, 'DEMO', 400, NULL, 0);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 400, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 400, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 400, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 400, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);
