INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (49910, 'Проба на избор', 'Selector probe', NULL, 'TfSelectorProbe', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (49910, 49910, 0, 'Проба на избор', 'T_SelectorProbe', 'Id',
'SELECT T_SelectorProbe.*
FROM T_SelectorProbe WITH(NOLOCK)
WHERE T_SelectorProbe.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (49910, 40, 4, 49910, 'Проба на избор', 'Selector probe', 9);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'SALES', 49910, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL);

INSERT INTO T_SelectorProbe (Id, Comp_Id, Kind) VALUES (1, '1', 1);
