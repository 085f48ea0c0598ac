-- The jobs: the list (2582) and the card (2583) with the job's stages as its lines, their queries, menu nodes in the
-- folder "Проекти" and the rights of the demo roles.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2582, 'Проекти', 'Jobs', NULL, 'TfBrJobs', NULL, 0),
    (2583, 'Проект', 'Job', NULL, 'TfEdJob', 'Id;Description', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2582, 2582, 0, 'Проекти', 'N_Job', 'Comp_Id;Id',
'SELECT N_Job.*, N_Contragent.Code AS N_Contragent_Code, N_Contragent.Name AS N_Contragent_Name,
       N_Resource.Description AS N_Resource_Description,
       (SELECT COALESCE(SUM(e.TotalValue), 0) FROM G_LJobEntry e WHERE e.Comp_Id = N_Job.Comp_Id AND e.Job_Id = N_Job.Id
           AND e.Posted = 1 AND e.Chargeable = 1 AND e.Invoiced = 0) AS JE_NotInv_sTotalValue,
       (SELECT COALESCE(SUM(e.TotalVAT), 0) FROM G_LJobEntry e WHERE e.Comp_Id = N_Job.Comp_Id AND e.Job_Id = N_Job.Id
           AND e.Posted = 1 AND e.Chargeable = 1 AND e.Invoiced = 0) AS JE_NotInv_sTotalVAT,
       (SELECT COALESCE(SUM(e.TotalCost), 0) FROM G_LJobEntry e WHERE e.Comp_Id = N_Job.Comp_Id AND e.Job_Id = N_Job.Id
           AND e.Posted = 1 AND e.Invoiced = 0) AS JE_NotInv_sTotalCost,
       (SELECT COALESCE(SUM(e.TotalVAT), 0) FROM G_LJobEntry e WHERE e.Comp_Id = N_Job.Comp_Id AND e.Job_Id = N_Job.Id
           AND e.Posted = 1) AS JE_Tot_sTotalVAT,
       (SELECT COALESCE(SUM(e.TotalVAT), 0) FROM G_LJobEntry e WHERE e.Comp_Id = N_Job.Comp_Id AND e.Job_Id = N_Job.Id
           AND e.Posted = 1 AND e.Invoiced = 1) AS TermsOfTotalVAT
FROM N_Job WITH(NOLOCK)
LEFT JOIN N_Contragent WITH(NOLOCK) ON N_Contragent.Comp_Id = N_Job.Comp_Id AND N_Contragent.Id = N_Job.Contragent_Id
LEFT JOIN N_Resource WITH(NOLOCK) ON N_Resource.Comp_Id = N_Job.Comp_Id AND N_Resource.Id = N_Job.ResponsibleResource_Id
WHERE N_Job.Comp_Id = @Comp_Id', 'Id'),
    (2584, 2582, 1, 'Етапи на проект', 'N_JobStages', 'Id',
'SELECT N_JobStages.* FROM N_JobStages WITH(NOLOCK) WHERE N_JobStages.Comp_Id = @Comp_Id', 'StepNo'),
    (2583, 2583, 0, 'Проект', 'N_Job', 'Comp_Id;Id',
'SELECT N_Job.*, N_Contragent.Code AS N_Contragent_Code, N_Contragent.Name AS N_Contragent_Name,
       N_Resource.Description AS N_Resource_Description,
       (SELECT COALESCE(SUM(e.TotalValue), 0) FROM G_LJobEntry e WHERE e.Comp_Id = N_Job.Comp_Id AND e.Job_Id = N_Job.Id
           AND e.Posted = 1 AND e.Chargeable = 1 AND e.Invoiced = 0) AS JE_NotInv_sTotalValue,
       (SELECT COALESCE(SUM(e.TotalVAT), 0) FROM G_LJobEntry e WHERE e.Comp_Id = N_Job.Comp_Id AND e.Job_Id = N_Job.Id
           AND e.Posted = 1 AND e.Chargeable = 1 AND e.Invoiced = 0) AS JE_NotInv_sTotalVAT,
       (SELECT COALESCE(SUM(e.TotalCost), 0) FROM G_LJobEntry e WHERE e.Comp_Id = N_Job.Comp_Id AND e.Job_Id = N_Job.Id
           AND e.Posted = 1 AND e.Invoiced = 0) AS JE_NotInv_sTotalCost,
       (SELECT COALESCE(SUM(e.TotalVAT), 0) FROM G_LJobEntry e WHERE e.Comp_Id = N_Job.Comp_Id AND e.Job_Id = N_Job.Id
           AND e.Posted = 1) AS JE_Tot_sTotalVAT,
       (SELECT COALESCE(SUM(e.TotalVAT), 0) FROM G_LJobEntry e WHERE e.Comp_Id = N_Job.Comp_Id AND e.Job_Id = N_Job.Id
           AND e.Posted = 1 AND e.Invoiced = 1) AS TermsOfTotalVAT
FROM N_Job WITH(NOLOCK)
LEFT JOIN N_Contragent WITH(NOLOCK) ON N_Contragent.Comp_Id = N_Job.Comp_Id AND N_Contragent.Id = N_Job.Contragent_Id
LEFT JOIN N_Resource WITH(NOLOCK) ON N_Resource.Comp_Id = N_Job.Comp_Id AND N_Resource.Id = N_Job.ResponsibleResource_Id
WHERE N_Job.Comp_Id = @Comp_Id', 'Id'),
    (2585, 2583, 1, 'Етапи на проект', 'N_JobStages', 'Id',
'SELECT N_JobStages.* FROM N_JobStages WITH(NOLOCK) WHERE N_JobStages.Comp_Id = @Comp_Id', 'StepNo');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (333, 330, 5, 2582, 'Списък на проектите', 'Job list', 0),
    (334, 330, 5, 2583, 'Проект', 'Job', 1);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c, (SELECT 2582 AS Id UNION ALL SELECT 2583) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'SALES', f.Id, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c, (SELECT 2582 AS Id UNION ALL SELECT 2583) f;
