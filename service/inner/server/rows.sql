-- The inner orders: their list (11470) and card with its lines (11471), the menu node under "Сервиз", the rights of
-- the demo roles, and an inner order of company 1's open service order (company 2's is the workshop's rows.sql).
-- An inner order is posted with its service order (the posted order keeps the order's id): 11470 lists those of
-- the open orders, 11480 those of the posted ones, whose card 11481 only reads.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (11470, 'Вътрешни поръчки', 'Inner orders', NULL, 'TfBrInnerOrder', NULL, 0),
    (11471, 'Вътрешна поръчка', 'Inner order', NULL, 'TfEdInnerOrder', 'DocumentNo;AppliesToDocNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11470, 11470, 0, 'Вътрешни поръчки', 'D_InnerOrderHeader', 'Id',
'SELECT D_InnerOrderHeader.Id, D_InnerOrderHeader.Comp_Id, D_InnerOrderHeader.DocumentNo,
       D_InnerOrderHeader.DocumentDate, D_InnerOrderHeader.AppliesToDoc_Id, D_InnerOrderHeader.AppliesToDocNo,
       D_InnerOrderHeader.SrvItem_Id, D_InnerOrderHeader.DocStatus, D_InnerOrderHeader.Priority,
       D_InnerOrderHeader.Comment
FROM D_InnerOrderHeader WITH(NOLOCK)
WHERE D_InnerOrderHeader.Comp_Id = @Comp_Id
  AND NOT EXISTS (SELECT 1 FROM D_PostServiceOrderHeader p WITH(NOLOCK) WHERE p.Comp_Id = D_InnerOrderHeader.Comp_Id
                  AND p.Id = D_InnerOrderHeader.AppliesToDoc_Id)', 'DocumentDate, DocumentNo'),
    (11471, 11471, 0, 'Вътрешна поръчка', 'D_InnerOrderHeader', 'Id',
'SELECT D_InnerOrderHeader.*,
       (SELECT sd.Code FROM N_SubDocument sd WITH(NOLOCK) WHERE sd.Comp_Id = D_InnerOrderHeader.Comp_Id
           AND sd.Id = D_InnerOrderHeader.DocSubType_Id) AS DocSubType_Code,
       (SELECT sd.Name FROM N_SubDocument sd WITH(NOLOCK) WHERE sd.Comp_Id = D_InnerOrderHeader.Comp_Id
           AND sd.Id = D_InnerOrderHeader.DocSubType_Id) AS DocSubType_Name,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_InnerOrderHeader.Comp_Id
           AND c.Id = D_InnerOrderHeader.Contragent_Id) AS Contragent_Name,
       (SELECT s.Description FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_InnerOrderHeader.Comp_Id
           AND s.Id = D_InnerOrderHeader.SrvItem_Id) AS SrvItem_Description,
       (SELECT s.SerialNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_InnerOrderHeader.Comp_Id
           AND s.Id = D_InnerOrderHeader.SrvItem_Id) AS SrvItem_SerialNo,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_InnerOrderHeader.Comp_Id
           AND s.Id = D_InnerOrderHeader.SrvItem_Id) AS SrvItem_RegistrationNo,
       (SELECT s._EngineNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_InnerOrderHeader.Comp_Id
           AND s.Id = D_InnerOrderHeader.SrvItem_Id) AS SrvItem_EngineNo,
       (SELECT mk.MakeDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Make mk WITH(NOLOCK) ON mk.Comp_Id = s.Comp_Id
           AND mk.Id = s.Make_Id WHERE s.Comp_Id = D_InnerOrderHeader.Comp_Id
           AND s.Id = D_InnerOrderHeader.SrvItem_Id) AS MakeDescr,
       (SELECT md.ModelDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Model md WITH(NOLOCK) ON md.Comp_Id = s.Comp_Id
           AND md.Id = s.Model_Id WHERE s.Comp_Id = D_InnerOrderHeader.Comp_Id
           AND s.Id = D_InnerOrderHeader.SrvItem_Id) AS ModelDescr
FROM D_InnerOrderHeader WITH(NOLOCK)
WHERE D_InnerOrderHeader.Comp_Id = @Comp_Id', 'Id'),
    (11472, 11471, 1, 'Редове на вътрешна поръчка', 'D_InnerOrderLine', 'Id',
'SELECT D_InnerOrderLine.*
FROM D_InnerOrderLine WITH(NOLOCK)
WHERE D_InnerOrderLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (365, 360, 5, 11470, 'Вътрешни поръчки', 'Inner orders', 4);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, 1, 0, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT 11470 AS Id UNION ALL SELECT 11471) f;

INSERT INTO D_InnerOrderHeader (Id, Comp_Id, DocumentNo, DocumentDate, AppliesToDoc_Id, AppliesToDocNo, OrderDate,
                                Contragent_Id, SrvItem_Id, ServiceOrderType_Id, DocStatus, Priority, User_Id, C_User_Id,
                                C_Datetime, C_Businessgroup_Id) VALUES
    ('IO-1-1', '1', 'ВП00000001', '20240320', 'SO-1-1', 'СП00000001', '20240320', '3', 'СИ000002', 'РЕМ', 0, 0,
     'DEMO', 'SYSADMIN', '20240320', '1');

INSERT INTO D_InnerOrderLine (Id, Comp_Id, Master_Id, Line_No, Code, Description, Quantity, Marked, AddToSrvOrder)
VALUES
    ('IOL-1-1-1', '1', 'IO-1-1', 1, 'A-3001', 'Винт за дърво 4x40, кутия 200 бр.', 1, 1, 0),
    ('IOL-1-1-2', '1', 'IO-1-1', 2, 'A-1001', NULL, 2, 0, 0);

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (11480, 'Вътрешни поръчки на приключени поръчки', 'Inner orders of posted orders', NULL, 'TfBrPostInnerOrder',
     NULL, 0),
    (11481, 'Вътрешна поръчка на приключена поръчка', 'Inner order of a posted order', NULL, 'TfEdPostInnerOrder',
     'DocumentNo;AppliesToDocNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11480, 11480, 0, 'Вътрешни поръчки на приключени поръчки', 'D_InnerOrderHeader', 'Id',
'SELECT D_InnerOrderHeader.Id, D_InnerOrderHeader.Comp_Id, D_InnerOrderHeader.DocumentNo,
       D_InnerOrderHeader.DocumentDate, D_InnerOrderHeader.AppliesToDoc_Id, D_InnerOrderHeader.AppliesToDocNo,
       (SELECT p.PostingDate FROM D_PostServiceOrderHeader p WITH(NOLOCK) WHERE p.Comp_Id = D_InnerOrderHeader.Comp_Id
           AND p.Id = D_InnerOrderHeader.AppliesToDoc_Id) AS PostingDate,
       D_InnerOrderHeader.SrvItem_Id, D_InnerOrderHeader.DocStatus, D_InnerOrderHeader.Priority,
       D_InnerOrderHeader.Comment
FROM D_InnerOrderHeader WITH(NOLOCK)
WHERE D_InnerOrderHeader.Comp_Id = @Comp_Id
  AND EXISTS (SELECT 1 FROM D_PostServiceOrderHeader p WITH(NOLOCK) WHERE p.Comp_Id = D_InnerOrderHeader.Comp_Id
              AND p.Id = D_InnerOrderHeader.AppliesToDoc_Id)', 'DocumentDate, DocumentNo'),
    (11481, 11481, 0, 'Вътрешна поръчка на приключена поръчка', 'D_InnerOrderHeader', 'Id',
'SELECT D_InnerOrderHeader.*, sd.Code AS DocSubType_Code, sd.Name AS DocSubType_Name, c.Name AS Contragent_Name,
       s.Description AS SrvItem_Description, s.SerialNo AS SrvItem_SerialNo,
       s.RegistrationNo AS SrvItem_RegistrationNo, mk.MakeDescr, md.ModelDescr
FROM D_InnerOrderHeader WITH(NOLOCK)
LEFT JOIN N_SubDocument sd WITH(NOLOCK) ON sd.Comp_Id = D_InnerOrderHeader.Comp_Id
                                       AND sd.Id = D_InnerOrderHeader.DocSubType_Id
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Comp_Id = D_InnerOrderHeader.Comp_Id
                                     AND c.Id = D_InnerOrderHeader.Contragent_Id
LEFT JOIN N_SrvItem s WITH(NOLOCK) ON s.Comp_Id = D_InnerOrderHeader.Comp_Id AND s.Id = D_InnerOrderHeader.SrvItem_Id
LEFT JOIN N_Make mk WITH(NOLOCK) ON mk.Comp_Id = s.Comp_Id AND mk.Id = s.Make_Id
LEFT JOIN N_Model md WITH(NOLOCK) ON md.Comp_Id = s.Comp_Id AND md.Id = s.Model_Id
WHERE D_InnerOrderHeader.Comp_Id = @Comp_Id
  AND EXISTS (SELECT 1 FROM D_PostServiceOrderHeader p WITH(NOLOCK) WHERE p.Comp_Id = D_InnerOrderHeader.Comp_Id
              AND p.Id = D_InnerOrderHeader.AppliesToDoc_Id)', 'D_InnerOrderHeader.Id'),
    (11473, 11481, 1, 'Редове на вътрешна поръчка на приключена поръчка', 'D_InnerOrderLine', 'Id',
'SELECT D_InnerOrderLine.*
FROM D_InnerOrderLine WITH(NOLOCK)
WHERE D_InnerOrderLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (367, 360, 5, 11480, 'Вътрешни поръчки на приключени поръчки', 'Inner orders of posted orders', 6);

-- The posted inner orders only read: no edit, insert or delete; the annulment right with the administrators.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 0, 0, 0, 0, 1, 1, 0, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT 11480 AS Id UNION ALL SELECT 11481) f;
