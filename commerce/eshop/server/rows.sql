-- The e-shop's accounts (10900, an editable list; the contragent list's "eShop Потребители" opens it for one
-- contragent) and their password dialog (10890, opened by the list's "Парола"); the menu folder of the e-shop in the
-- area "Маркетинг"; the rights of the demo roles; the accounts of two
-- customers of company 1 (no password set yet).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10890, 'Смяна на парола за eShop потребител', 'E-shop user password', NULL, 'TfChangeeShopUserPass', NULL, 0),
    (10900, 'eShop Потребители', 'E-shop users', NULL, 'TfBreShopUsers', NULL, 0);

-- No password column: the digest and its salt are no screen's.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10900, 10900, 0, 'eShop Потребители', 'N_ContragentEShopSettings', 'Comp_Id;Id',
'SELECT N_ContragentEShopSettings.Id, N_ContragentEShopSettings.Comp_Id, N_ContragentEShopSettings.Contragent_Id,
       N_Contragent.Code AS Contragent_Code, N_Contragent.Name AS Contragent_Name,
       N_ContragentEShopSettings.UserName, N_ContragentEShopSettings.EMail, N_ContragentEShopSettings.Active,
       N_ContragentEShopSettings.PasswordChanged, N_ContragentEShopSettings.C_User_Id,
       N_ContragentEShopSettings.C_datetime
FROM N_ContragentEShopSettings WITH(NOLOCK)
LEFT JOIN N_Contragent WITH(NOLOCK) ON N_Contragent.Comp_Id = N_ContragentEShopSettings.Comp_Id
                                   AND N_Contragent.Id = N_ContragentEShopSettings.Contragent_Id
WHERE N_ContragentEShopSettings.Comp_Id = @Comp_Id', 'N_ContragentEShopSettings.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (350, 0, 11, 0, 'Електронен магазин', 'E-shop', 0),
    (351, 350, 11, 10900, 'eShop Потребители', 'E-shop users', 0);

INSERT INTO S_SecretColumns (TableName, ColumnName, Form_Id) VALUES
    ('N_ContragentEShopSettings', 'PasswordDigest', 0),
    ('N_ContragentEShopSettings', 'PasswordSalt', 0);

-- The administrators and the sales people keep the accounts and set their passwords; the store role has no e-shop
-- screen.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 1, 1,
       CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT Id FROM S_FormList WHERE Id IN (10890, 10900)) f;

INSERT INTO N_ContragentEShopSettings (Id, Comp_Id, Contragent_Id, UserName, EMail, Active, C_User_Id, C_datetime) VALUES
    ('trakia', '1', '1', 'Тракия Трейд - поръчки', 'office@trakia-trade.bg', 1, 'SYSADMIN', '20240201'),
    ('g.petrov', '1', '4', 'Георги Петров', 'g.petrov@abv.bg', 1, 'SYSADMIN', '20240203');
