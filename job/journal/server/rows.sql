-- The job journal (2581) and its batch list (2600): their catalogue rows and queries, menu nodes in the folder
-- "Проекти" and the rights of the demo roles (the sellers of company 1 type lines but post nothing).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2581, 'Дневник проекти', 'Job journal', NULL, 'TfJobJournal', NULL, 0),
    (2600, 'Папки на дневника за проекти', 'Job journal batches', NULL, 'TfBrJobJournalBatch', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2581, 2581, 0, 'Редове на дневника за проекти', 'G_LJobJournalLine', 'Id',
'SELECT G_LJobJournalLine.*,
       (SELECT j.Description FROM N_Job j WITH(NOLOCK)
         WHERE j.Comp_Id = G_LJobJournalLine.Comp_Id AND j.Id = G_LJobJournalLine.Job_Id) AS N_Job_Description
FROM G_LJobJournalLine WITH(NOLOCK)
WHERE G_LJobJournalLine.Comp_Id = @Comp_Id', 'G_LJobJournalLine.Batch_Id, G_LJobJournalLine.Line_No'),
    (2600, 2600, 0, 'Папки на дневника за проекти', 'G_LJobJournalBatch', 'Comp_Id;Id',
'SELECT G_LJobJournalBatch.*
FROM G_LJobJournalBatch WITH(NOLOCK)
WHERE G_LJobJournalBatch.Comp_Id = @Comp_Id', 'Batchname');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (335, 330, 5, 2581, 'Дневник проекти', 'Job journal', 4),
    (336, 330, 5, 2600, 'Папки на дневника за проекти', 'Job journal batches', 5);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c, (SELECT 2581 AS Id UNION ALL SELECT 2600) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '1', 'SALES', f.Id, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL
FROM (SELECT 2581 AS Id UNION ALL SELECT 2600) f;
