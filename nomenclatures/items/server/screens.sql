-- The item card (401) with its datasets (the item, its reusable group, its pictures), the item entries (390) and
-- value entries (690), the template of new items (460), the VIN templates (465), and the item's small grids opened
-- from the card: producers (330), units of measure (680), the sale price history (4130); the lists the card's
-- choosers open: the units the company's items use (479) and the item categories (467).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (401, 'Карта на артикул', 'Item card', NULL, 'TfEdArticle', 'Id;Description', 0),
    (390, 'Записи на артикули', 'Item entries', NULL, 'TfBrArticleEntry', NULL, 0),
    (690, 'Записи стойност', 'Value entries', NULL, 'TfBaseBrowse', NULL, 0),
    (460, 'Шаблони за артикули', 'Item templates', NULL, 'TfEdItemTemplate', 'Id;Description', 0),
    (465, 'VIN шаблони', 'VIN templates', NULL, 'TfBrVINTemplet', NULL, 0),
    (330, 'Производители', 'Producers', NULL, 'TfBaseEditGrid', NULL, 0),
    (680, 'Мерни единици на артикул', 'Item units of measure', NULL, 'TfBaseEditGrid', NULL, 0),
    (4130, 'История на продажната цена', 'Unit price history', NULL, 'TfBaseBrowse', NULL, 0),
    (479, 'Мерни единици', 'Units of measure', NULL, 'TfBaseBrowse', NULL, 0),
    (467, 'Категории артикули', 'Item categories', NULL, 'TfBaseBrowse', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (401, 401, 0, 'Артикул', 'N_Item', 'Comp_Id;Id',
'SELECT N_Item.*,
       (SELECT pg.Description FROM N_ProductGroup pg WITH(NOLOCK)
        WHERE pg.Comp_Id = N_Item.Comp_Id AND pg.Id = N_Item.ProductGroup_Id) AS N_ItemProductGroup_Caption,
       (SELECT pc.Description FROM N_ProductClass pc WITH(NOLOCK)
        WHERE pc.Comp_Id = N_Item.Comp_Id AND pc.Id = N_Item.ProductClass_Id) AS N_ItemProductClass_Caption,
       (SELECT ig.Name FROM N_IntrastatItemGroup ig WITH(NOLOCK)
        WHERE ig.Comp_Id = N_Item.Comp_Id AND ig.Id = N_Item.IntrastatCode) AS N_IntrastatItemGroup_Name
FROM N_Item WITH(NOLOCK)
WHERE N_Item.Comp_Id = @Comp_Id', 'Id'),
    (402, 401, 1, 'Заменими артикули', 'N_Item', 'Comp_Id;Id',
'SELECT N_Item.Id, N_Item.Comp_Id, N_Item.Description, N_Item.ReusableGroup_Id
FROM N_Item WITH(NOLOCK)
WHERE N_Item.Comp_Id = @Comp_Id', 'Id'),
    (403, 401, 2, 'Снимки', 'N_Item_Pictures', 'Id',
'SELECT N_Item_Pictures.Id, N_Item_Pictures.Comp_Id, N_Item_Pictures.Item_Id, N_Item_Pictures.Picture,
       N_Item_Pictures.IsDefault
FROM N_Item_Pictures WITH(NOLOCK)
WHERE N_Item_Pictures.Comp_Id = @Comp_Id', 'IsDefault DESC, Id'),
    (390, 390, 0, 'Записи на артикули', 'dv_ItemEntry', 'Id',
'SELECT dv_ItemEntry.Id, dv_ItemEntry.PostingDate, dv_ItemEntry.EntryType, dv_ItemEntry.DocumentNo,
       dv_ItemEntry.Document_Id, dv_ItemEntry.Item_Id, dv_ItemEntry.Description, dv_ItemEntry.BusinessGroup_Id,
       dv_ItemEntry.Contragent_Id, dv_ItemEntry.Quantity, dv_ItemEntry.Measure_Id, dv_ItemEntry.CostAmount,
       dv_ItemEntry.SalesAmount, dv_ItemEntry.Reversal
FROM dv_ItemEntry WITH(NOLOCK)
WHERE dv_ItemEntry.Comp_Id = @Comp_Id', 'PostingDate, Id'),
    (690, 690, 0, 'Записи стойност', 'dv_ItemValueEntry', 'Id',
'SELECT dv_ItemValueEntry.Id, dv_ItemValueEntry.ItemEntryNo, dv_ItemValueEntry.PostingDate,
       dv_ItemValueEntry.EntryType, dv_ItemValueEntry.DocumentNo, dv_ItemValueEntry.Document_Id,
       dv_ItemValueEntry.Item_Id, dv_ItemValueEntry.BusinessGroup_Id, dv_ItemValueEntry.Quantity,
       dv_ItemValueEntry.CostPerUnit, dv_ItemValueEntry.CostAmount, dv_ItemValueEntry.SalesAmount,
       dv_ItemValueEntry.DiscountAmount, dv_ItemValueEntry.Reversal
FROM dv_ItemValueEntry WITH(NOLOCK)
WHERE dv_ItemValueEntry.Comp_Id = @Comp_Id', 'PostingDate, Id'),
    (460, 460, 0, 'Шаблони за артикули', 'N_ItemTemplate', 'Comp_Id;Id',
'SELECT N_ItemTemplate.*
FROM N_ItemTemplate WITH(NOLOCK)
WHERE N_ItemTemplate.Comp_Id = @Comp_Id', 'Id'),
    (465, 465, 0, 'VIN шаблони', 'N_VINTemplate', 'Id',
'SELECT N_VINTemplate.Id, N_VINTemplate.Comp_Id, N_VINTemplate.Make_Id, N_VINTemplate.Model_Id, N_VINTemplate.Year,
       N_VINTemplate.Engine, N_VINTemplate.VIN, N_VINTemplate.BrandKey, N_VINTemplate.InfoLevel
FROM N_VINTemplate WITH(NOLOCK)
WHERE N_VINTemplate.Comp_Id = @Comp_Id', 'Make_Id, Model_Id'),
    (330, 330, 0, 'Производители', 'N_Producer', 'Comp_Id;Id',
'SELECT N_Producer.Id, N_Producer.Comp_Id, N_Producer.Name, N_Producer.Country
FROM N_Producer WITH(NOLOCK)
WHERE N_Producer.Comp_Id = @Comp_Id', 'Id'),
    (680, 680, 0, 'Мерни единици на артикул', 'R_ItemUnitOfMeasure', 'Id',
'SELECT R_ItemUnitOfMeasure.Id, R_ItemUnitOfMeasure.Comp_Id, R_ItemUnitOfMeasure.Item_Id,
       R_ItemUnitOfMeasure.Measure_Id, R_ItemUnitOfMeasure.QtyPerUnit, R_ItemUnitOfMeasure.Weight
FROM R_ItemUnitOfMeasure WITH(NOLOCK)
WHERE R_ItemUnitOfMeasure.Comp_Id = @Comp_Id', 'Item_Id, Measure_Id'),
    (4130, 4130, 0, 'История на продажната цена', 'N_ItemUnitPriceHistory', 'Id',
'SELECT N_ItemUnitPriceHistory.Id, N_ItemUnitPriceHistory.Comp_Id, N_ItemUnitPriceHistory.Item_Id,
       N_ItemUnitPriceHistory.OldUnitPrice, N_ItemUnitPriceHistory.NewUnitPrice, N_ItemUnitPriceHistory.C_User_Id,
       N_ItemUnitPriceHistory.C_datetime
FROM N_ItemUnitPriceHistory WITH(NOLOCK)
WHERE N_ItemUnitPriceHistory.Comp_Id = @Comp_Id', 'C_datetime DESC, Id DESC'),
-- The units are codes of no table of their own: the list holds those the company's items and their further units
-- use, read only.
    (479, 479, 0, 'Мерни единици', 'R_ItemUnitOfMeasure', 'Id',
'SELECT u.Id
FROM (SELECT N_Item.Measure_Id AS Id FROM N_Item WITH(NOLOCK) WHERE N_Item.Comp_Id = @Comp_Id
      UNION SELECT N_Item.SalesMeasure_Id FROM N_Item WITH(NOLOCK) WHERE N_Item.Comp_Id = @Comp_Id
      UNION SELECT N_Item.PurchMeasure_Id FROM N_Item WITH(NOLOCK) WHERE N_Item.Comp_Id = @Comp_Id
      UNION SELECT R_ItemUnitOfMeasure.Measure_Id FROM R_ItemUnitOfMeasure WITH(NOLOCK)
      WHERE R_ItemUnitOfMeasure.Comp_Id = @Comp_Id) u
WHERE u.Id IS NOT NULL AND u.Id <> ''''', 'Id'),
    (467, 467, 0, 'Категории артикули', 'N_ItemCategory', 'Comp_Id;Id',
'SELECT N_ItemCategory.Id, N_ItemCategory.Comp_Id, N_ItemCategory.Description,
       N_ItemCategory.Def_Gen_Prod_PostingGroup, N_ItemCategory.Def_Inventory_PostingGroup,
       N_ItemCategory.Def_VATProd_PostingGroup
FROM N_ItemCategory WITH(NOLOCK)
WHERE N_ItemCategory.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4124, 40, 4, 401, 'Карта на артикул', 'Item card', 1),
    (4120, 40, 4, 390, 'Записи на артикули', 'Item entries', 3),
    (4122, 40, 4, 460, 'Шаблони за артикули', 'Item templates', 5),
    (4123, 40, 4, 465, 'VIN шаблони', 'VIN templates', 6);

-- Rights: the administrators everything; sales read the entries and the card and edit the card; the store keeps
-- the item's units, numbers and templates; both read the lists the card's choosers open (templates, units,
-- categories).
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (401, 390, 690, 460, 465, 330, 680, 4130, 479, 467)) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'SALES', 401, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 390, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 690, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 680, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'SALES', 4130, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 401, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 390, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 680, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 460, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 401, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 390, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 465, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'SALES', 460, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 460, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'SALES', 479, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'SALES', 467, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 479, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 467, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 479, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 467, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_InvalideProfitPercent', 'Печалба% трябва да е по-малка от 100%.', 'The profit % must be below 100%.'),
    ('err_CanNotChangeArticleMeasureId',
     'Не може да променяте мерната единица на артикул за който има наличност.',
     'The unit of measure of an item with stock cannot be changed.'),
    ('msg_MastChekArticleUnitOfMeasure',
     'Артикулът има зададени допълнителни мерки.''+#13#10+''Коригирайте отношенията с основната мярка.',
     'The item has further units of measure.''+#13#10+''Correct their ratios to the base unit.'),
    ('err_SetReusable', 'Грешка при промяна на заменимост.', 'The reusable items could not be changed.'),
    ('c_ItemProhibitedCharacters', ' ~''~"~%~*~?', ' ~''~"~%~*~?');
-- c_UnSuccessfulFileSave, which the picture's save shows too, comes with the attached files.
