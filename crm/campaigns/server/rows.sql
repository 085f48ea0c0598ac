-- The CRM campaigns (2910, card with lines 2911), teams (2940, card 2941) and the CRM setup (2950): catalogue,
-- the second block of the folder "CRM" (390-399), the rights of the demo roles and demo rows of both companies.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2910, 'Кампании', 'Campaigns', NULL, 'TfBrCampaigns', NULL, 0),
    (2911, 'Кампания', 'Campaign', NULL, 'TfEdCampaigns', 'Id;Name', 0),
    (2940, 'Екипи', 'Teams', NULL, 'TfBaseBrowseCardCRM', NULL, 0),
    (2941, 'Екип', 'Team', NULL, 'TfEdTeam', 'Caption', 0),
    (2950, 'Настройка на CRM', 'CRM setup', NULL, 'TfCRMSetup', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2910, 2910, 0, 'Кампании', 'N_CRMCampaign', 'Comp_Id;Id',
'SELECT N_CRMCampaign.Id, N_CRMCampaign.Comp_Id, N_CRMCampaign.Name, N_CRMCampaign.Status, N_CRMCampaign.Type,
       N_CRMCampaign.StartDate, N_CRMCampaign.EndDate, N_CRMCampaign.Budget, N_CRMCampaign.ExpectedRevenue,
       N_SalesPerson.Name AS SalesPerson_Name
FROM N_CRMCampaign WITH(NOLOCK)
LEFT JOIN N_SalesPerson WITH(NOLOCK) ON N_SalesPerson.Comp_Id = N_CRMCampaign.Comp_Id
                                    AND N_SalesPerson.Id = N_CRMCampaign.SalesPerson_Id
WHERE N_CRMCampaign.Comp_Id = @Comp_Id', 'N_CRMCampaign.Id'),
    (2911, 2911, 0, 'Кампания', 'N_CRMCampaign', 'Comp_Id;Id',
'SELECT N_CRMCampaign.*, N_SalesPerson.Name AS SalesPerson_Name
FROM N_CRMCampaign WITH(NOLOCK)
LEFT JOIN N_SalesPerson WITH(NOLOCK) ON N_SalesPerson.Comp_Id = N_CRMCampaign.Comp_Id
                                    AND N_SalesPerson.Id = N_CRMCampaign.SalesPerson_Id
WHERE N_CRMCampaign.Comp_Id = @Comp_Id', 'N_CRMCampaign.Id'),
    (2912, 2911, 1, 'Редове на кампания', 'R_CRMCampaignLine', 'Id',
'SELECT R_CRMCampaignLine.*
FROM R_CRMCampaignLine WITH(NOLOCK)
WHERE R_CRMCampaignLine.Comp_Id = @Comp_Id', 'Line_No'),
    (2940, 2940, 0, 'Екипи', 'N_CRMTeam', 'Id',
'SELECT N_CRMTeam.Id, N_CRMTeam.Comp_Id, N_CRMTeam.Caption, N_CRMTeam.Description,
       N_SalesPerson.Name AS SalesPerson_Name
FROM N_CRMTeam WITH(NOLOCK)
LEFT JOIN N_SalesPerson WITH(NOLOCK) ON N_SalesPerson.Comp_Id = N_CRMTeam.Comp_Id
                                    AND N_SalesPerson.Id = N_CRMTeam.SalesPerson_Id
WHERE N_CRMTeam.Comp_Id = @Comp_Id', 'N_CRMTeam.Caption'),
    (2941, 2941, 0, 'Екип', 'N_CRMTeam', 'Id',
'SELECT N_CRMTeam.*, N_SalesPerson.Name AS SalesPerson_Name
FROM N_CRMTeam WITH(NOLOCK)
LEFT JOIN N_SalesPerson WITH(NOLOCK) ON N_SalesPerson.Comp_Id = N_CRMTeam.Comp_Id
                                    AND N_SalesPerson.Id = N_CRMTeam.SalesPerson_Id
WHERE N_CRMTeam.Comp_Id = @Comp_Id', 'N_CRMTeam.Id'),
    (2950, 2950, 0, 'Настройка на CRM', 'C_CRMSetup', 'Id',
'SELECT C_CRMSetup.*
FROM C_CRMSetup WITH(NOLOCK)
WHERE C_CRMSetup.Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (390, 320, 11, 2910, 'Кампании', 'Campaigns', 10),
    (391, 320, 11, 2911, 'Кампания', 'Campaign', 11),
    (392, 320, 11, 2940, 'Екипи', 'Teams', 12),
    (393, 320, 11, 2941, 'Екип', 'Team', 13),
    (394, 320, 11, 2950, 'Настройка на CRM', 'CRM setup', 14);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (2910, 2911, 2940, 2941, 2950)) f;
-- The sales people keep campaigns and teams and read the setup.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'SALES', f.Id, 1, CASE WHEN f.Id = 2950 THEN 0 ELSE 1 END, CASE WHEN f.Id = 2950 THEN 0 ELSE 1 END,
       CASE WHEN f.Id = 2950 THEN 0 ELSE 1 END, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (2910, 2911, 2940, 2941, 2950)) f;

INSERT INTO N_CRMCampaign (Id, Comp_Id, Name, SalesPerson_Id, Status, Type, StartDate, EndDate, CreateDate, Objective,
                           Budget, ExpectedRevenue, ActualCost, ExpectedCost, C_User_Id, C_datetime) VALUES
    ('КМ000001', '1', 'Пролетна промоция на стелажи', 'ТП-01', 1, 1, '20240301', '20240430', '20240225',
     'Нови клиенти за складово оборудване', 5000, 40000, 1200, 4500, 'DEMO', '20240225'),
    ('КМ000001', '2', 'Фирмени автопаркове 2024', 'ПК-01', 1, 0, '20240201', '20240630', '20240125',
     'Договори за фирмени автомобили', 12000, 300000, 3000, 10000, 'SYSADMIN', '20240125');
INSERT INTO R_CRMCampaignLine (Id, Comp_Id, Master_Id, Line_No, TargetList_Id, Description, PlannedDate, Cost) VALUES
    ('CL-1-0001', '1', 'КМ000001', 1, 'TL-1-0001', 'Писма до целевия списък', '20240305', 300),
    ('CL-1-0002', '1', 'КМ000001', 2, NULL, 'Щанд на изложението', '20240320', 900),
    ('CL-2-0001', '2', 'КМ000001', 1, 'TL-2-0001', 'Покани за тест драйв', '20240210', 3000);
INSERT INTO N_CRMTeam (Id, Comp_Id, Caption, SalesPerson_Id, Description, C_User_Id, C_datetime) VALUES
    ('TEAM-1-1', '1', 'Северна България', 'ТП-02', 'Варна, Русе и областите им', 'SYSADMIN', '20240110'),
    ('TEAM-2-1', '2', 'Фирмени клиенти', 'ПК-01', 'Автопаркове и лизинг', 'SYSADMIN', '20240110');

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_CRMCampaignWithoutCode', 'В настройката на CRM няма серия за кампании. Въведете код на кампанията.',
     'The CRM setup has no series for campaigns. Type the campaign''s code.'),
    ('err_CRMCampaignSeries', 'Не може да се вземе следващ номер от серията за кампании.',
     'The next number of the campaigns'' series could not be taken.');
