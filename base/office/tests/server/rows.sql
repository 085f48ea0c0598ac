INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (49946, 'Проба на форматиран текст', 'Rich-text probe', NULL, 'TfBaseEditGrid', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (49946, 49946, 0, 'Проба на форматиран текст', 'T_RichTextProbe', 'Id',
'SELECT T_RichTextProbe.*
FROM T_RichTextProbe WITH(NOLOCK)
WHERE T_RichTextProbe.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (49946, 40, 4, 49946, 'Проба на форматиран текст', 'Rich-text probe', 13);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 49946, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 49946, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL);

INSERT INTO T_RichTextProbe (Id, Comp_Id, Caption, Memo, LockedMemo) VALUES
    (1, '1', 'Първи', '{\rtf1\ansi\ansicpg1251 \''e4\''f3\''ec\''e0}', '{\rtf1\ansi fixed}'),
    (2, '1', 'Втори', NULL, NULL);
