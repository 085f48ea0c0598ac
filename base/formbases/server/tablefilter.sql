-- A list that asks for its run-time values first (2205): its catalogue filter holds "<#Param(USER_FILTER)#>", so
-- the table filter window opens with a row for the city, and the list loads the contragents of the city the user
-- gives there. The field descriptions are written here (the table filter reads their captions, kinds and filter
-- names): a yes/no field, a date field and an option list show the window's value editors.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2205, 'Контрагенти по град', 'Contragents by city', NULL, 'TfBrContragentList', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, FormFilter, OrderBy) VALUES
    (2205, 2205, 0, 'Контрагенти по град', 'N_Contragent', 'Id',
'SELECT c.Id, c.Code, c.Name, c.City_Name, c.CustomerType, c.CreditLimit_LCY, c.Blocked, c.DateOfPublish, c.C_datetime
FROM N_Contragent c WITH(NOLOCK)
WHERE c.Comp_Id = @Comp_Id', 'c.City_Name,=,<#Param(USER_FILTER)#>,', 'Name');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly,
                         CopyField, DisplayFormat, Origin, FieldIndex, FieldFilter, OptionCaption, DefaultColumn) VALUES
    (2205, 'Id', 'Номер', '0', '0', '0', '0', '0', '1', '0', NULL, 'c.Id', 0, 'c.Id', NULL, '1'),
    (2205, 'Code', 'Код', '0', '0', '1', '1', '1', '0', '1', NULL, 'c.Code', 1, 'c.Code', NULL, '1'),
    (2205, 'Name', 'Име', '0', '0', '1', '1', '1', '0', '1', NULL, 'c.Name', 2, 'c.Name', NULL, '1'),
    (2205, 'City_Name', 'Град', '0', '0', '1', '1', '1', '0', '1', NULL, 'c.City_Name', 3, 'c.City_Name', NULL, '1'),
    (2205, 'CustomerType', 'Вид', '1', '0', '1', '1', '1', '0', '1', NULL, 'c.CustomerType', 4, 'c.CustomerType',
     'Юридическо лице,Физическо лице', '1'),
    (2205, 'CreditLimit_LCY', 'Кредитен лимит', '0', '0', '1', '1', '1', '0', '1', '#,##0.00', 'c.CreditLimit_LCY', 5,
     'c.CreditLimit_LCY', NULL, '1'),
    (2205, 'Blocked', 'Блокиран', '4', '0', '1', '1', '1', '0', '1', NULL, 'c.Blocked', 6, 'c.Blocked', NULL, '1'),
    (2205, 'DateOfPublish', 'Дата на публикуване', '7', '0', '1', '1', '1', '0', '1', 'dd.mm.yyyy', 'c.DateOfPublish',
     7, 'c.DateOfPublish', NULL, '1'),
    (2205, 'C_datetime', 'Последна промяна', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'c.C_datetime', 8,
     'c.C_datetime', NULL, '1');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (28, 45, 4, 2205, 'Контрагенти по град', 'Contragents by city', 5);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2205, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'SALES', 2205, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 2205, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);
