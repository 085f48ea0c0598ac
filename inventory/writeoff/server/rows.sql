-- Write-off protocols: their messages, the numbering series of both demo companies and an open demo protocol in each
-- (company 1: two rates in store 1; company 2: one line without a number, numbered when it is posted).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PostCondemnProtocol_NoDocument', 'Фирмата няма протокол за брак "%1".',
     'The company has no write-off protocol "%1".'),
    ('err_PostCondemnProtocol_InCheck', 'Протокол за брак %1 е изпратен за проверка в склада: не може да се осчетоводи.',
     'Write-off protocol %1 is in a warehouse check: it cannot be posted.'),
    ('err_PostCondemnProtocol_NoLines', 'Протокол за брак %1 няма редове.', 'Write-off protocol %1 has no lines.'),
    ('err_PostCondemnProtocol_NoItem', 'Ред %1 на протокол %2 няма артикул.', 'Line %1 of protocol %2 has no item.'),
    ('err_PostCondemnProtocol_UnknownItem', 'Ред %1 на протокол %2: фирмата няма артикул %3.',
     'Line %1 of protocol %2: the company has no item %3.'),
    ('err_PostCondemnProtocol_NoQuantity', 'Ред %1 (%2) на протокол %3 няма количество за бракуване.',
     'Line %1 (%2) of protocol %3 has no quantity to write off.'),
    ('err_PostCondemnProtocol_Negative',
     'Ред %1 (%2) на протокол %3: себестойността и ставката на ДДС не може да са под 0.',
     'Line %1 (%2) of protocol %3: the unit cost and the VAT rate cannot be below 0.'),
    ('err_PostCondemnProtocol_NoSeries', 'Протокол за брак "%1" няма номер и серия, от която да се номерира.',
     'Write-off protocol "%1" has no number and no series to number it from.'),
    ('err_PostCondemnProtocol_NumberTaken', 'Вече има осчетоводен протокол за брак с номер %1.',
     'A posted write-off protocol numbered %1 exists already.');

INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('WOP', '1', 'Протоколи за брак', 'ПБ', 10, 1, 1),
    ('WOP2', '2', 'Протоколи за брак', 'БР', 10, 1, 1);

INSERT INTO D_CondemnProtocolHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, PostingDate, BusinessGroup_Id,
                                     GenBusPostGroup_Id, VATBusPostGroup_Id, TotalValue, VATValue, TotalVAT, Comment,
                                     C_User_Id, C_Datetime) VALUES
    ('WOP-1-0001', '1', 'WOP', 'ПБ00000001', '20240618', '20240618', '1', 'ВЪТР', 'ВЪТР', 19.80, 3.96, 23.76,
     'Повредени при разтоварване', 'MARIA', '20240618 16:20:00'),
    ('WOP-2-0001', '2', 'WOP2', NULL, '20240619', '20240619', '1', 'ВЪТР', 'ВЪТР', 19.60, 3.92, 23.52,
     'Изтекъл срок', 'SYSADMIN', '20240619 10:00:00');

INSERT INTO D_CondemnProtocolLine (ID, Comp_Id, Master_Id, Line_No, Item_Id, Description, Quantity, UnitCost,
                                   TotalValue, VATPercent, VATValue, TotalVAT, GenBusPostGroup_Id, VATBusPostGroup_Id,
                                   VATProdPostGroup_Id) VALUES
    ('WOL-1-0001', '1', 'WOP-1-0001', 1, 'A-4001', 'Ръкавици, скъсани', 5, 1.60, 8.00, 20, 1.60, 9.60, 'ВЪТР', 'ВЪТР',
     'ДДС20'),
    ('WOL-1-0002', '1', 'WOP-1-0001', 2, 'A-3001', 'Повредена опаковка', 2, 5.90, 11.80, 20, 2.36, 14.16, 'ВЪТР',
     'ВЪТР', 'ДДС20'),
    ('WOL-2-0001', '2', 'WOP-2-0001', 1, 'P-0101', 'Филтри с изтекъл срок', 2, 9.80, 19.60, 20, 3.92, 23.52, 'ВЪТР',
     'ВЪТР', 'ДДС20');

