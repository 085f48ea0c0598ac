-- The screens of the base package's framework and the program's own: the menu tree (103, the query every login
-- reads), the user's settings (487, the settings row the login reads) and the about box (11990, opened from the Help
-- menu; its class is the shell's). The web browser (99), the business groups (110) and the copying of tables (124)
-- are the nomenclatures package's (nomenclatures/server/screens.sql).
-- Their catalogue rows, queries, field descriptions and the rights of the demo roles; no menu node (the self-test
-- opens every menu screen, so a node only for a screen whose class exists).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (103, 'Навигационно дърво', 'Navigation tree', NULL, NULL, NULL, 0),
    (487, 'Потребителски настройки', 'User settings', NULL, NULL, NULL, 0),
    (11990, 'За програмата', 'About', NULL, 'TfAbout', NULL, 0);

-- Query of form 103: the menu tree of a user in a company, business group and language, one row per node and
-- per dataset index of its screen, with the user's rights (of all the user's rights groups, v_UserFormRights) and the
-- owner key of the combination; the user's favourites (TreeId 0) follow. A screen the user may read that has no
-- node (a chooser's list only a card opens, a card only its list opens) comes as a row of no tree (TreeId -1, Id the
-- negative FormID): the client takes every screen's rights from these rows, and no menu shows it; the
-- administrator's client needs none. A folder shows when a screen below it is
-- read, as v_UserFormRights reads it (a group of the user grants read): the folders with one are found once, from the
-- user's own rights rows (the view would group the rights of every user again).
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (103, 103, 0, 'Навигационно дърво на потребителя', 'S_TreeView', 'Id',
'SELECT t.Id, t.Parent_Id, t.TreeId, ISNULL(q.Ds_Index, 0) AS Ds_Index, t.FormID,
       CASE WHEN @Language_Id = ''ENG'' AND t.Caption_ENG IS NOT NULL THEN t.Caption_ENG ELSE t.Caption END AS Caption,
       ISNULL(f.isReport, 0) AS isReport, f.FormClass, f.CaptionFields, ISNULL(q.Id, 0) AS SQL_ID, f.CaptionMl,
       q.BaseTable, q.FormFilter, q.OrderBy, q.LineColors, ISNULL(q.SingleColorApply, ''0'') AS SingleColorApply,
       CAST(NULL AS nvarchar(20)) AS UserID, t.SubIndex,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.ReadRight, 0) END AS ReadRight,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.EditRight, 0) END AS EditRight,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.InsertRight, 0) END AS InsertRight,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.DeleteRight, 0) END AS DeleteRight,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.FinishRight, 0) END AS FinishRight,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.PrintRight, 0) END AS PrintRight,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.ExportRight, 0) END AS ExportRight,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.EditPropsRight, 0) END AS EditPropsRight,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.AnnulRight, 0) END AS AnnulRight,
       r.SecurityFilter, r.DataSubDetails,
       dbo.fn_TreeOwnerKey(@User_id, @Comp_Id, @Bg_Id) AS Owner
FROM (SELECT Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex FROM S_TreeView WITH(NOLOCK)
      UNION ALL
      SELECT -s.Id, 0, -1, s.Id, s.Caption, s.Caption_ENG, 0 FROM S_FormList s WITH(NOLOCK)
      WHERE s.Id NOT IN (SELECT n.FormID FROM S_TreeView n WITH(NOLOCK))
        AND s.Id IN (SELECT d.Object_Id FROM N_UserRightsUser g WITH(NOLOCK) CROSS JOIN N_UserRightsDetail d WITH(NOLOCK)
        WHERE g.Comp_Id = @Comp_Id AND g.User_Id = @User_id AND d.Comp_Id = g.Comp_Id AND d.Master_Id = g.UserRights_Id
        AND d.ObjectType = 0 AND d.ReadRight = 1)) t
LEFT JOIN S_FormList f WITH(NOLOCK) ON f.Id = t.FormID
LEFT JOIN S_QueryList q WITH(NOLOCK) ON q.Form_Id = t.FormID
LEFT JOIN v_UserFormRights r WITH(NOLOCK) ON r.Comp_Id = @Comp_Id AND r.User_Id = @User_id AND r.Form_Id = t.FormID
WHERE (t.FormID <> 0 AND t.TreeId >= 0 AND (@isAdmin = 1 OR r.ReadRight = 1))
   OR (t.TreeId = -1 AND @isAdmin = 0 AND r.ReadRight = 1)
   OR (t.FormID = 0 AND (@isAdmin = 1 OR t.Id IN (SELECT c.Parent_Id FROM N_UserRightsUser g WITH(NOLOCK)
        CROSS JOIN N_UserRightsDetail d WITH(NOLOCK) INNER JOIN S_TreeView c WITH(NOLOCK) ON c.FormID = d.Object_Id
        WHERE g.Comp_Id = @Comp_Id AND g.User_Id = @User_id AND d.Comp_Id = g.Comp_Id AND d.Master_Id = g.UserRights_Id
        AND d.ObjectType = 0 AND d.ReadRight = 1)))
