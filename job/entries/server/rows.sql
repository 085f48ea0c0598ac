-- The job entries: the list (2590) and the card (2591), their queries, the menu folder "Проекти" of the sales tree
-- and the rights of the demo roles. The sellers of company 1 type entries but do not post them.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2590, 'Записи за проекти', 'Job entries', NULL, 'TfBrJobEntry', NULL, 0),
    (2591, 'Запис за проект', 'Job entry', NULL, 'TfEdJobEntry', 'Job_Id;Description', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2590, 2590, 0, 'Записи за проекти', 'G_LJobEntry', 'Id',
'SELECT G_LJobEntry.*, N_Job.Description AS N_Job_Description, N_JobStages.StepNo AS N_JobStages_StepNo,
       N_JobStages.Comment AS N_JobStages_Comment
FROM G_LJobEntry WITH(NOLOCK)
LEFT JOIN N_Job WITH(NOLOCK) ON N_Job.Comp_Id = G_LJobEntry.Comp_Id AND N_Job.Id = G_LJobEntry.Job_Id
LEFT JOIN N_JobStages WITH(NOLOCK) ON N_JobStages.Comp_Id = G_LJobEntry.Comp_Id AND N_JobStages.Id = G_LJobEntry.JobStage_Id
WHERE G_LJobEntry.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo, Id'),
    (2592, 2590, 1, 'Движения по склад на запис за проект', 'dv_JobEntryItemMoves', 'Id',
'SELECT dv_JobEntryItemMoves.* FROM dv_JobEntryItemMoves WITH(NOLOCK) WHERE dv_JobEntryItemMoves.Comp_Id = @Comp_Id',
     'Id'),
    (2591, 2591, 0, 'Запис за проект', 'G_LJobEntry', 'Id',
'SELECT G_LJobEntry.*, N_Job.Description AS N_Job_Description, N_JobStages.StepNo AS N_JobStages_StepNo,
       N_JobStages.Comment AS N_JobStages_Comment
FROM G_LJobEntry WITH(NOLOCK)
LEFT JOIN N_Job WITH(NOLOCK) ON N_Job.Comp_Id = G_LJobEntry.Comp_Id AND N_Job.Id = G_LJobEntry.Job_Id
LEFT JOIN N_JobStages WITH(NOLOCK) ON N_JobStages.Comp_Id = G_LJobEntry.Comp_Id AND N_JobStages.Id = G_LJobEntry.JobStage_Id
WHERE G_LJobEntry.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (330, 0, 5, 0, 'Проекти', 'Jobs', 30),
    (331, 330, 5, 2590, 'Записи за проекти', 'Job entries', 2),
    (332, 330, 5, 2591, 'Запис за проект', 'Job entry', 3);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c, (SELECT 2590 AS Id UNION ALL SELECT 2591) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '1', 'SALES', f.Id, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT 2590 AS Id UNION ALL SELECT 2591) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '2', 'SALES', f.Id, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL
FROM (SELECT 2590 AS Id UNION ALL SELECT 2591) f;
