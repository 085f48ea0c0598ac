-- The rights screens: the rights groups (420), the rights of one group (421 = 420 + 1, opened by "Права" of the
-- list) and the sub-detail rights of one rights row (11370, opened from 421's functions). Their catalogue rows,
-- queries, the menu node of the list and the rights of the administrators' groups.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (420, 'Групи права', 'Rights groups', NULL, 'TfBrUserRights', 'NAME', 0),
    (421, 'Права на група', 'Rights of a group', NULL, 'TfBrUserRightsDetail', 'Master_Id', 0),
    (11370, 'Права - поддетайли', 'Sub-detail rights', NULL, 'TfEdUserRightsSubDetails', 'ObjectDescription', 0);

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
WHERE N_UserRightsDetail.Comp_Id = @Comp_Id', NULL);

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (48, 0, 4, 0, 'Права на потребители', 'User rights', 8),
    (4480, 48, 4, 420, 'Групи права', 'Rights groups', 0);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                                PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 420, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 421, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 11370, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 420, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 421, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 11370, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL);

-- The sales group of company 1 adds substitute items on the item card but does not remove them, and keeps the
-- pictures as they are (sub-detail rights of the card's two detail datasets).
UPDATE N_UserRightsDetail
SET DataSubDetails = '<Root><dsIndex><Insert>1</Insert><Update>1</Update><Delete>0</Delete></dsIndex><dsIndex><Insert>0</Insert><Update>0</Update><Delete>0</Delete></dsIndex></Root>'
WHERE Comp_Id = '1' AND Master_Id = 'SALES' AND ObjectType = 0 AND Object_Id = 401;