UNION ALL
SELECT 1000000 + v.Id, v.Parent_Id, 0, ISNULL(q.Ds_Index, 0), v.FormID, v.Caption,
       ISNULL(f.isReport, 0), f.FormClass, f.CaptionFields, ISNULL(q.Id, 0), f.CaptionMl,
       q.BaseTable, q.FormFilter, q.OrderBy, q.LineColors, ISNULL(q.SingleColorApply, ''0''),
       v.User_Id, v.SubIndex,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.ReadRight, 0) END,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.EditRight, 0) END,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.InsertRight, 0) END,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.DeleteRight, 0) END,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.FinishRight, 0) END,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.PrintRight, 0) END,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.ExportRight, 0) END,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.EditPropsRight, 0) END,
       CASE WHEN @isAdmin = 1 THEN 1 ELSE ISNULL(r.AnnulRight, 0) END,
       r.SecurityFilter, r.DataSubDetails,
       dbo.fn_TreeOwnerKey(@User_id, @Comp_Id, @Bg_Id)
FROM S_FavoritesTree v WITH(NOLOCK)
LEFT JOIN S_FormList f WITH(NOLOCK) ON f.Id = v.FormID
LEFT JOIN S_QueryList q WITH(NOLOCK) ON q.Form_Id = v.FormID
LEFT JOIN v_UserFormRights r WITH(NOLOCK) ON r.Comp_Id = @Comp_Id AND r.User_Id = @User_id AND r.Form_Id = v.FormID
WHERE v.User_Id = @User_id AND v.Comp_Id = @Comp_Id AND (@isAdmin = 1 OR r.ReadRight = 1)
ORDER BY TreeId, Parent_Id, SubIndex, Ds_Index', 'TreeId, Parent_Id, SubIndex, Ds_Index');

-- Query of form 487 (dataset index -1): the settings row of the session's user (the client's ID and Comp_ID
-- parameters name the same row; the server binds the session's own values).
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText) VALUES
    (487, 487, -1, 'Потребителски настройки', 's_UserSettings', 'ID;Comp_ID',
'SELECT s.Id AS ID, s.Comp_Id AS Comp_ID, s.Settings, a.UserActions
FROM s_UserSettings s WITH(NOLOCK)
LEFT JOIN s_UserActions a WITH(NOLOCK) ON a.Id = s.Id AND a.Comp_Id = s.Comp_Id
WHERE s.Id = @User_Id AND s.Comp_Id = @Comp_Id');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, DefaultColumn) VALUES
    (103, 'Id', 'Номер', '0', '1', '0', '0', '0', '1', '0', 'S_TreeView.Id', 0, '0'),
    (103, 'Parent_Id', 'Родител', '0', '0', '0', '0', '0', '1', '0', 'S_TreeView.Parent_Id', 1, '0'),
    (103, 'TreeId', 'Дърво', '0', '0', '0', '0', '1', '1', '0', 'S_TreeView.TreeId', 2, '0'),
    (103, 'Ds_Index', 'Набор данни', '0', '0', '0', '0', '0', '1', '0', 'S_QueryList.Ds_Index', 3, '0'),
    (103, 'FormID', 'Екран', '0', '0', '0', '1', '1', '1', '0', 'S_TreeView.FormID', 4, '1'),
    (103, 'Caption', 'Наименование', '0', '0', '0', '1', '1', '1', '0', 'S_TreeView.Caption', 5, '1'),
    (103, 'isReport', 'Справка', '4', '0', '0', '0', '0', '1', '0', 'S_FormList.isReport', 6, '0'),
    (103, 'FormClass', 'Клас', '0', '0', '0', '0', '0', '1', '0', 'S_FormList.FormClass', 7, '0'),
    (103, 'SQL_ID', 'Заявка', '0', '0', '0', '0', '0', '1', '0', 'S_QueryList.Id', 8, '0'),
    (103, 'ReadRight', 'Преглед', '4', '0', '0', '0', '0', '1', '0', 'N_UserRightsDetail.ReadRight', 9, '0'),
    (103, 'EditRight', 'Редакция', '4', '0', '0', '0', '0', '1', '0', 'N_UserRightsDetail.EditRight', 10, '0'),
    (103, 'Owner', 'Собственик', '0', '0', '0', '0', '0', '1', '0', NULL, 11, '0'),
    (487, 'ID', 'Потребител', '0', '1', '1', '1', '0', '1', '0', 's_UserSettings.Id', 0, '1'),
    (487, 'Comp_ID', 'Фирма', '0', '1', '1', '1', '0', '1', '0', 's_UserSettings.Comp_Id', 1, '1'),
    (487, 'Settings', 'Настройки', '0', '0', '1', '0', '0', '0', '0', 's_UserSettings.Settings', 2, '0'),
    (487, 'UserActions', 'Действия', '0', '0', '0', '0', '0', '1', '0', 's_UserActions.UserActions', 3, '0');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 103, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 487, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 103, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 487, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 103, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 487, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 103, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 487, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 103, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 487, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL);
