-- The rights screens: the rights groups (420), the rights of one group (421 = 420 + 1, opened by "Права" of the
-- list), the object chooser of its rows (422, opened by the selector of a row's object), and from 421's functions
-- the column rights (101), the sub-detail rights of one rights row (11370) and the copy of another group's rights
-- (197). Their catalogue rows, queries, the menu node of the list and the rights of the administrators' groups.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (420, 'Групи права', 'Rights groups', NULL, 'TfBrUserRights', 'NAME', 0),
    (421, 'Права на група', 'Rights of a group', NULL, 'TfBrUserRightsDetail', 'Master_Id', 0),
    (11370, 'Права - поддетайли', 'Sub-detail rights', NULL, 'TfEdUserRightsSubDetails', 'ObjectDescription', 0),
    (422, 'Избор на обекти', 'Choice of objects', NULL, 'TfEdSetUserRights', NULL, 0),
    (197, 'Копиране на права', 'Copy of rights', NULL, 'TfEdCopyUserRights', NULL, 0),
    (101, 'Права по колони', 'Column rights', NULL, 'TfEdColumnRights', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (420, 420, 0, 'Групи права', 'N_UserRights', 'Comp_Id;ID',
'SELECT r.ID, r.Comp_Id, r.NAME, r.N_COMMENT, r.C_BusinessGroup_Id, r.C_User_Id, r.C_DateTime
FROM N_UserRights r WITH(NOLOCK)
WHERE r.Comp_Id = @Comp_Id
ORDER BY r.ID', 'ID'),
    (421, 421, 0, 'Права на група', 'N_UserRightsDetail', 'Id',
'SELECT d.Id, d.Master_Id, d.Comp_Id, d.ObjectType, d.Object_Id, d.ObjectDescription, f.Caption AS FormCaption,
       d.ReadRight, d.EditRight, d.InsertRight, d.DeleteRight, d.FinishRight, d.PrintRight, d.ExportRight,
       d.EditPropsRight, d.AnnulRight, d.SecurityFilter, d.DataSubDetails, d.C_Businessgroup_Id, d.C_User_Id
FROM N_UserRightsDetail d WITH(NOLOCK)
LEFT JOIN S_FormList f WITH(NOLOCK) ON f.Id = d.Object_Id AND d.ObjectType = 0
WHERE d.Comp_Id = @Comp_Id
ORDER BY d.ObjectType, d.Object_Id', 'ObjectType, Object_Id'),
    (11370, 11370, 0, 'Права - поддетайли', 'N_UserRightsDetail', 'Id',
'SELECT N_UserRightsDetail.Id, N_UserRightsDetail.Comp_Id, N_UserRightsDetail.Master_Id,
       N_UserRightsDetail.ObjectType, N_UserRightsDetail.Object_Id, N_UserRightsDetail.ObjectDescription,
       N_UserRightsDetail.DataSubDetails, N_UserRightsDetail.C_Businessgroup_Id, N_UserRightsDetail.C_User_Id
FROM N_UserRightsDetail WITH(NOLOCK)
WHERE N_UserRightsDetail.Comp_Id = @Comp_Id', NULL),
    (422, 422, 0, 'Избор на обекти', 'S_FormList', NULL,
'SELECT 0 AS ObjectType, S_FormList.Id AS Object_Id, S_FormList.Caption AS ObjectDescription, S_FormList.FormClass,
       0 AS ReadRight, 0 AS EditRight, 0 AS InsertRight, 0 AS DeleteRight, 0 AS FinishRight, 0 AS PrintRight,
       0 AS ExportRight, 0 AS EditPropsRight, 0 AS AnnulRight
FROM S_FormList WITH(NOLOCK)
ORDER BY S_FormList.Id', 'Object_Id'),
    (197, 197, 0, 'Копиране на права', 'N_UserRightsDetail', 'Id',
'SELECT N_UserRightsDetail.Id, N_UserRightsDetail.Master_Id, N_UserRightsDetail.Comp_Id, N_UserRightsDetail.ObjectType,
       N_UserRightsDetail.Object_Id, N_UserRightsDetail.ObjectDescription, f.Caption AS FormCaption,
       N_UserRightsDetail.ReadRight, N_UserRightsDetail.EditRight, N_UserRightsDetail.InsertRight,
       N_UserRightsDetail.DeleteRight, N_UserRightsDetail.FinishRight, N_UserRightsDetail.PrintRight,
       N_UserRightsDetail.ExportRight, N_UserRightsDetail.EditPropsRight, N_UserRightsDetail.AnnulRight,
       N_UserRightsDetail.SecurityFilter, N_UserRightsDetail.DataSubDetails, N_UserRightsDetail.C_Businessgroup_Id,
       N_UserRightsDetail.C_User_Id
FROM N_UserRightsDetail WITH(NOLOCK)
LEFT JOIN S_FormList f WITH(NOLOCK) ON f.Id = N_UserRightsDetail.Object_Id AND N_UserRightsDetail.ObjectType = 0
WHERE N_UserRightsDetail.Comp_Id = @Comp_Id
ORDER BY N_UserRightsDetail.ObjectType, N_UserRightsDetail.Object_Id', NULL),
    (101, 101, 0, 'Права по колони', 'S_ColumnRights', 'ID',
'SELECT S_ColumnRights.ID, S_ColumnRights.Comp_Id, S_ColumnRights.Role_Id, S_ColumnRights.SQL_Id,
       S_ColumnRights.Form_Id, S_ColumnRights.DS_Index, S_ColumnRights.FieldName, S_ColumnRights.Caption,
       S_ColumnRights.ReadOnly, S_ColumnRights.NotVisible, S_ColumnRights.Required, S_ColumnRights.DisplayFormat,
       S_ColumnRights.C_Businessgroup_Id, S_ColumnRights.C_User_Id, S_ColumnRights.C_Datetime
FROM S_ColumnRights WITH(NOLOCK)
WHERE S_ColumnRights.Comp_Id = @Comp_Id
ORDER BY S_ColumnRights.FieldName', NULL);

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (48, 0, 4, 0, 'Права на потребители', 'User rights', 8),
    (4480, 48, 4, 420, 'Групи права', 'Rights groups', 0);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                                PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 420, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 421, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 11370, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 422, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 197, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 101, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 420, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 421, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 11370, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 422, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 197, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 101, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL);

-- The sales group of company 1 adds substitute items on the item card but does not remove them, and keeps the
-- pictures as they are (sub-detail rights of the card's two detail datasets).
UPDATE N_UserRightsDetail
SET DataSubDetails = '<Root><dsIndex><Insert>1</Insert><Update>1</Update><Delete>0</Delete></dsIndex><dsIndex><Insert>0</Insert><Update>0</Update><Delete>0</Delete></dsIndex></Root>'
WHERE Comp_Id = '1' AND Master_Id = 'SALES' AND ObjectType = 0 AND Object_Id = 401;

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_ChooseRightsDetail', 'Избор на набор от данни', 'Choice of a dataset'),
    ('c_UserRightsMasterOrDetail', 'Основен набор или детайл', 'Master or detail dataset');