-- The protocols' screens: the list of open protocols (630) and the card (631), the list of posted protocols (632) and
-- the posted card (633), with their lines' queries (634 to 637); the store area's write-off folder; the rights of the
-- demo roles (the store keepers write protocols, the administrators post them).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (630, 'Протоколи за брак', 'Write-off protocols', NULL, 'TfBaseBrowseCardDocument', NULL, 0),
    (631, 'Протокол за брак', 'Write-off protocol', NULL, 'TfEdCondemnProtocol', 'DocumentNo', 0),
    (632, 'Осчетоводени протоколи за брак', 'Posted write-off protocols', NULL, 'TfBaseBrowseCardPostedDocument',
     NULL, 0),
    (633, 'Осчетоводен протокол за брак', 'Posted write-off protocol', NULL, 'TfEdPostCondemnProtocol', 'DocumentNo',
     0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (630, 630, 0, 'Протоколи за брак', 'D_CondemnProtocolHeader', 'Id',
'SELECT D_CondemnProtocolHeader.*
FROM D_CondemnProtocolHeader WITH(NOLOCK)
WHERE D_CondemnProtocolHeader.Comp_Id = @Comp_Id', 'D_CondemnProtocolHeader.DocumentDate DESC, D_CondemnProtocolHeader.DocumentNo DESC'),
    (634, 630, 1, 'Редове на протоколи за брак', 'D_CondemnProtocolLine', 'ID',
'SELECT D_CondemnProtocolLine.*
FROM D_CondemnProtocolLine WITH(NOLOCK)
WHERE D_CondemnProtocolLine.Comp_Id = @Comp_Id', 'D_CondemnProtocolLine.Line_No'),
    (631, 631, 0, 'Протокол за брак', 'D_CondemnProtocolHeader', 'Id',
'SELECT D_CondemnProtocolHeader.*
FROM D_CondemnProtocolHeader WITH(NOLOCK)
WHERE D_CondemnProtocolHeader.Comp_Id = @Comp_Id', NULL),
    (635, 631, 1, 'Редове на протокол за брак', 'D_CondemnProtocolLine', 'ID',
'SELECT D_CondemnProtocolLine.*
FROM D_CondemnProtocolLine WITH(NOLOCK)
WHERE D_CondemnProtocolLine.Comp_Id = @Comp_Id', 'D_CondemnProtocolLine.Line_No'),
    (632, 632, 0, 'Осчетоводени протоколи за брак', 'D_PostCondemnProtocolHeader', 'Id',
'SELECT D_PostCondemnProtocolHeader.*
FROM D_PostCondemnProtocolHeader WITH(NOLOCK)
WHERE D_PostCondemnProtocolHeader.Comp_Id = @Comp_Id', 'D_PostCondemnProtocolHeader.PostingDate DESC, D_PostCondemnProtocolHeader.DocumentNo DESC'),
    (636, 632, 1, 'Редове на осчетоводени протоколи за брак', 'D_PostCondemnProtocolLine', 'ID',
'SELECT D_PostCondemnProtocolLine.*
FROM D_PostCondemnProtocolLine WITH(NOLOCK)
WHERE D_PostCondemnProtocolLine.Comp_Id = @Comp_Id', 'D_PostCondemnProtocolLine.Line_No'),
    (633, 633, 0, 'Осчетоводен протокол за брак', 'D_PostCondemnProtocolHeader', 'Id',
'SELECT D_PostCondemnProtocolHeader.*
FROM D_PostCondemnProtocolHeader WITH(NOLOCK)
WHERE D_PostCondemnProtocolHeader.Comp_Id = @Comp_Id', NULL),
    (637, 633, 1, 'Редове на осчетоводен протокол за брак', 'D_PostCondemnProtocolLine', 'ID',
'SELECT D_PostCondemnProtocolLine.*
FROM D_PostCondemnProtocolLine WITH(NOLOCK)
WHERE D_PostCondemnProtocolLine.Comp_Id = @Comp_Id', 'D_PostCondemnProtocolLine.Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (112, 110, 2, 630, 'Протоколи за брак', 'Write-off protocols', 1),
    (113, 110, 2, 632, 'Осчетоводени протоколи за брак', 'Posted write-off protocols', 2),
    (385, 110, 2, 631, 'Протокол за брак', 'Write-off protocol', 3),
    (386, 110, 2, 633, 'Осчетоводен протокол за брак', 'Posted write-off protocol', 4);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 630, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 630, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 630, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 631, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 631, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 631, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 632, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'STORE', 632, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 632, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'ADMIN', 633, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'STORE', 633, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 633, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL);
