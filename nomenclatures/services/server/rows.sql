-- Services, service groups, norm hours, resources and resource groups: catalogue rows, queries, the menu folder
-- "Услуги и ресурси", the rights of the demo roles and demo rows (the workshop of company 2 keeps most of them).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2200, 'Услуги', 'Services', NULL, 'TfBrService', NULL, 0),
    (2201, 'Услуга', 'Service', NULL, 'TfEdService', 'Id;Description', 0),
    (2260, 'Групи услуги', 'Service groups', NULL, 'TfEdServiceGroup', NULL, 0),
    (466, 'Дърво на групите услуги', 'Service group tree', NULL, 'TfEdServiceGroupsTreeView', NULL, 0),
    (468, 'Ресурси', 'Resources', NULL, 'TfBrResources', NULL, 0),
    (469, 'Ресурс', 'Resource', NULL, 'TfEdResource', 'Id;Description', 0),
    (471, 'Групи ресурси', 'Resource groups', NULL, 'TfEdResourceGroup', NULL, 0),
    (2250, 'Цени на услуги', 'Service sale prices', NULL, 'TfEdPrices', NULL, 0),
    (2540, 'Отстъпки на услуги', 'Service discounts', NULL, 'TfEdDiscount', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2200, 2200, 0, 'Услуги', 'N_Service', 'Comp_Id;Id',
'SELECT N_Service.*, N_ServiceGroup.Description AS ServiceGroup_Description
FROM N_Service WITH(NOLOCK)
LEFT JOIN N_ServiceGroup WITH(NOLOCK) ON N_ServiceGroup.Comp_Id = N_Service.Comp_Id
                                     AND N_ServiceGroup.Id = N_Service.ServiceGroup_Id
WHERE N_Service.Comp_Id = @Comp_Id', 'Id'),
    (2201, 2201, 0, 'Услуга', 'N_Service', 'Comp_Id;Id',
'SELECT N_Service.*, N_ServiceGroup.Description AS ServiceGroup_Description
FROM N_Service WITH(NOLOCK)
LEFT JOIN N_ServiceGroup WITH(NOLOCK) ON N_ServiceGroup.Comp_Id = N_Service.Comp_Id
                                     AND N_ServiceGroup.Id = N_Service.ServiceGroup_Id
WHERE N_Service.Comp_Id = @Comp_Id', 'Id'),
    (2260, 2260, 0, 'Групи услуги', 'N_ServiceGroup', 'Comp_Id;Id',
'SELECT N_ServiceGroup.Id, N_ServiceGroup.Comp_Id, N_ServiceGroup.Description, N_ServiceGroup.Parent_Id,
       N_ServiceGroup.C_User_Id, N_ServiceGroup.C_datetime
FROM N_ServiceGroup WITH(NOLOCK)
WHERE N_ServiceGroup.Comp_Id = @Comp_Id', 'Id'),
    (466, 466, 0, 'Дърво на групите услуги', 'N_ServiceGroup', 'Comp_Id;Id',
'SELECT N_ServiceGroup.Id, N_ServiceGroup.Comp_Id, N_ServiceGroup.Description, N_ServiceGroup.Parent_Id
FROM N_ServiceGroup WITH(NOLOCK)
WHERE N_ServiceGroup.Comp_Id = @Comp_Id', 'Description'),
    (468, 468, 0, 'Ресурси', 'N_Resource', 'Comp_Id;Id',
'SELECT N_Resource.*, N_ResourceGroup.Description AS N_ResourceGroup_Description
FROM N_Resource WITH(NOLOCK)
LEFT JOIN N_ResourceGroup WITH(NOLOCK) ON N_ResourceGroup.Comp_Id = N_Resource.Comp_Id
                                      AND N_ResourceGroup.Id = N_Resource.ResourceGroup_Id
WHERE N_Resource.Comp_Id = @Comp_Id', 'Id'),
    (469, 469, 0, 'Ресурс', 'N_Resource', 'Comp_Id;Id',
'SELECT N_Resource.*
FROM N_Resource WITH(NOLOCK)
WHERE N_Resource.Comp_Id = @Comp_Id', 'Id'),
    (471, 471, 0, 'Групи ресурси', 'N_ResourceGroup', 'Comp_Id;Id',
'SELECT N_ResourceGroup.Id, N_ResourceGroup.Comp_Id, N_ResourceGroup.Description, N_ResourceGroup.C_User_Id,
       N_ResourceGroup.C_datetime
FROM N_ResourceGroup WITH(NOLOCK)
WHERE N_ResourceGroup.Comp_Id = @Comp_Id', 'Id'),
    (2250, 2250, 0, 'Цени на услуги', 'N_SalesPrice', 'Id',
'SELECT N_SalesPrice.*, COALESCE(N_Service.Description, N_ServiceGroup.Description) AS N_Item_Description
FROM N_SalesPrice WITH(NOLOCK)
LEFT JOIN N_Service WITH(NOLOCK) ON N_Service.Comp_Id = N_SalesPrice.Comp_Id AND N_Service.Id = N_SalesPrice.Item_Id
LEFT JOIN N_ServiceGroup WITH(NOLOCK) ON N_ServiceGroup.Comp_Id = N_SalesPrice.Comp_Id
                                     AND N_ServiceGroup.Id = N_SalesPrice.Item_Id
WHERE N_SalesPrice.Comp_Id = @Comp_Id AND N_SalesPrice.SaleOrPurchase = 0 AND N_SalesPrice.ItemType = 1',
     'Item_Id, SalesType, SalesCode'),
    (2540, 2540, 0, 'Отстъпки на услуги', 'N_SalesLineDiscount', 'Id',
'SELECT N_SalesLineDiscount.*
FROM N_SalesLineDiscount WITH(NOLOCK)
WHERE N_SalesLineDiscount.Comp_Id = @Comp_Id AND N_SalesLineDiscount.SaleOrPurchase = 0
  AND N_SalesLineDiscount.Type IN (6, 7, 8)', 'SalesType, Type, Code');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4500, 0, 4, 0, 'Услуги и ресурси', 'Services and resources', 9),
    (4501, 4500, 4, 2200, 'Услуги', 'Services', 0),
    (4502, 4500, 4, 2201, 'Услуга', 'Service', 1),
    (4503, 4500, 4, 2260, 'Групи услуги', 'Service groups', 2),
    (4504, 4500, 4, 466, 'Дърво на групите услуги', 'Service group tree', 3),
    (4505, 4500, 4, 468, 'Ресурси', 'Resources', 4),
    (4506, 4500, 4, 469, 'Ресурс', 'Resource', 5),
    (4507, 4500, 4, 471, 'Групи ресурси', 'Resource groups', 6),
    (4508, 4500, 4, 2250, 'Цени на услуги', 'Service sale prices', 7),
    (4509, 4500, 4, 2540, 'Отстъпки на услуги', 'Service discounts', 8);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (2200, 2201, 2260, 466, 468, 469, 471, 2250, 2540)) f;
-- The workshop's sales people keep services and resources; company 1's read them.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '2', 'SALES', f.Id, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL
FROM (SELECT Id FROM S_FormList WHERE Id IN (2200, 2201, 2260, 466, 468, 469, 471, 2250, 2540)) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '1', 'SALES', f.Id, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT Id FROM S_FormList WHERE Id IN (2200, 2201, 2260, 466, 468, 469, 471, 2250, 2540)) f;

-- The codes of new services: one series per company, numbered per business group.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('SRV1', '1', 'Услуги', 'У', 7, 1, 1),
    ('SRV2', '2', 'Сервизни услуги', 'СУ', 8, 1, 1);
INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('SRV1', '1', 3),
    ('SRV2', '1', 12),
    ('SRV2', '2', 40);

UPDATE C_CompanySetup SET SrvTemplate_Id = 'СТ-СЕРВИЗ' WHERE Id = '2';

INSERT INTO N_ServiceGroup (Id, Comp_Id, Description, Parent_Id, C_User_Id, C_datetime) VALUES
    ('МОНТ', '1', 'Монтаж', NULL, 'SYSADMIN', '20240110'),
    ('ДОСТ', '1', 'Доставка и транспорт', NULL, 'SYSADMIN', '20240110'),
    ('РЕМ', '2', 'Ремонт', NULL, 'SYSADMIN', '20240110'),
    ('ДВИГ', '2', 'Двигател', 'РЕМ', 'SYSADMIN', '20240110'),
    ('ХОД', '2', 'Ходова част', 'РЕМ', 'SYSADMIN', '20240110'),
    ('СПИР', '2', 'Спирачки', 'ХОД', 'SYSADMIN', '20240110'),
    ('ПОДД', '2', 'Поддръжка', NULL, 'SYSADMIN', '20240110'),
    ('МАСЛА', '2', 'Смяна на масла', 'ПОДД', 'SYSADMIN', '20240110'),
    ('ДИАГ', '2', 'Диагностика (компютърна)', 'ПОДД', 'SYSADMIN', '20240110');

INSERT INTO N_Service (Id, Comp_Id, ServiceTemplate_Id, Description, Description2, Fisc_print_name, Measure_Id, Norm,
                       ServiceGroup_Id, Blocked, UnitCost, UnitPrice, PriceIncludesVAT, AllowInvoiceDisc,
                       ExpandDescription, Series_Id, C_User_Id, C_datetime) VALUES
    ('У000001', '1', NULL, 'Монтаж на стелаж', NULL, 'Монтаж стелаж', 'бр', 1.5, 'МОНТ', 0, 20, 45, 0, 1, NULL, 'SRV1',
     'SYSADMIN', '20240110'),
    ('У000002', '1', NULL, 'Доставка до адрес', NULL, 'Доставка', 'бр', 1, 'ДОСТ', 0, 10, 25, 0, 1, NULL, 'SRV1',
     'SYSADMIN', '20240110'),
    ('У000003', '1', NULL, 'Разтоварване', NULL, 'Разтоварване', 'ч', 1, 'ДОСТ', 1, 15, 30, 0, 0, NULL, 'SRV1',
     'SYSADMIN', '20240110'),
    ('СУ000001', '2', 'СТ-СЕРВИЗ', 'Основен ремонт на двигател', NULL, 'Ремонт двигател', 'ч', 12, 'ДВИГ', 0, 380,
     960, 0, 1, 'Демонтаж, ремонт и монтаж на двигателя', 'SRV2', 'SYSADMIN', '20240110'),
    ('СУ000002', '2', 'СТ-СЕРВИЗ', 'Смяна на ангренажен ремък', NULL, 'Смяна ремък', 'ч', 3, 'ДВИГ', 0, 90, 240, 0, 1,
     NULL, 'SRV2', 'SYSADMIN', '20240110'),
    ('СУ000003', '2', 'СТ-СЕРВИЗ', 'Смяна на накладки', NULL, 'Смяна накладки', 'ч', 1.2, 'СПИР', 0, 30, 80, 0, 1,
     NULL, 'SRV2', 'SYSADMIN', '20240110'),
    ('СУ000004', '2', 'СТ-СЕРВИЗ', 'Реглаж на преден мост', NULL, 'Реглаж', 'ч', 1, 'ХОД', 0, 25, 70, 0, 1, NULL,
     'SRV2', 'SYSADMIN', '20240110'),
    ('СУ000005', '2', 'СТ-СЕРВИЗ', 'Смяна на двигателно масло', NULL, 'Смяна масло', 'ч', 0.5, 'МАСЛА', 0, 10, 30, 0,
     1, NULL, 'SRV2', 'SYSADMIN', '20240110'),
    ('СУ000006', '2', 'СТ-СЕРВИЗ', 'Компютърна диагностика', NULL, 'Диагностика', 'ч', 0.5, 'ДИАГ', 0, 15, 50, 0, 1,
     NULL, 'SRV2', 'SYSADMIN', '20240110');

INSERT INTO R_ServiceNormHour (Id, Comp_Id, Service_Id, Description, NormHours, C_User_Id, C_datetime) VALUES
    ('NH-0001', '2', 'СУ000001', 'Бензинов двигател', 12, 'SYSADMIN', '20240110'),
    ('NH-0002', '2', 'СУ000001', 'Дизелов двигател', 14, 'SYSADMIN', '20240110'),
    ('NH-0003', '2', 'СУ000003', 'Преден мост', 1.2, 'SYSADMIN', '20240110');

INSERT INTO N_ResourceGroup (Id, Comp_Id, Description, C_User_Id, C_datetime) VALUES
    ('МОНТ', '1', 'Монтажници', 'SYSADMIN', '20240110'),
    ('МЕХ', '2', 'Механици', 'SYSADMIN', '20240110'),
    ('ЕЛ', '2', 'Електротехници', 'SYSADMIN', '20240110'),
    ('СТЕНД', '2', 'Стендове и подемници', 'SYSADMIN', '20240110');

-- Company 2's resource codes 4, 7, 47 and 74 share digits on purpose: a saved choice "4,7" names two of them only.
INSERT INTO N_Resource (Id, Comp_Id, Description, Type, Measure_Id, ResourceGroup_Id, BusinessGroup_Id, Blocked,
                        JobTitle, Address, City_Id, Barcode, Profit_Percent, UnitCost, UnitPrice, C_User_Id,
                        C_datetime) VALUES
    ('1', '1', 'Пламен Костов', 0, 'ч', 'МОНТ', '1', 0, 'Монтажник', 'ул. Оборище 12', NULL, '2100000000011', 5, 12,
     30, 'SYSADMIN', '20240110'),
    ('2', '1', 'Васил Йорданов', 0, 'ч', 'МОНТ', '1', 0, 'Монтажник', NULL, NULL, NULL, 5, 12, 30, 'SYSADMIN',
     '20240110'),
    ('4', '2', 'Георги Стоянов', 0, 'ч', 'МЕХ', '1', 0, 'Автомеханик', 'ж.к. Младост 4, бл. 410', NULL,
     '2100000000042', 10, 18, 60, 'SYSADMIN', '20240110'),
    ('7', '2', 'Димитър Колев', 0, 'ч', 'МЕХ', '1', 0, 'Автомеханик', NULL, NULL, NULL, 10, 18, 60, 'SYSADMIN',
     '20240110'),
    ('47', '2', 'Стефан Ангелов', 0, 'ч', 'ЕЛ', '1', 0, 'Автоелектротехник', NULL, NULL, NULL, 10, 20, 65,
     'SYSADMIN', '20240110'),
    ('74', '2', 'Подемник 2', 1, 'ч', 'СТЕНД', '1', 0, NULL, NULL, NULL, NULL, 0, 8, 20, 'SYSADMIN', '20240110'),
    ('90', '2', 'Стенд за реглаж', 1, 'ч', 'СТЕНД', '2', 1, NULL, NULL, NULL, NULL, 0, 10, 25, 'SYSADMIN',
     '20240110');

-- The workshop's service prices and discounts: of a service (type 6), of its group (type 7) and of every service
-- (type 8).
INSERT INTO N_SalesPrice (Id, Comp_Id, SaleOrPurchase, Item_Id, ItemType, SalesType, SalesCode, Currency_Id,
                          StartingDate, EndingDate, Measure_Id, MinimumQuantity, UnitPrice, PriceIncludesVAT,
                          AllowLineDisc, C_User_Id, C_datetime) VALUES
    ('SRP-0001', '2', 0, 'СУ000003', 1, 2, '', '', '20240101', NULL, '', 0, 80, 0, 1, 'SYSADMIN', '20240110'),
    ('SRP-0002', '2', 0, 'СУ000003', 1, 2, '', 'EUR', '20240101', NULL, '', 0, 41, 0, 1, 'SYSADMIN', '20240110'),
    ('SRP-0003', '2', 0, 'СУ000005', 1, 2, '', '', '20240101', NULL, '', 0, 30, 0, 1, 'SYSADMIN', '20240110'),
    -- The maintenance group's price (every service of the group).
    ('SRP-0004', '2', 0, 'ПОДД', 1, 2, '', '', '20240101', NULL, '', 0, 60, 0, 1, 'SYSADMIN', '20240110');

INSERT INTO N_SalesLineDiscount (Id, Comp_Id, SaleOrPurchase, SalesType, SalesCode, Type, Code, StartingDate,
                                 EndingDate, Measure_Id, MinimumQuantity, LineDiscount, C_User_Id, C_datetime) VALUES
    ('SSD-0001', '2', 0, 2, '', 6, 'СУ000003', NULL, NULL, '', 0, 5, 'SYSADMIN', '20240110'),
    ('SSD-0002', '2', 0, 2, '', 7, 'СПИР', NULL, NULL, '', 0, 3, 'SYSADMIN', '20240110'),
    ('SSD-0003', '2', 0, 2, '', 8, '', NULL, NULL, '', 0, 2, 'SYSADMIN', '20240110'),
    ('SSD-0004', '2', 0, 2, '', 6, 'СУ000005', NULL, NULL, '', 0, 10, 'SYSADMIN', '20240110'),
    ('SSD-0005', '2', 0, 2, '', 7, 'ДВИГ', NULL, NULL, '', 0, 4, 'SYSADMIN', '20240110');
