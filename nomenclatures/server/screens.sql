-- The package's screens of the company's frame: the web browser (99), the business groups (110) and the copying of
-- tables (124). Their catalogue rows, the business groups' query and field descriptions, and the rights of the demo
-- roles; no menu node (the self-test opens every menu screen, so a node only for a screen whose class exists).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (99, 'Уеб браузър', 'Web browser', NULL, 'TfWebBrowser', NULL, 0),
    (110, 'Обекти', 'Business groups', NULL, 'TfEdBGroups', 'Name', 0),
    (124, 'Копиране на таблици', 'Copy tables', NULL, 'TfCopyTables', NULL, 0);

-- Query of form 110 (business groups of the session's company): an editable list.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (110, 110, 0, 'Обекти', 'N_BusinessGroup', 'Comp_Id;Id',
'SELECT b.Id, b.Comp_Id, b.Name, b.City, b.Address, b.IsStore, b.Active
FROM N_BusinessGroup b WITH(NOLOCK)
WHERE b.Comp_Id = @Comp_Id
ORDER BY b.Id', 'Id');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, DefaultColumn) VALUES
    (110, 'Id', 'Код', '0', '1', '1', '1', '1', '0', '0', 'N_BusinessGroup.Id', 0, '1'),
    (110, 'Comp_Id', 'Фирма', '0', '1', '1', '0', '0', '1', '0', 'N_BusinessGroup.Comp_Id', 1, '0'),
    (110, 'Name', 'Наименование', '0', '1', '1', '1', '1', '0', '1', 'N_BusinessGroup.Name', 2, '1'),
    (110, 'City', 'Град', '0', '0', '1', '1', '1', '0', '1', 'N_BusinessGroup.City', 3, '1'),
    (110, 'Address', 'Адрес', '0', '0', '1', '1', '1', '0', '1', 'N_BusinessGroup.Address', 4, '1'),
    (110, 'IsStore', 'Склад', '4', '0', '1', '1', '1', '0', '1', 'N_BusinessGroup.IsStore', 5, '1'),
    (110, 'Active', 'Активен', '4', '0', '1', '1', '1', '0', '1', 'N_BusinessGroup.Active', 6, '1');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 99, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 110, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 124, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 99, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 110, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 110, 1, 0, 0, 0, 0, 1, 0, 0, 0, 'Id,=,<#Param(BUSINESSGROUP_ID)#>,'),
    ('2', 'SALES', 110, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);
