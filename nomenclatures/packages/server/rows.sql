-- Packages: the card (450: a package and its lines) and the dialog that adds packages to a document (4450: the
-- packages with a quantity to add, and the lines of the current one). Catalogue rows, queries, menu node, rights,
-- texts and the demo packages of both companies. The dialog has a menu node, so that the rights of the roles that
-- add packages to their documents are read with the menu.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (450, 'Пакети', 'Packages', NULL, 'TfEdPackage', 'Id;Description', 0),
    (4450, 'Добавяне на пакети', 'Add packages', NULL, 'TfSelectPackage', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (450, 450, 0, 'Пакети', 'N_ItemPackage', 'Comp_Id;Id',
'SELECT N_ItemPackage.Id, N_ItemPackage.Comp_Id, N_ItemPackage.Description, N_ItemPackage.UnitPriceNoVAT,
       N_ItemPackage.Measure_id, N_ItemPackage.Blocked, N_ItemPackage.C_User_Id, N_ItemPackage.C_datetime
FROM N_ItemPackage WITH(NOLOCK)
WHERE N_ItemPackage.Comp_Id = @Comp_Id', 'Id'),
    (451, 450, 1, 'Редове на пакет', 'N_ItemPackageLine', 'Id',
'SELECT N_ItemPackageLine.*, N_Item.Description AS N_Item_Description
FROM N_ItemPackageLine WITH(NOLOCK)
LEFT JOIN N_Item WITH(NOLOCK) ON N_Item.Comp_Id = N_ItemPackageLine.Comp_Id AND N_Item.Id = N_ItemPackageLine.Item_Id
WHERE N_ItemPackageLine.Comp_Id = @Comp_Id', 'Line_No'),
    (4450, 4450, 0, 'Добавяне на пакети', 'N_ItemPackage', 'Comp_Id;Id',
'SELECT N_ItemPackage.Id, N_ItemPackage.Comp_Id, N_ItemPackage.Description, N_ItemPackage.UnitPriceNoVAT,
       N_ItemPackage.Measure_id, CAST(0 AS DECIMAL(18, 3)) AS QtyToAdd
FROM N_ItemPackage WITH(NOLOCK)
WHERE N_ItemPackage.Comp_Id = @Comp_Id AND N_ItemPackage.Blocked = 0', 'Id'),
    (452, 4450, 1, 'Редове на пакет', 'N_ItemPackageLine', 'Id',
'SELECT N_ItemPackageLine.Id, N_ItemPackageLine.Master_id, N_ItemPackageLine.Line_No,
       N_ItemPackageLine.Item_Id, ifnull(N_ItemPackageLine.Description, N_Item.Description) AS Description,
       N_ItemPackageLine.Quantity, N_ItemPackageLine.UnitPrice, N_ItemPackageLine.LineDiscount
FROM N_ItemPackageLine WITH(NOLOCK)
LEFT JOIN N_Item WITH(NOLOCK) ON N_Item.Comp_Id = N_ItemPackageLine.Comp_Id AND N_Item.Id = N_ItemPackageLine.Item_Id
WHERE N_ItemPackageLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4136, 40, 4, 450, 'Пакети', 'Packages', 13),
    (4137, 40, 4, 4450, 'Добавяне на пакети', 'Add packages', 14);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 450, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 4450, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 450, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 4450, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 450, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 4450, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 4450, 1, 1, 0, 0, 0, 1, 0, 0, 0, NULL);

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_NoQtyToAddPack', 'Не е въведено количество за нито един пакет.', 'No package has a quantity to add.'),
    ('msg_PackIsAdded', 'е добавен към документа.', 'is added to the document.'),
    ('err_AddingPack', 'Грешка при добавяне на пакет', 'The package could not be added:'),
    ('err_PackQtyInvalid', 'Количеството „%s“ не е положително число.', 'The quantity "%s" is no positive number.'),
    ('err_PackNotFound', 'Няма пакет „%s“.', 'There is no package "%s".'),
    ('err_PackDocNotFound', 'Няма документ „%s“.', 'There is no document "%s".'),
    ('err_PackDocTypeNotKept', 'Документи от вид %s не се водят от този сървър.',
     'Documents of kind %s are not kept by this server.'),
    ('err_PackEmpty', 'Пакетът „%s“ няма редове.', 'The package "%s" has no lines.'),
    ('err_PackItemNotFound', 'Няма артикул „%s“.', 'There is no item "%s".');

INSERT INTO N_ItemPackage (Id, Comp_Id, Description, UnitPriceNoVAT, Measure_id, C_User_Id, C_datetime) VALUES
    ('PK-БАНЯ', '1', 'Пакет ремонт на баня', 0, 'к-т', 'SYSADMIN', '20240110'),
    ('PK-ФАСАДА', '1', 'Пакет фасада 10 м²', 0, 'к-т', 'SYSADMIN', '20240110'),
    ('PK-ОБСЛ', '2', 'Малко обслужване', 0, 'к-т', 'SYSADMIN', '20240110');
INSERT INTO N_ItemPackageLine (Id, Comp_Id, Master_id, Line_No, Item_Id, Description, Quantity, UnitPrice,
                               LineDiscount) VALUES
    ('PKL-0001', '1', 'PK-БАНЯ', 1, 'A-1003', NULL, 4, 0, 0),
    ('PKL-0002', '1', 'PK-БАНЯ', 2, 'A-2002', NULL, 1, 0, 0),
    ('PKL-0003', '1', 'PK-БАНЯ', 3, 'A-4001', NULL, 2, 2.50, 0),
    ('PKL-0004', '1', 'PK-ФАСАДА', 1, 'G-00004', NULL, 3, 0, 0),
    ('PKL-0005', '1', 'PK-ФАСАДА', 2, 'G-00003', NULL, 1, 0, 5),
    ('PKL-0101', '2', 'PK-ОБСЛ', 1, 'P-0101', NULL, 1, 0, 0),
    ('PKL-0102', '2', 'PK-ОБСЛ', 2, 'P-0103', NULL, 1, 0, 0);
