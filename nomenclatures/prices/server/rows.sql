-- The price and discount screens: sale (440) and purchase (710) prices, sale (620) and purchase (720) line discounts,
-- all discounts read only (445), the contragent discount groups (470) their selectors open, and the item cost
-- correction (2660); the price groups the sale price's selector opens (430) are the sales package's
-- (sales/pricelist/server). Catalogue rows, queries, menu nodes, rights, texts and demo rows.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (440, 'Продажни цени', 'Sales prices', NULL, 'TfEdPrices', NULL, 0),
    (710, 'Доставни цени', 'Purchase prices', NULL, 'TfEdPrices', NULL, 0),
    (620, 'Отстъпки по ред (продажби)', 'Sales line discounts', NULL, 'TfEdDiscount', NULL, 0),
    (720, 'Отстъпки по ред (доставки)', 'Purchase line discounts', NULL, 'TfEdDiscount', NULL, 0),
    (445, 'Преглед на отстъпки', 'Line discounts', NULL, 'TfBrDiscount', NULL, 0),
    (470, 'Отстъпкови групи на контрагенти', 'Contragent discount groups', NULL, 'TfBaseEditGrid', NULL, 0),
    (2660, 'Корекция себестойност', 'Item cost correction', NULL, 'TfItemCostCorrection', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (440, 440, 0, 'Продажни цени', 'N_SalesPrice', 'Id',
'SELECT N_SalesPrice.*, N_Item.Description AS N_Item_Description
FROM N_SalesPrice WITH(NOLOCK)
LEFT JOIN N_Item WITH(NOLOCK) ON N_Item.Comp_Id = N_SalesPrice.Comp_Id AND N_Item.Id = N_SalesPrice.Item_Id
WHERE N_SalesPrice.Comp_Id = @Comp_Id AND N_SalesPrice.SaleOrPurchase = 0', 'Item_Id, SalesType, SalesCode'),
    (710, 710, 0, 'Доставни цени', 'N_SalesPrice', 'Id',
'SELECT N_SalesPrice.*, N_Item.Description AS N_Item_Description
FROM N_SalesPrice WITH(NOLOCK)
LEFT JOIN N_Item WITH(NOLOCK) ON N_Item.Comp_Id = N_SalesPrice.Comp_Id AND N_Item.Id = N_SalesPrice.Item_Id
WHERE N_SalesPrice.Comp_Id = @Comp_Id AND N_SalesPrice.SaleOrPurchase = 1', 'Item_Id, SalesType, SalesCode'),
    (620, 620, 0, 'Отстъпки по ред (продажби)', 'N_SalesLineDiscount', 'Id',
'SELECT N_SalesLineDiscount.*
FROM N_SalesLineDiscount WITH(NOLOCK)
WHERE N_SalesLineDiscount.Comp_Id = @Comp_Id AND N_SalesLineDiscount.SaleOrPurchase = 0', 'SalesType, Type, Code'),
    (720, 720, 0, 'Отстъпки по ред (доставки)', 'N_SalesLineDiscount', 'Id',
'SELECT N_SalesLineDiscount.*
FROM N_SalesLineDiscount WITH(NOLOCK)
WHERE N_SalesLineDiscount.Comp_Id = @Comp_Id AND N_SalesLineDiscount.SaleOrPurchase = 1', 'SalesType, Type, Code'),
    (445, 445, 0, 'Преглед на отстъпки', 'N_SalesLineDiscount', 'Id',
'SELECT N_SalesLineDiscount.*
FROM N_SalesLineDiscount WITH(NOLOCK)
WHERE N_SalesLineDiscount.Comp_Id = @Comp_Id', 'SaleOrPurchase, SalesType, Type, Code'),
    (470, 470, 0, 'Отстъпкови групи на контрагенти', 'N_CustomerDiscGroup', 'Comp_Id;Id',
'SELECT N_CustomerDiscGroup.Id, N_CustomerDiscGroup.Comp_Id, N_CustomerDiscGroup.Description
FROM N_CustomerDiscGroup WITH(NOLOCK)
WHERE N_CustomerDiscGroup.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4130, 40, 4, 440, 'Продажни цени', 'Sales prices', 7),
    (4131, 40, 4, 710, 'Доставни цени', 'Purchase prices', 8),
    (4132, 40, 4, 620, 'Отстъпки по ред (продажби)', 'Sales line discounts', 9),
    (4133, 40, 4, 720, 'Отстъпки по ред (доставки)', 'Purchase line discounts', 10),
    (4134, 40, 4, 445, 'Преглед на отстъпки', 'Line discounts', 11),
    (4135, 40, 4, 2660, 'Корекция себестойност', 'Item cost correction', 12);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (440, 710, 620, 720, 445, 470, 2660)) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'SALES', 440, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 620, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 445, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 470, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 710, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 720, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 440, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 620, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL);

-- The price list records customers' interest requests.
INSERT OR IGNORE INTO S_FormTables (Form_Id, TableName) VALUES (440, 'R_RequestedItems');

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_SupplierCode', 'Код доставчик', 'Supplier code'),
    ('c_SaleDiscount', 'Отстъпки по ред при продажби', 'Sales line discounts'),
    ('c_PurchaseDiscount', 'Отстъпки по ред при доставки', 'Purchase line discounts');

INSERT INTO N_PriceGroup (Id, Comp_Id, Description) VALUES
    ('ДИСТР', '1', 'Дистрибутори'), ('ОБЕКТ', '1', 'Строителни обекти'), ('СЕРВИЗ', '2', 'Партньорски сервизи');
INSERT INTO N_CustomerDiscGroup (Id, Comp_Id, Description) VALUES
    ('ЕДРО', '1', 'Клиенти на едро'), ('ДРЕБНО', '1', 'Клиенти на дребно'), ('ФЛОТ', '2', 'Фирмени автопаркове');

-- Two customers of company 1 buy at distributor prices.
UPDATE N_Contragent SET CustomerPriceGroup = 'ДИСТР' WHERE Comp_Id = '1' AND Id IN ('2', '5');

-- Sale prices of company 1: the first cement for everyone in March, for distributors, for Стройинвест from 100
-- bags, and by the pallet; every fiftieth generated item 5 % below its card price for everyone. Purchase prices:
-- the cement from its supplier (contragent 2), the tile adhesive from Балкан Логистик (5).
INSERT INTO N_SalesPrice (Id, Comp_Id, SaleOrPurchase, Item_Id, SalesType, SalesCode, Currency_Id, StartingDate,
                          EndingDate, Measure_Id, MinimumQuantity, UnitPrice, PriceIncludesVAT, AllowLineDisc,
                          C_User_Id, C_datetime) VALUES
    ('SP-0001', '1', 0, 'A-1001', 2, '', '', '20240301', '20240331', '', 0, 9.40, 0, 1, 'SYSADMIN', '20240220'),
    ('SP-0002', '1', 0, 'A-1001', 1, 'ДИСТР', '', NULL, NULL, '', 0, 8.90, 0, 1, 'SYSADMIN', '20240105'),
    ('SP-0003', '1', 0, 'A-1001', 0, '2', '', NULL, NULL, '', 100, 8.50, 0, 0, 'SYSADMIN', '20240105'),
    ('SP-0004', '1', 0, 'A-1001', 2, '', '', NULL, NULL, 'палет', 0, 360.00, 0, 1, 'SYSADMIN', '20240105'),
    ('SP-0005', '1', 0, 'A-2001', 2, '', '', '20240101', NULL, '', 0, 69.60, 1, 1, 'SYSADMIN', '20240105'),
    ('SP-0006', '1', 0, 'A-2001', 2, '', 'EUR', NULL, NULL, '', 0, 29.00, 0, 1, 'SYSADMIN', '20240105'),
    ('PP-0001', '1', 1, 'A-1001', 0, '2', '', NULL, NULL, '', 0, 7.00, 0, 1, 'SYSADMIN', '20240105'),
    ('PP-0002', '1', 1, 'A-1003', 0, '5', '', '20240201', NULL, '', 0, 10.20, 0, 1, 'SYSADMIN', '20240105'),
    ('SP-0101', '2', 0, 'P-0101', 1, 'СЕРВИЗ', '', NULL, NULL, '', 0, 21.00, 0, 1, 'SYSADMIN', '20240105');
INSERT INTO N_SalesPrice (Id, Comp_Id, SaleOrPurchase, Item_Id, SalesType, SalesCode, StartingDate, UnitPrice,
                          C_User_Id, C_datetime)
SELECT 'SP-G' || substr(Id, 3), '1', 0, Id, 2, '', '20240101', round(UnitPrice * 0.95, 2), 'SYSADMIN', '20240105'
FROM N_Item WHERE Comp_Id = '1' AND Id LIKE 'G-%' AND CAST(substr(Id, 3) AS INTEGER) % 50 = 0;

-- Line discounts of company 1: wholesale items 3 % for everyone, paints 5 % for retail customers, the white paint
-- 8 % for Агро Дунав (3), the producer 3M 4 %, everything 1 % in June; purchases of Baumit 2.5 % from Балкан
-- Логистик. Company 2: service parts 2 %.
INSERT INTO N_SalesLineDiscount (Id, Comp_Id, SaleOrPurchase, SalesType, SalesCode, Type, Code, StartingDate,
                                 EndingDate, Measure_Id, MinimumQuantity, LineDiscount, C_User_Id, C_datetime) VALUES
    ('SD-0001', '1', 0, 2, '', 1, 'ЕДРО', NULL, NULL, '', 0, 3, 'SYSADMIN', '20240105'),
    ('SD-0002', '1', 0, 1, 'ДРЕБНО', 2, 'БОИ', NULL, NULL, '', 0, 5, 'SYSADMIN', '20240105'),
    ('SD-0003', '1', 0, 0, '3', 0, 'A-2001', NULL, NULL, '', 0, 8, 'SYSADMIN', '20240105'),
    ('SD-0004', '1', 0, 2, '', 4, '3M', NULL, NULL, '', 0, 4, 'SYSADMIN', '20240105'),
    ('SD-0005', '1', 0, 2, '', 5, '', '20240601', '20240630', '', 0, 1, 'SYSADMIN', '20240105'),
    ('PD-0001', '1', 1, 0, '5', 4, 'BAUMIT', NULL, NULL, '', 0, 2.5, 'SYSADMIN', '20240105'),
    ('SD-0101', '2', 0, 2, '', 1, 'СЕРВИЗ', NULL, NULL, '', 0, 2, 'SYSADMIN', '20240105');
