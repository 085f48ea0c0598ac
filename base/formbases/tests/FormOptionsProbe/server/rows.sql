INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (49985, 'Проба на настройки на екран', 'Screen options probe', NULL, 'TfFormOptionsProbe', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (49985, 49985, 0, 'Проба на настройки на екран', 'T_FormOptProbe', 'Id',
'SELECT N.Id, N.Comp_Id, N.Name, N.DocDate, N.Created, N.Active, N.Kind, N.Group_Id
FROM T_FormOptProbe N WITH(NOLOCK)
WHERE N.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, FieldFilter, OptionCaption, SelectorDesc, DefaultColumn) VALUES
    (49985, 'Id', 'Код', '0', '1', '1', '0', '0', '0', '0', 'T_FormOptProbe.Id', 0, 'N.Id', NULL, NULL, '0'),
    (49985, 'Comp_Id', 'Фирма', '0', '1', '1', '0', '0', '1', '0', 'T_FormOptProbe.Comp_Id', 1, 'N.Comp_Id', NULL, NULL, '0'),
    (49985, 'Name', 'Име', '0', '1', '1', '1', '1', '0', '1', 'T_FormOptProbe.Name', 2, 'N.Name', NULL, NULL, '1'),
    (49985, 'DocDate', 'Дата', '7', '0', '1', '1', '1', '0', '1', 'T_FormOptProbe.DocDate', 3, 'N.DocDate', NULL, NULL, '1'),
    (49985, 'Created', 'Създаден', '9', '0', '1', '1', '1', '0', '1', 'T_FormOptProbe.Created', 4, 'N.Created', NULL, NULL, '1'),
    (49985, 'Active', 'Активен', '4', '0', '1', '1', '1', '0', '1', 'T_FormOptProbe.Active', 5, 'N.Active', NULL, NULL, '1'),
    (49985, 'Kind', 'Вид', '1', '0', '1', '1', '1', '0', '1', 'T_FormOptProbe.Kind', 6, 'N.Kind', 'Стока,Услуга,Комплект', NULL, '1'),
    (49985, 'Group_Id', 'Група', '2', '0', '1', '1', '1', '0', '1', 'T_FormOptProbe.Group_Id', 7, 'N.Group_Id', NULL,
     ';49986;Id;Group_Id;;', '1');

INSERT INTO T_FormOptProbe (Id, Comp_Id, Name, DocDate, Created, Active, Kind, Group_Id) VALUES
    ('1', '1', 'Алфа', '20240110', '20240110 09:00:00', 1, 0, 'G1'),
    ('2', '1', 'Бета', '20240215', '20240215 09:00:00', 0, 1, 'G2'),
    ('3', '1', 'Гама', '20240320', '20240320 09:00:00', 1, 2, 'G1'),
    ('4', '1', 'Делта', '20240425', '20240425 09:00:00', 1, 1, 'G2'),
    ('5', '1', 'Епсилон', '20240530', '20240530 09:00:00', 1, 0, 'G3');
