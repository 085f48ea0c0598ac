INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (49930, 'Проба на карта с редове', 'Master-detail probe', NULL, 'TfMasterDetailProbe', 'Code', 0),
    (49934, 'Проба на карта', 'Master probe', NULL, 'TfMasterProbe', 'Code', 0),
    (49936, 'Проба на карта с редове на страница', 'Master-detail pages probe', NULL, 'TfMasterDetPagesProbe', 'Code', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (49930, 49930, 0, 'Проба на карта с редове', 'T_EditProbe', 'Id',
'SELECT T_EditProbe.*
FROM T_EditProbe WITH(NOLOCK)
WHERE T_EditProbe.Comp_Id = @Comp_Id', 'Id'),
    (49932, 49930, 1, 'Редове на картата', 'T_MasterDetailProbeLine', 'Id',
'SELECT T_MasterDetailProbeLine.*
FROM T_MasterDetailProbeLine WITH(NOLOCK)
WHERE T_MasterDetailProbeLine.Comp_Id = @Comp_Id', 'LineNo'),
    (49934, 49934, 0, 'Проба на карта', 'T_EditProbe', 'Id',
'SELECT T_EditProbe.*
FROM T_EditProbe WITH(NOLOCK)
WHERE T_EditProbe.Comp_Id = @Comp_Id', 'Id'),
    (49936, 49936, 0, 'Проба на карта с редове на страница', 'T_EditProbe', 'Id',
'SELECT T_EditProbe.*
FROM T_EditProbe WITH(NOLOCK)
WHERE T_EditProbe.Comp_Id = @Comp_Id', 'Id'),
    (49938, 49936, 1, 'Редове на страницата', 'T_MasterDetailProbeLine', 'Id',
'SELECT T_MasterDetailProbeLine.*
FROM T_MasterDetailProbeLine WITH(NOLOCK)
WHERE T_MasterDetailProbeLine.Comp_Id = @Comp_Id', 'LineNo');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (49930, 40, 4, 49930, 'Проба на карта с редове', 'Master-detail probe', 20),
    (49934, 40, 4, 49934, 'Проба на карта', 'Master probe', 21),
    (49936, 40, 4, 49936, 'Проба на карта с редове на страница', 'Master-detail pages probe', 22);

-- The sales role edits and adds lines but deletes none of them.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter, DataSubDetails) VALUES
    ('1', 'SALES', 49930, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL,
     '<Details><Lines><Insert>1</Insert><Update>1</Update><Delete>0</Delete></Lines></Details>'),
    ('1', 'SALES', 49934, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL, NULL),
    ('1', 'SALES', 49936, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL,
     '<Details><Lines><Insert>1</Insert><Update>1</Update><Delete>0</Delete></Lines></Details>');

INSERT INTO T_MasterDetailProbeLine (Id, Comp_Id, Master_Id, LineNo, Note, Quantity, Price, Checked) VALUES
    ('L1', '1', '1', 1, 'Първи ред', 2, 10, 0),
    ('L2', '1', '1', 2, 'Втори ред', 5, 3, 1),
    ('L3', '1', '1', 3, 'Трети ред', 1, 7, 0),
    ('L4', '1', '1', 4, 'Четвърти ред', 4, 2, 0),
    ('L5', '1', '2', 1, 'Ред на втория', 3, 1, 0);
