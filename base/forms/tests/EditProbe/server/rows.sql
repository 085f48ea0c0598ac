INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (49920, 'Проба на редакция', 'Edit probe', NULL, 'TfEditProbeScreen', 'Code', 0),
    (49921, 'Проба на списък за избор', 'Lookup probe', NULL, 'TfLookupProbeList', NULL, 0),
    (49923, 'Проба на списък', 'Probe list', NULL, 'TfEditProbeList', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (49920, 49920, 0, 'Проба на редакция', 'T_EditProbe', 'Id',
'SELECT T_EditProbe.*
FROM T_EditProbe WITH(NOLOCK)
WHERE T_EditProbe.Comp_Id = @Comp_Id', 'Id'),
    (49922, 49920, 1, 'Редове на пробата', 'T_EditProbeLine', 'Id',
'SELECT T_EditProbeLine.*
FROM T_EditProbeLine WITH(NOLOCK)
WHERE T_EditProbeLine.Comp_Id = @Comp_Id', 'Id'),
    (49921, 49921, 0, 'Проба на списък за избор', 'T_ProbeLookup', 'Id',
'SELECT T_ProbeLookup.*
FROM T_ProbeLookup WITH(NOLOCK)
WHERE T_ProbeLookup.Comp_Id = @Comp_Id', 'Id'),
    (49923, 49923, 0, 'Проба на списък', 'T_EditProbe', 'Id',
'SELECT T_EditProbe.Id, T_EditProbe.Code, T_EditProbe.Name
FROM T_EditProbe WITH(NOLOCK)
WHERE T_EditProbe.Comp_Id = @Comp_Id', 'Code');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (49920, 40, 4, 49920, 'Проба на редакция', 'Edit probe', 10),
    (49921, 40, 4, 49921, 'Проба на списък за избор', 'Lookup probe', 11),
    (49923, 40, 4, 49923, 'Проба на списък', 'Probe list', 12);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'SALES', 49920, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 49921, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 49923, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL);

INSERT INTO T_EditProbe (Id, Comp_Id, Code, Name, Series_Id, DocNo, Lookup_Id, LookupName, Amount, Note, Locked) VALUES
    ('1', '1', 'P-1', 'Първи запис', 1, '0000000001', 'L-1', 'Първи избор', 1250.5, 'Само на първия', 0),
    ('2', '1', 'P-2', 'Заключен запис', 1, '0000000002', NULL, NULL, NULL, NULL, 1),
    ('3', '1', 'P-3', 'Трети запис', 1, '0000000003', NULL, NULL, NULL, NULL, 0);

INSERT INTO T_EditProbeLine (Id, Comp_Id, Master_Id, Note, Quantity) VALUES
    (1, '1', '1', 'Ред 1', 2),
    (2, '1', '1', 'Ред 2', 5),
    (3, '1', '2', 'Ред на втория', 1);

INSERT INTO T_ProbeLookup (Id, Comp_Id, Name) VALUES
    ('L-1', '1', 'Първи избор'),
    ('L-2', '1', 'Втори избор');
