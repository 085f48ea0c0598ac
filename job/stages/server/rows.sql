-- The job stages: the list (2830, the stage's details as its lines, query 2821), the card (2831), the details of a
-- stage (2820) and the job setup (2832): catalogue rows, queries, menu nodes in the folder "Проекти", rights, the
-- texts of the stage's e-mail notices and the copy template that makes a job journal line of a stage. The stage's
-- contact is a CRM contact; its name and e-mail come with the CRM contacts (until then they are empty).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2830, 'Етапи на проекти', 'Job stages', NULL, 'TfBrJobStage', NULL, 0),
    (2831, 'Етап на проект', 'Job stage', NULL, 'TfEdJobStage', 'StepNo;Comment', 0),
    (2820, 'Детайли на етап', 'Job stage details', NULL, 'TfEdJobStageDetail', NULL, 0),
    (2832, 'Настройка на проекти', 'Job setup', NULL, 'TfJobSetup', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2830, 2830, 0, 'Етапи на проекти', 'N_JobStages', 'Id',
'SELECT N_JobStages.*, N_Job.Description AS N_Job_Description, N_Contragent.Name AS N_Contragent_Name,
       a.Description AS AssignedToResource_Description, w.Description AS WaitingForResource_Description,
       CAST(NULL AS NVARCHAR(100)) AS Contacts_FullName, CAST(NULL AS NVARCHAR(100)) AS dv_CRMContacts_EMAIL
FROM N_JobStages WITH(NOLOCK)
LEFT JOIN N_Job WITH(NOLOCK) ON N_Job.Comp_Id = N_JobStages.Comp_Id AND N_Job.Id = N_JobStages.Master_Id
LEFT JOIN N_Contragent WITH(NOLOCK) ON N_Contragent.Comp_Id = N_Job.Comp_Id AND N_Contragent.Id = N_Job.Contragent_Id
LEFT JOIN N_Resource a WITH(NOLOCK) ON a.Comp_Id = N_JobStages.Comp_Id AND a.Id = N_JobStages.AssignedToResource_Id
LEFT JOIN N_Resource w WITH(NOLOCK) ON w.Comp_Id = N_JobStages.Comp_Id AND w.Id = N_JobStages.WaitingForResource_Id
WHERE N_JobStages.Comp_Id = @Comp_Id', 'Master_Id, StepNo'),
    (2821, 2830, 1, 'Детайли на етап', 'N_JobStagesDetail', 'Id',
'SELECT N_JobStagesDetail.* FROM N_JobStagesDetail WITH(NOLOCK) WHERE N_JobStagesDetail.Comp_Id = @Comp_Id', 'Line_No'),
    (2831, 2831, 0, 'Етап на проект', 'N_JobStages', 'Id',
'SELECT N_JobStages.*, N_Job.Description AS N_Job_Description, N_Contragent.Name AS N_Contragent_Name,
       a.Description AS AssignedToResource_Description, w.Description AS WaitingForResource_Description,
       CAST(NULL AS NVARCHAR(100)) AS Contacts_FullName, CAST(NULL AS NVARCHAR(100)) AS dv_CRMContacts_EMAIL
FROM N_JobStages WITH(NOLOCK)
LEFT JOIN N_Job WITH(NOLOCK) ON N_Job.Comp_Id = N_JobStages.Comp_Id AND N_Job.Id = N_JobStages.Master_Id
LEFT JOIN N_Contragent WITH(NOLOCK) ON N_Contragent.Comp_Id = N_Job.Comp_Id AND N_Contragent.Id = N_Job.Contragent_Id
LEFT JOIN N_Resource a WITH(NOLOCK) ON a.Comp_Id = N_JobStages.Comp_Id AND a.Id = N_JobStages.AssignedToResource_Id
LEFT JOIN N_Resource w WITH(NOLOCK) ON w.Comp_Id = N_JobStages.Comp_Id AND w.Id = N_JobStages.WaitingForResource_Id
WHERE N_JobStages.Comp_Id = @Comp_Id', 'Id'),
    (2820, 2820, 0, 'Детайли на етап', 'N_JobStagesDetail', 'Id',
'SELECT N_JobStagesDetail.* FROM N_JobStagesDetail WITH(NOLOCK) WHERE N_JobStagesDetail.Comp_Id = @Comp_Id', 'Line_No'),
    (2832, 2832, 0, 'Настройка на проекти', 'C_JobSetup', 'Id',
'SELECT C_JobSetup.* FROM C_JobSetup WITH(NOLOCK) WHERE C_JobSetup.Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (338, 330, 5, 2830, 'Етапи на проекти', 'Job stages', 7),
    (339, 330, 5, 2832, 'Настройка на проекти', 'Job setup', 9);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 2830 AS Id UNION ALL SELECT 2831 UNION ALL SELECT 2820 UNION ALL SELECT 2832) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'SALES', f.Id, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c, (SELECT 2830 AS Id UNION ALL SELECT 2831 UNION ALL SELECT 2820) f;

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_JobSetupDataError', 'Настройката на проектите на фирмата е записана повече от веднъж: не са изпратени известия.',
     'The company''s job setup is kept more than once: no notices were sent.'),
    ('que_NotifyResource', 'Желаете ли да уведомите ресурсите по етапа с e-mail?', 'Notify the stage''s resources by e-mail?'),
    ('que_NotifyContact', 'Желаете ли да уведомите контакта на клиента с e-mail?', 'Notify the customer''s contact by e-mail?'),
    ('msg_NotifyJobResUnassignmentBody', 'Етап %s (%s) вече не е възложен на вас.', 'Stage %s (%s) is no longer assigned to you.'),
    ('msg_NotifyJobResUnassignmentAbout', 'Етап %s (%s): отменено възлагане', 'Stage %s (%s): assignment withdrawn'),
    ('msg_NotiftJobResBody', 'Етап %s (%s) очаква вашата работа.', 'Stage %s (%s) waits for your work.'),
    ('msg_NotifyJobResAbount', 'Етап на проект: %s', 'Job stage: %s'),
    ('msg_NotifyJobContactBody', 'Етап %s (%s) на вашия проект е със статус „%s“.', 'Stage %s (%s) of your job is now "%s".'),
    ('msg_NotifyJobContactAbout', 'Промяна по вашия проект', 'A change in your job'),
    ('err_MailToOldResourceWasNotSend', 'Известието към досегашния изпълнител не е изпратено.',
     'The notice to the previous assignee was not sent.'),
    ('inf_MailWasNotSend', 'Известието не е изпратено.', 'The notice was not sent.'),
    ('err_NoFormerFound', 'Няма шаблон за копиране от етап към дневник проекти.', 'There is no copy template from a stage to the job journal.'),
    ('fmt_GetUserEmail', 'SELECT User_Id, Account_id, Account_Name, Description FROM fn_GetUserEMailByResource(%s, %s, %s)',
     'SELECT User_Id, Account_id, Account_Name, Description FROM fn_GetUserEMailByResource(%s, %s, %s)');

-- A stage copied into a new line of the job journal: its job, stage, resource and description.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-2831-1', '1', 'Етап към дневник проекти', 2831, 2581, NULL, 0),
    ('CT-2831-2', '2', 'Етап към дневник проекти', 2831, 2581, NULL, 0);
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || f.n, h.Comp_Id, h.Id, f.n, 0, 0, f.src, f.trg
FROM S_CopyDocTemplateHeader h,
     (SELECT 1 AS n, 'Master_Id' AS src, 'Job_Id' AS trg UNION ALL SELECT 2, 'Id', 'JobStage_Id'
      UNION ALL SELECT 3, 'AssignedToResource_Id', 'Resource_Id' UNION ALL SELECT 4, 'AssignedToResource_Id', 'Code'
      UNION ALL SELECT 5, 'Comment', 'Description') f
WHERE h.Id IN ('CT-2831-1', 'CT-2831-2');
