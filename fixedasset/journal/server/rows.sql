-- The fixed-asset journal: its batches (2450), its lines (2460), its posted lines (2470) and the depreciation
-- generation (3615 from this journal, 3610 from the accounting journals); their queries, menu nodes and the rights of
-- the demo roles (the sellers of company 1 type lines but post and annul nothing).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2450, 'Папки на дневника ДА', 'Fixed-asset journal batches', NULL, 'TfBaseEditGridSmall', NULL, 0),
    (2460, 'Дневник ДА', 'Fixed-asset journal', NULL, 'TfFAJournal', NULL, 0),
    (2470, 'Осчетоводени редове на дневник ДА', 'Posted fixed-asset journal', NULL, 'TfPostFAJournal', NULL, 0),
    (3610, 'Генериране на амортизации', 'Depreciation generation', NULL, 'TfEdDepreciate', NULL, 0),
    (3615, 'Генериране на амортизации', 'Depreciation generation', NULL, 'TfEdDepreciate', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2450, 2450, 0, 'Папки на дневника ДА', 'G_FAJournalBatch', 'Comp_Id;Id',
'SELECT G_FAJournalBatch.* FROM G_FAJournalBatch WITH(NOLOCK) WHERE G_FAJournalBatch.Comp_Id = @Comp_Id', 'Batchname'),
    (2460, 2460, 0, 'Редове на дневника ДА', 'G_FAJournalLine', 'Id',
'SELECT G_FAJournalLine.*,
       (SELECT a.Description FROM N_FixedAsset a WITH(NOLOCK)
         WHERE a.Comp_Id = G_FAJournalLine.Comp_Id AND a.Id = G_FAJournalLine.Account_Id) AS N_FixedAsset_Description
FROM G_FAJournalLine WITH(NOLOCK)
WHERE G_FAJournalLine.Comp_Id = @Comp_Id', 'G_FAJournalLine.Batch_Id, G_FAJournalLine.Line_No'),
    (2470, 2470, 0, 'Осчетоводени редове на дневник ДА', 'G_FAJnlLine_Archive', 'Id',
'SELECT G_FAJnlLine_Archive.* FROM G_FAJnlLine_Archive WITH(NOLOCK) WHERE G_FAJnlLine_Archive.Comp_Id = @Comp_Id',
     'G_FAJnlLine_Archive.PostingDate, G_FAJnlLine_Archive.DocumentNo'),
    (3610, 3610, 0, 'Генериране на амортизации', 'G_FADeprProposal', 'Comp_Id;Id',
'SELECT G_FADeprProposal.* FROM G_FADeprProposal WITH(NOLOCK) WHERE G_FADeprProposal.Comp_Id = @Comp_Id', 'Id'),
    (3615, 3615, 0, 'Генериране на амортизации', 'G_FADeprProposal', 'Comp_Id;Id',
'SELECT G_FADeprProposal.* FROM G_FADeprProposal WITH(NOLOCK) WHERE G_FADeprProposal.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (346, 340, 3, 2460, 'Дневник ДА', 'Fixed-asset journal', 2),
    (347, 340, 3, 2470, 'Осчетоводени редове на дневник ДА', 'Posted fixed-asset journal', 3),
    (348, 340, 3, 2450, 'Папки на дневника ДА', 'Fixed-asset journal batches', 4);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 2450 AS Id UNION ALL SELECT 2460 UNION ALL SELECT 2470 UNION ALL SELECT 3610 UNION ALL SELECT 3615) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '1', 'SALES', f.Id, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL
FROM (SELECT 2460 AS Id UNION ALL SELECT 2470 UNION ALL SELECT 3610 UNION ALL SELECT 3615) f;
