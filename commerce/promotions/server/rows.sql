-- The e-shop's promotions: their list (10910) and card (10911) in the folder "Електронен магазин", the rights of the
-- demo roles and two promotions of company 1 with pictures.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10910, 'eShop Промоции', 'E-shop promotions', NULL, 'TfBrPromotion', NULL, 0),
    (10911, 'eShop Промоция', 'E-shop promotion', NULL, 'TfEdPromotion', 'Id;Caption', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10910, 10910, 0, 'eShop Промоции', 'N_EShopPromotion', 'Comp_Id;Id',
'SELECT N_EShopPromotion.Id, N_EShopPromotion.Comp_Id, N_EShopPromotion.Caption, N_EShopPromotion.StartingDate,
       N_EShopPromotion.EndingDate, N_EShopPromotion.Item_Id, N_EShopPromotion.Item_Description,
       N_EShopPromotion.Priority, N_EShopPromotion.Available, N_EShopPromotion.WebAddress
FROM N_EShopPromotion WITH(NOLOCK)
WHERE N_EShopPromotion.Comp_Id = @Comp_Id', 'N_EShopPromotion.Id'),
    (10911, 10911, 0, 'eShop Промоция', 'N_EShopPromotion', 'Comp_Id;Id',
'SELECT N_EShopPromotion.*
FROM N_EShopPromotion WITH(NOLOCK)
WHERE N_EShopPromotion.Comp_Id = @Comp_Id', 'N_EShopPromotion.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (352, 350, 11, 10910, 'eShop Промоции', 'E-shop promotions', 1);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 1, 1,
       CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT Id FROM S_FormList WHERE Id IN (10910, 10911)) f;

INSERT INTO N_EShopPromotion (Id, Comp_Id, Caption, StartingDate, EndingDate, Item_Id, Item_Description, Priority,
                              Available, WebAddress, Description, Picture, C_User_Id, C_datetime) VALUES
    ('ПР000001', '1', 'Пролетна промоция на боя', '20240301', '20240331', 'A-2001', 'Боя интериорна бяла, 15 л', 2, 1,
     'https://shop.example.bg/promo/boya', 'Отстъпка 10% за всеки кашон', X'424D5A0000000000000036000000280000000400000003000000010018000000000024000000130B0000130B000000000000000000000000FF0000FF0000FF0000FF0000FF0000FF0000FF0000FF0000FF0000FF0000FF0000FF', 'SYSADMIN', '20240228'),
    ('ПР000002', '1', 'Ръкавици за градината', '20240401', '20240430', 'A-4001',
     'Ръкавици работни топени, чифт', 1, 0, NULL, NULL, X'424D5A0000000000000036000000280000000400000003000000010018000000000024000000130B0000130B0000000000000000000000A00000A00000A00000A00000A00000A00000A00000A00000A00000A00000A00000A000',
     'SYSADMIN', '20240325');

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PromotionWithoutCode', 'В настройката на eShop няма серия за промоции. Въведете номер на промоцията.',
     'The e-shop setup has no series for promotions. Type the promotion''s number.'),
    ('inf_NoPictureToSave', 'Промоцията няма снимка, която да бъде записана във файл.',
     'The promotion has no picture to save to a file.'),
    ('err_PictureTooLarge', 'Файлът е %s байта, а сървърът приема най-много %s байта. Снимката не е заредена.',
     'The file is %s bytes and the server takes at most %s bytes. The picture has not been loaded.');
