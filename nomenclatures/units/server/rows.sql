-- The item discount groups (540) and the stock-keeping units (2080): catalogue rows, queries, menu nodes under the
-- items' folder, rights of the demo roles and demo rows; the item barcodes the units' barcode entry reads.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (540, 'Отстъпкови групи на артикули', 'Item discount groups', NULL, 'TfItemDiscountGr', NULL, 0),
    (2080, 'Параметри на артикули по обекти', 'Stock-keeping units', NULL, 'TfEdStockKeepingUnit', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (540, 540, 0, 'Отстъпкови групи на артикули', 'N_ItemDiscGroup', 'Comp_Id;Id',
'SELECT N_ItemDiscGroup.Id, N_ItemDiscGroup.Comp_Id, N_ItemDiscGroup.Description, N_ItemDiscGroup.MaxDiscount,
       N_ItemDiscGroup.Blocked, N_ItemDiscGroup.C_User_Id, N_ItemDiscGroup.C_datetime
FROM N_ItemDiscGroup WITH(NOLOCK)
WHERE N_ItemDiscGroup.Comp_Id = @Comp_Id', 'Id'),
    (2080, 2080, 0, 'Параметри на артикули по обекти', 'R_StockKeepingUnits', 'Id',
'SELECT R_StockKeepingUnits.Id, R_StockKeepingUnits.Comp_Id, R_StockKeepingUnits.BusinessGroup_Id,
       R_StockKeepingUnits.Item_Id, N_Item.Description AS N_Item_Description, R_StockKeepingUnits.Quantity,
       R_StockKeepingUnits.PartNo, R_StockKeepingUnits.MinQuantity, R_StockKeepingUnits.Shelf,
       R_StockKeepingUnits.Blocked, R_StockKeepingUnits.C_User_Id, R_StockKeepingUnits.C_datetime
FROM R_StockKeepingUnits WITH(NOLOCK)
LEFT JOIN N_Item WITH(NOLOCK) ON N_Item.Comp_Id = R_StockKeepingUnits.Comp_Id
                             AND N_Item.Id = R_StockKeepingUnits.Item_Id
WHERE R_StockKeepingUnits.Comp_Id = @Comp_Id', 'BusinessGroup_Id, Item_Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4100, 40, 4, 540, 'Отстъпкови групи на артикули', 'Item discount groups', 1),
    (4102, 40, 4, 2080, 'Параметри на артикули по обекти', 'Stock-keeping units', 2);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 540, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 540, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 540, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 540, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 540, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'ADMIN', 2080, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 2080, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 2080, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2080, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 2080, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL);

INSERT INTO N_ItemDiscGroup (Id, Comp_Id, Description, MaxDiscount, Blocked, C_User_Id, C_datetime) VALUES
    ('ЕДРО', '1', 'Търговия на едро', 12, 0, 'SYSADMIN', '20240105'),
    ('ДРЕБНО', '1', 'Търговия на дребно', 5, 0, 'SYSADMIN', '20240105'),
    ('ПРОМО', '1', 'Промоционални артикули', 20, 0, 'SYSADMIN', '20240212'),
    ('ЛИКВ', '1', 'Ликвидация на наличности', 35, 1, 'SYSADMIN', '20240301'),
    ('СЕРВИЗ', '2', 'Сервизни части', 8, 0, 'SYSADMIN', '20240105'),
    ('КОНСУМ', '2', 'Консумативи', 3, 0, 'SYSADMIN', '20240105');

INSERT INTO R_StockKeepingUnits (Id, Comp_Id, BusinessGroup_Id, Item_Id, Quantity, PartNo, MinQuantity, Shelf,
                                 Blocked, C_User_Id, C_datetime) VALUES
    ('SKU-0001', '1', '2', 'A-1001', 120, NULL, 40, 'A-01', 0, 'SYSADMIN', '20240110'),
    ('SKU-0002', '1', '2', 'A-1002', 60, NULL, 20, 'A-02', 0, 'SYSADMIN', '20240110'),
    ('SKU-0003', '1', '2', 'A-5001', 2.5, '600', 1, 'M-01', 0, 'SYSADMIN', '20240116'),
    ('SKU-0004', '1', '3', 'A-1001', 30, NULL, 10, 'B-03', 0, 'SYSADMIN', '20240111'),
    ('SKU-0005', '1', '3', 'A-2001', 12, NULL, 4, 'B-07', 0, 'SYSADMIN', '20240111'),
    ('SKU-0006', '1', '3', 'A-3001', 80, NULL, 25, 'C-02', 1, 'SYSADMIN', '20240112'),
    ('SKU-0007', '1', '1', 'A-4001', 100, NULL, 50, 'D-01', 0, 'SYSADMIN', '20240115'),
    ('SKU-0101', '2', '2', 'P-0101', 24, NULL, 6, 'S-01', 0, 'SYSADMIN', '20240110'),
    ('SKU-0102', '2', '2', 'P-0103', 10, NULL, 4, 'S-04', 0, 'SYSADMIN', '20240112');

-- Barcodes of company 1 (3800... are plain EAN-13 codes; 10001 and 10002 are the item codes inside weight barcodes:
-- the reinforcement bars are sold by weight with the bar's length, the tile adhesive by weight only) and company 2.
-- The two protective items share one code of a set.
INSERT INTO N_ItemCrossRef (Comp_Id, Item_Id, Cross_Ref_Type, Cross_Ref_TypeNo, Cross_Ref_No, BarCodeTemplate,
                            Description) VALUES
    ('1', 'A-1001', 1, '', '3800123450019', NULL, 'Цимент CEM II, чувал'),
    ('1', 'A-1002', 1, '', '3800123450026', NULL, 'Цимент CEM I, чувал'),
    ('1', 'A-2001', 1, '', '3800123450033', NULL, 'Боя интериорна 15 л'),
    ('1', 'A-3001', 1, '', '3800123450040', NULL, 'Винт за дърво 4x40'),
    ('1', 'A-4001', 1, '', '3800000000001', NULL, 'Комплект защита'),
    ('1', 'A-4002', 1, '', '3800000000001', NULL, 'Комплект защита'),
    ('1', 'A-5001', 1, '', '10001', 'WWWWWLLLC', 'Арматура Ф10 на тегло, с дължина'),
    ('1', 'A-1003', 1, '', '10002', 'WWWWWC', 'Лепило за плочки на тегло'),
    ('1', 'A-3002', 2, 'K-0006', 'FX-850', NULL, 'Код на доставчика'),
    ('2', 'P-0101', 1, '', '4009026123456', NULL, 'Маслен филтър'),
    ('2', 'P-0103', 1, '', '4008177123455', NULL, 'Моторно масло 5 л');

-- Company 1 adds a repeated scan to its line; company 2 adds a line per scan.
UPDATE C_CompanySetup SET SumQtyWhenUseBarcode = 1 WHERE Id = '1';

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_BarcodeNoItem', 'Няма артикул с код „%s“.', 'There is no item with the code "%s".'),
    ('err_BarcodeWeightInvalid', 'Кодът „%s“ не е валиден тегловен баркод: %s не е число.',
     'The code "%s" is no valid weight barcode: %s is not a number.');

-- The item's cross-references (560), opened from the item card and list filtered on the item.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (560, 'Съответстващи номера', 'Cross-references', NULL, 'TfBaseEditGrid', NULL, 0);
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (560, 560, 0, 'Съответстващи номера', 'N_ItemCrossRef', 'Comp_Id;Cross_Ref_Type;Cross_Ref_TypeNo;Cross_Ref_No;Item_Id',
'SELECT N_ItemCrossRef.Comp_Id, N_ItemCrossRef.Item_Id, N_ItemCrossRef.Cross_Ref_Type, N_ItemCrossRef.Cross_Ref_TypeNo,
       N_ItemCrossRef.Cross_Ref_No, N_ItemCrossRef.BarCodeTemplate, N_ItemCrossRef.Description
FROM N_ItemCrossRef WITH(NOLOCK)
WHERE N_ItemCrossRef.Comp_Id = @Comp_Id', 'Item_Id, Cross_Ref_No');
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 560, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 560, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 560, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 560, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL);
