-- The probe sample list (9510) and card (9511): their catalogue rows, queries, menu nodes and the rights of the
-- demo roles (the store role has none), the demo samples and their readings.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (9510, 'Проби', 'Probe samples', NULL, 'TfBrProbeSampleList', NULL, 0),
    (9511, 'Проба', 'Probe sample', NULL, 'TfEdProbeSample', 'Code;Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (9510, 9510, 0, 'Проби', 'N_ProbeSample', 'Id',
'SELECT s.Id, s.Code, s.Name, s.Blocked
FROM N_ProbeSample s WITH(NOLOCK)
WHERE s.Comp_Id = @Comp_Id', 'Code'),
    (9511, 9511, 0, 'Проба', 'N_ProbeSample', 'Id',
'SELECT s.*
FROM N_ProbeSample s WITH(NOLOCK)
WHERE s.Comp_Id = @Comp_Id', 'Code');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (9510, 0, 4, 0, 'Проби', 'Probe samples', 90),
    (9511, 9510, 4, 9510, 'Проби', 'Probe samples', 0),
    (9512, 9510, 4, 9511, 'Карта на проба', 'Probe sample card', 1);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 9510, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 9510, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 9511, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 9511, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL);

INSERT INTO N_ProbeSample (Id, Comp_Id, Code, Name, Blocked) VALUES
    ('PS-1', '1', 'П-001', 'Проба от склад София', 0),
    ('PS-2', '1', 'П-002', 'Проба от склад Пловдив', 0),
    ('PS-3', '1', 'П-003', 'Проба без измервания', 1),
    ('PS-4', '2', 'П-001', 'Проба от сервиза', 0);

INSERT INTO G_ProbeReading (Id, Comp_Id, Sample_Id, ReadingDate, Value) VALUES
    (1, '1', 'PS-1', '20240304', 12.5),
    (2, '1', 'PS-1', '20240411', 7.25),
    (3, '1', 'PS-1', '20240318', 3),
    (4, '1', 'PS-2', '20240212', 40),
    (5, '2', 'PS-4', '20240520', 99);
