-- The print-form lists: the graphic forms (2300, S_AppPrintForms) and the text forms (2302, S_TextPrintForms), each
-- with its catalogue row, query, menu node in a folder of the administration tree and the rights of the demo roles
-- (the administrators change the forms, the others read them).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2300, 'Графични печатни форми', 'Graphic print forms', NULL, 'TfBrSelectPrintForm', NULL, 0),
    (2302, 'Текстови печатни форми', 'Text print forms', NULL, 'TfBrSelectPrintForm', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2300, 2300, 0, 'Графични печатни форми', 'S_AppPrintForms', 'Id',
'SELECT S_AppPrintForms.Id, S_AppPrintForms.PrintForm_Id, S_AppPrintForms.PFDescr, S_AppPrintForms.Form_Id,
       S_AppPrintForms.Comp_Id, S_AppPrintForms.SubDoc_Id, S_AppPrintForms.PF_Type, S_AppPrintForms.isLabelForm,
       S_AppPrintForms.DefaultPF, S_AppPrintForms.PrintForm
FROM S_AppPrintForms WITH(NOLOCK)
WHERE S_AppPrintForms.Comp_Id = @Comp_Id', 'Form_Id, PrintForm_Id'),
    (2302, 2302, 0, 'Текстови печатни форми', 'S_TextPrintForms', 'Comp_Id;Id',
'SELECT S_TextPrintForms.Id, S_TextPrintForms.Comp_Id, S_TextPrintForms.Form_Id, S_TextPrintForms.Description,
       S_TextPrintForms.PFDescription
FROM S_TextPrintForms WITH(NOLOCK)
WHERE S_TextPrintForms.Comp_Id = @Comp_Id', 'Form_Id, Description');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (36, 0, 6, 0, 'Печатни форми', 'Print forms', 21),
    (37, 36, 6, 2300, 'Графични печатни форми', 'Graphic print forms', 0),
    (38, 36, 6, 2302, 'Текстови печатни форми', 'Text print forms', 1);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2300, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 2302, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 2300, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 2302, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 2300, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 2302, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL);

-- The field descriptions of both lists: the content itself is no column of the grid.
INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly,
                         CopyField, Origin, FieldFilter, FieldIndex, DefaultValue, DefaultColumn) VALUES
    (2300, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', 'S_AppPrintForms.Id', 'S_AppPrintForms.Id', 0, NULL, '0'),
    (2300, 'PrintForm_Id', 'Код', '0', '1', '1', '1', '1', '0', '0', 'S_AppPrintForms.PrintForm_Id', 'S_AppPrintForms.PrintForm_Id', 1, NULL, '1'),
    (2300, 'PFDescr', 'Описание', '0', '1', '1', '1', '1', '0', '1', 'S_AppPrintForms.PFDescr', 'S_AppPrintForms.PFDescr', 2, NULL, '1'),
    (2300, 'Form_Id', 'Екран', '0', '1', '1', '1', '1', '0', '1', 'S_AppPrintForms.Form_Id', 'S_AppPrintForms.Form_Id', 3, '0', '1'),
    (2300, 'Comp_Id', 'Фирма', '0', '1', '1', '0', '0', '0', '0', 'S_AppPrintForms.Comp_Id', 'S_AppPrintForms.Comp_Id', 4,
     '<#CURRENTCOMPANY#>', '0'),
    (2300, 'SubDoc_Id', 'Вид документ', '0', '0', '1', '1', '1', '0', '1', 'S_AppPrintForms.SubDoc_Id', 'S_AppPrintForms.SubDoc_Id', 5, NULL, '1'),
    (2300, 'PF_Type', 'Тип', '0', '0', '1', '0', '1', '0', '1', 'S_AppPrintForms.PF_Type', 'S_AppPrintForms.PF_Type', 6, '0', '0'),
    (2300, 'isLabelForm', 'Етикет', '4', '0', '1', '1', '1', '0', '1', 'S_AppPrintForms.isLabelForm', 'S_AppPrintForms.isLabelForm', 7, '0', '1'),
    (2300, 'DefaultPF', 'По подразбиране', '4', '0', '1', '1', '1', '0', '1', 'S_AppPrintForms.DefaultPF', 'S_AppPrintForms.DefaultPF', 8, '0',
     '1'),
    (2300, 'PrintForm', 'Съдържание', '0', '0', '1', '0', '0', '0', '1', 'S_AppPrintForms.PrintForm', 'S_AppPrintForms.PrintForm', 9, NULL, '0'),
    (2302, 'Id', 'Код', '0', '1', '1', '1', '1', '0', '0', 'S_TextPrintForms.Id', 'S_TextPrintForms.Id', 0, '<#AUTOGENERATE_ID#>', '1'),
    (2302, 'Comp_Id', 'Фирма', '0', '1', '1', '0', '0', '0', '0', 'S_TextPrintForms.Comp_Id', 'S_TextPrintForms.Comp_Id', 1,
     '<#CURRENTCOMPANY#>', '0'),
    (2302, 'Form_Id', 'Екран', '0', '1', '1', '1', '1', '0', '1', 'S_TextPrintForms.Form_Id', 'S_TextPrintForms.Form_Id', 2, '0', '1'),
    (2302, 'Description', 'Описание', '0', '1', '1', '1', '1', '0', '1', 'S_TextPrintForms.Description', 'S_TextPrintForms.Description', 3, NULL,
     '1'),
    (2302, 'PFDescription', 'Съдържание', '0', '0', '1', '0', '0', '0', '1', 'S_TextPrintForms.PFDescription', 'S_TextPrintForms.PFDescription', 4, NULL,
     '0');
