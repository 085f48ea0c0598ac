-- The CRM target lists: their list (2930, also the mail composer's chooser) and card with the members (2931), the
-- menu nodes, the rights of the demo roles and a target list in each company.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2930, 'Целеви списъци', 'Target lists', NULL, 'TfBrTargetList', NULL, 0),
    (2931, 'Целеви списък', 'Target list', NULL, 'TfEdTargetList', 'Caption', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2930, 2930, 0, 'Целеви списъци', 'N_CRMTargetList', 'Id',
'SELECT N_CRMTargetList.Id, N_CRMTargetList.Comp_Id, N_CRMTargetList.Caption, N_CRMTargetList.Description
FROM N_CRMTargetList WITH(NOLOCK)
WHERE N_CRMTargetList.Comp_Id = @Comp_Id', 'Caption'),
    (2931, 2931, 0, 'Целеви списък', 'N_CRMTargetList', 'Id',
'SELECT N_CRMTargetList.*
FROM N_CRMTargetList WITH(NOLOCK)
WHERE N_CRMTargetList.Comp_Id = @Comp_Id', 'Id'),
    (2932, 2931, 1, 'Членове на целеви списък', 'R_CRMTargetListDetail', 'Id',
'SELECT R_CRMTargetListDetail.*
FROM R_CRMTargetListDetail WITH(NOLOCK)
WHERE R_CRMTargetListDetail.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (327, 320, 11, 2930, 'Целеви списъци', 'Target lists', 6),
    (328, 320, 11, 2931, 'Целеви списък', 'Target list', 7);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 1, 1,
       CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT Id FROM S_FormList WHERE Id IN (2930, 2931)) f;

INSERT INTO N_CRMTargetList (Id, Comp_Id, Caption, Description, C_User_Id, C_datetime) VALUES
    ('TL-1-0001', '1', 'Пролетна промоция', 'Клиенти за пролетната промоция на стелажи', 'DEMO', '20240301'),
    ('TL-2-0001', '2', 'Фирмени автопаркове', 'Фирми с интерес към автопарк', 'SYSADMIN', '20240301');
-- Two contacts and a contragent of company 1; a contact and the contragent of company 2.
INSERT INTO R_CRMTargetListDetail (Id, Comp_Id, Master_Id, TargetType, Target_Id, C_User_Id, C_datetime) VALUES
    ('TL-1-0001-1', '1', 'TL-1-0001', 0, 'КТ000001', 'DEMO', '20240301'),
    ('TL-1-0001-2', '1', 'TL-1-0001', 0, 'КТ000004', 'DEMO', '20240301'),
    ('TL-1-0001-3', '1', 'TL-1-0001', 1, 'K-0003', 'DEMO', '20240301'),
    ('TL-2-0001-1', '2', 'TL-2-0001', 0, 'КТ000001', 'SYSADMIN', '20240301'),
    ('TL-2-0001-2', '2', 'TL-2-0001', 1, 'K-0001', 'SYSADMIN', '20240301');

-- The target list's print form: the list's caption and description and its members, read by the form's own queries
-- (2933, 2934), which the screens filter to the printed list.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2933, 2933, -1, 'Печат: целеви списък', 'N_CRMTargetList', 'Id',
'SELECT N_CRMTargetList.Id, N_CRMTargetList.Caption, N_CRMTargetList.Description
FROM N_CRMTargetList WITH(NOLOCK)
WHERE N_CRMTargetList.Comp_Id = @Comp_Id', 'N_CRMTargetList.Id'),
    (2934, 2934, -1, 'Печат: членове на целеви списък', 'R_CRMTargetListDetail', 'Id',
'SELECT R_CRMTargetListDetail.Id, R_CRMTargetListDetail.Master_Id, R_CRMTargetListDetail.TargetType,
       R_CRMTargetListDetail.Target_Id
FROM R_CRMTargetListDetail WITH(NOLOCK)
WHERE R_CRMTargetListDetail.Comp_Id = @Comp_Id', 'R_CRMTargetListDetail.TargetType, R_CRMTargetListDetail.Target_Id');

INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (2930, 2930, 'Целеви списък', 2930, '1', NULL, 0, 0, 1, print_form_file('target-list.json')),
    (2931, 2931, 'Целеви списък', 2930, '2', NULL, 0, 0, 1, print_form_file('target-list.json'));
