-- The row colour options editor (2255): one row per screen of the catalogue, its first dataset's query row with
-- the screen's caption. The editor writes LineColors and SingleColorApply of that row only; the screen's FormID
-- and caption are shown, never written. Administrators keep the rules (the catalogue tables take writes only
-- through a screen whose dataset saves them).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2255, 'Цветове на редовете', 'Row colours', NULL, 'TfEdColorOptions', 'ID;Caption', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2255, 2255, 0, 'Цветове на редовете на екран', 'S_QueryList', NULL,
'SELECT q.Form_Id AS ID, f.Caption, q.LineColors, q.SingleColorApply, q.Id AS QueryList_Id
FROM S_QueryList q WITH(NOLOCK)
INNER JOIN S_FormList f WITH(NOLOCK) ON f.Id = q.Form_Id
WHERE q.Ds_Index = 0', 'ID');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, FieldFilter, DefaultColumn) VALUES
    (2255, 'ID', 'Екран', '0', '0', '0', '1', '1', '1', '0', 'S_QueryList.Form_Id', 0, 'q.Form_Id', '1'),
    (2255, 'Caption', 'Наименование', '0', '0', '0', '1', '1', '1', '0', 'S_FormList.Caption', 1, 'f.Caption', '1'),
    (2255, 'LineColors', 'Цветове', '0', '0', '1', '0', '0', '0', '0', 'S_QueryList.LineColors', 2, 'q.LineColors', '0'),
    (2255, 'SingleColorApply', 'Първо съвпадение', '4', '0', '1', '1', '1', '0', '0', 'S_QueryList.SingleColorApply', 3,
     'q.SingleColorApply', '1'),
    (2255, 'QueryList_Id', 'Заявка', '0', '1', '0', '0', '0', '1', '0', 'S_QueryList.Id', 4, 'q.Id', '0');

-- The screen settings' folder of the administration area.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (32, 0, 6, 0, 'Настройки на екраните', 'Screen settings', 32),
    (33, 32, 6, 2255, 'Цветове на редовете', 'Row colours', 0);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2255, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2255, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL);
