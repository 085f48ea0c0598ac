-- The trees of product groups (610) and product classes (2180): their catalogue rows, queries, menu nodes under the
-- items' folder and the rights of the demo roles (the store edits them, sales only read them). The groups and
-- classes themselves are the items' rows.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (610, 'Прдуктови групи', 'Product groups', NULL, 'TfEdItemProductGroup', NULL, 0),
    (2180, 'Продуктови класове', 'Product classes', NULL, 'TfEdItemProductClass', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (610, 610, 0, 'Продуктови групи', 'N_ProductGroup', 'Comp_Id;Id',
'SELECT N_ProductGroup.Id, N_ProductGroup.Comp_Id, N_ProductGroup.Description, N_ProductGroup.Parent_Id
FROM N_ProductGroup WITH(NOLOCK)
WHERE N_ProductGroup.Comp_Id = @Comp_Id', 'Description'),
    (2180, 2180, 0, 'Продуктови класове', 'N_ProductClass', 'Comp_Id;Id',
'SELECT N_ProductClass.Id, N_ProductClass.Comp_Id, N_ProductClass.Description, N_ProductClass.Parent_Id
FROM N_ProductClass WITH(NOLOCK)
WHERE N_ProductClass.Comp_Id = @Comp_Id', 'Description');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4110, 40, 4, 610, 'Продуктови групи', 'Product groups', 1),
    (4111, 40, 4, 2180, 'Продуктови класове', 'Product classes', 2);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 610, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 610, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 610, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 610, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 610, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 2180, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 2180, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 2180, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 2180, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 2180, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

-- The field descriptions of the queries, written out here: the table comes with the items' part, whose folder loads
-- after this one, so they cannot be expanded from its columns.
INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly,
                         CopyField, Origin, FieldIndex, DefaultValue, DefaultColumn) VALUES
    (610, 'Id', 'Код', '0', '1', '1', '1', '1', '0', '0', 'N_ProductGroup.Id', 0, NULL, '1'),
    (610, 'Comp_Id', 'Фирма', '0', '1', '1', '0', '0', '0', '0', 'N_ProductGroup.Comp_Id', 1, '<#CURRENTCOMPANY#>',
     '0'),
    (610, 'Description', 'Описание', '0', '1', '1', '1', '1', '0', '1', 'N_ProductGroup.Description', 2, NULL, '1'),
    (610, 'Parent_Id', 'Родител', '0', '0', '1', '1', '1', '0', '1', 'N_ProductGroup.Parent_Id', 3, NULL, '1'),
    (2180, 'Id', 'Код', '0', '1', '1', '1', '1', '0', '0', 'N_ProductClass.Id', 0, NULL, '1'),
    (2180, 'Comp_Id', 'Фирма', '0', '1', '1', '0', '0', '0', '0', 'N_ProductClass.Comp_Id', 1, '<#CURRENTCOMPANY#>',
     '0'),
    (2180, 'Description', 'Описание', '0', '1', '1', '1', '1', '0', '1', 'N_ProductClass.Description', 2, NULL, '1'),
    (2180, 'Parent_Id', 'Родител', '0', '0', '1', '1', '1', '0', '1', 'N_ProductClass.Parent_Id', 3, NULL, '1');
