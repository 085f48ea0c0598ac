-- The template probe screen (49930, its lines dataset 1) and the list its documents are chosen from (49931), with
-- operation and copy templates of their own: good ones, and copy templates that name a missing field, a missing
-- source field, an unknown screen, a value a field cannot take, and templates of other screens.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (49930, 'Проба на шаблони', 'Template probe', NULL, 'TfTemplateProbe', 'DocumentNo', 0),
    (49931, 'Проба на шаблони - списък', 'Template probe list', NULL, 'TfTemplateProbeList', NULL, 0),
    (49933, 'Проба на шаблони с редове', 'Template probe card', NULL, 'TfTemplateProbeCard', 'DocumentNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (49930, 49930, 0, 'Проба на шаблони', 'T_TemplateProbe', 'Id',
'SELECT T_TemplateProbe.*
FROM T_TemplateProbe WITH(NOLOCK)
WHERE T_TemplateProbe.Comp_Id = @Comp_Id', 'DocumentNo'),
    (49932, 49930, 1, 'Редове на пробата на шаблони', 'T_TemplateProbeLine', 'Id',
'SELECT T_TemplateProbeLine.*
FROM T_TemplateProbeLine WITH(NOLOCK)
WHERE T_TemplateProbeLine.Comp_Id = @Comp_Id
ORDER BY T_TemplateProbeLine.Line_No', NULL),
    (49933, 49933, 0, 'Проба на шаблони с редове', 'T_TemplateProbe', 'Id',
'SELECT T_TemplateProbe.*
FROM T_TemplateProbe WITH(NOLOCK)
WHERE T_TemplateProbe.Comp_Id = @Comp_Id', 'DocumentNo'),
    (49936, 49933, 1, 'Редове на пробата на шаблони с редове', 'T_TemplateProbeLine', 'Id',
'SELECT T_TemplateProbeLine.*
FROM T_TemplateProbeLine WITH(NOLOCK)
WHERE T_TemplateProbeLine.Comp_Id = @Comp_Id
ORDER BY T_TemplateProbeLine.Line_No', NULL),
    (49931, 49931, 0, 'Проба на шаблони - списък', 'T_TemplateProbe', 'Id',
'SELECT T_TemplateProbe.Id, T_TemplateProbe.Comp_Id, T_TemplateProbe.DocumentNo, T_TemplateProbe.Name
FROM T_TemplateProbe WITH(NOLOCK)
WHERE T_TemplateProbe.Comp_Id = @Comp_Id', 'DocumentNo');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (49930, 40, 4, 49930, 'Проба на шаблони', 'Template probe', 20),
    (49931, 40, 4, 49931, 'Проба на шаблони - списък', 'Template probe list', 21),
    (49933, 40, 4, 49933, 'Проба на шаблони с редове', 'Template probe card', 22);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'SALES', 49930, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 49931, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 49933, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL);

INSERT INTO T_TemplateProbe (Id, Comp_Id, DocumentNo, Name, Qty, Price, DocDate, Paid, Amount, Note) VALUES
    ('TP-1', '1', 'D-0001', 'Първи документ', 3, 12.5, '20240115', 1, 99.9, 'Бележка 1'),
    ('TP-2', '1', 'D-0002', 'Втори документ', 7, 0.75, '20240220', 0, 10, NULL),
    ('TP-3', '1', 'D-0003', 'Трети документ', NULL, NULL, NULL, 0, NULL, NULL);

INSERT INTO T_TemplateProbeLine (Id, Comp_Id, Master_Id, Line_No, Item, Quantity, Price, Note) VALUES
    ('TPL-1', '1', 'TP-1', 1, 'A-100', 2, 5.5, '3'),
    ('TPL-2', '1', 'TP-1', 2, 'B-200', 1, 14, 'много'),
    ('TPL-3', '1', 'TP-2', 1, 'C-300', 4, 1.25, NULL);

INSERT INTO S_OperationTemplateHeader (Id, Comp_Id, Form_Id, Description) VALUES
    ('OT-P1', '1', 49930, 'Шаблон на пробата'),
    ('OT-P2', '1', 49930, 'Само редове на пробата'),
    ('OT-OTHER', '1', 49935, 'Шаблон на друг екран');

-- OT-P1: the master's values (with a yes/no and a money value, which no screen loads, and a field the screen does
-- not have), and two lines, the first given in two groups of rows of the same line number.
INSERT INTO S_OperationTemplateLine (Id, Comp_Id, Master_Id, DsIndex, Line_No, FldName, strFldValue, intFldValue, decFldValue, dtFldValue) VALUES
    ('OTL-1', '1', 'OT-P1', 0, 0, 'Name', 'От шаблон', NULL, NULL, NULL),
    ('OTL-2', '1', 'OT-P1', 0, 0, 'Qty', NULL, 5, NULL, NULL),
    ('OTL-3', '1', 'OT-P1', 0, 0, 'Price', NULL, NULL, 2.5, NULL),
    ('OTL-4', '1', 'OT-P1', 0, 0, 'DocDate', NULL, NULL, NULL, '20240301'),
    ('OTL-5', '1', 'OT-P1', 0, 0, 'Paid', '1', 1, 1, NULL),
    ('OTL-6', '1', 'OT-P1', 0, 0, 'Amount', '7', 7, 7, NULL),
    ('OTL-7', '1', 'OT-P1', 0, 0, 'Gone', 'нищо', NULL, NULL, NULL),
    ('OTL-8', '1', 'OT-P1', 1, 0, 'Item', 'X-1', NULL, NULL, NULL),
    ('OTL-9', '1', 'OT-P1', 1, 0, 'Quantity', NULL, NULL, 1, NULL),
    ('OTL-10', '1', 'OT-P1', 1, 0, 'Price', NULL, NULL, 3, NULL),
    ('OTL-11', '1', 'OT-P1', 1, 1, 'Item', 'X-2', NULL, NULL, NULL),
    ('OTL-12', '1', 'OT-P1', 1, 1, 'Quantity', NULL, NULL, 2, NULL),
    ('OTL-13', '1', 'OT-P2', 1, 0, 'Item', 'Y-1', NULL, NULL, NULL);

INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-P1', '1', 'Документ в документ', 49930, 49930, 49931, 0),
    ('CT-P-MASTER', '1', 'Само заглавие', 49930, 49930, 49931, 0),
    ('CT-NO-SELECTOR', '1', 'Документ от самия екран', 49930, 49930, NULL, 0),
    ('CT-BAD-TRG', '1', 'Липсващо поле', 49930, 49930, 49931, 0),
    ('CT-BAD-SRC', '1', 'Липсващо поле на източника', 49930, 49930, 49931, 0),
    ('CT-BAD-FORM', '1', 'Непознат екран', 49939, 49930, 49931, 0),
    ('CT-BAD-VALUE', '1', 'Стойност, която полето не приема', 49930, 49930, 49931, 0),
    ('CT-BIDIR', '1', 'В двете посоки', 49930, 49934, 49931, 1),
    ('CT-NOT-OFFERED', '1', 'Към друг екран', 49930, 49935, 49931, 0);

INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName) VALUES
    ('CTL-1', '1', 'CT-P1', 1, 0, 0, 'Name', 'Name'),
    ('CTL-2', '1', 'CT-P1', 2, 0, 0, 'Qty', 'Qty'),
    ('CTL-3', '1', 'CT-P1', 3, 0, 0, 'DocDate', 'DocDate'),
    ('CTL-4', '1', 'CT-P1', 4, 1, 1, 'Item', 'Item'),
    ('CTL-5', '1', 'CT-P1', 5, 1, 1, 'Quantity', 'Quantity'),
    ('CTL-6', '1', 'CT-P1', 6, 1, 1, 'Price', 'Price'),
    ('CTL-7', '1', 'CT-P-MASTER', 1, 0, 0, 'Name', 'Name'),
    ('CTL-8', '1', 'CT-NO-SELECTOR', 1, 0, 0, 'Name', 'Name'),
    ('CTL-9', '1', 'CT-BAD-TRG', 1, 0, 0, 'Name', 'Name'),
    ('CTL-10', '1', 'CT-BAD-TRG', 2, 1, 1, 'Item', 'NoSuchField'),
    ('CTL-11', '1', 'CT-BAD-SRC', 1, 0, 0, 'NoSuchColumn', 'Name'),
    ('CTL-12', '1', 'CT-BAD-FORM', 1, 0, 0, 'Name', 'Name'),
    ('CTL-13', '1', 'CT-BAD-VALUE', 1, 1, 1, 'Item', 'Item'),
    ('CTL-14', '1', 'CT-BAD-VALUE', 2, 1, 1, 'Note', 'Quantity'),
    ('CTL-15', '1', 'CT-BIDIR', 1, 0, 0, 'Name', 'Name'),
    ('CTL-16', '1', 'CT-NOT-OFFERED', 1, 0, 0, 'Name', 'Name');
