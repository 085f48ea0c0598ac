-- The screen of the package: catalogue row, query, menu node, rights of the demo roles, demo rows.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, FormClass, CaptionFields) VALUES
    (9101, 'Джаджи', 'Widgets', 'TfTestWidgets', 'Code;Name');

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (9101, 9101, 0, 'Джаджи', 'T_Widget', 'Id',
     'SELECT w.*, k.Name AS Kind_Name FROM T_Widget w WITH(NOLOCK) LEFT JOIN T_WidgetKind k ON k.Id = w.Kind_Id WHERE w.Comp_Id = @Comp_Id',
     'Code');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (9100, 0, 91, 0, 'Тестов пакет', 'Test package', 0),
    (9101, 9100, 91, 9101, 'Джаджи', 'Widgets', 0);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight) VALUES
    ('1', 'ADMIN', 9101, 1, 1, 1, 1),
    ('1', 'SALES', 9101, 1, 0, 0, 0);

INSERT INTO T_WidgetKind (Id, Name) VALUES (1, 'Малки'), (2, 'Големи');
INSERT INTO T_Widget (Comp_Id, Code, Name, Kind_Id, Price, Made) VALUES
    ('1', 'W-001', 'Джаджа синя', 1, 12.5, '20240312'),
    ('1', 'W-002', 'Джаджа голяма', 2, 40, '20240405');
