-- The e-shop setup card (10920): the company's setup row (query 10920) and its delivery rules (query 10919, dataset
-- 1), in the folder "Електронен магазин"; the administrators keep it, the sales people read it.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10920, 'Настройка на eShop', 'E-shop setup', NULL, 'TfCommerceSetup', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10920, 10920, 0, 'Настройка на eShop', 'C_CommerceSetup', 'Id',
'SELECT C_CommerceSetup.*
FROM C_CommerceSetup WITH(NOLOCK)
WHERE C_CommerceSetup.Id = @Comp_Id', 'C_CommerceSetup.Id'),
    (10919, 10920, 1, 'Правила за доставка', 'R_CommerceDeliveryRule', 'Id',
'SELECT R_CommerceDeliveryRule.*, N_City.Name AS City_Name
FROM R_CommerceDeliveryRule WITH(NOLOCK)
LEFT JOIN N_City WITH(NOLOCK) ON N_City.Id = R_CommerceDeliveryRule.City_Id
WHERE R_CommerceDeliveryRule.Comp_Id = @Comp_Id', 'R_CommerceDeliveryRule.City_Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (353, 350, 11, 10920, 'Настройка на eShop', 'E-shop setup', 2);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 10920, 1, r.Edit, r.Edit, r.Edit, r.Edit, 1, 1, r.Edit, r.Edit, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role, 1 AS Edit UNION ALL SELECT 'SALES', 0) r;
