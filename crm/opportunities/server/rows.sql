-- The CRM opportunities: their list (2890) and card (2891), menu nodes of the folder "CRM", the rights of the demo
-- roles and demo opportunities of both companies.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2890, 'Възможности', 'Opportunities', NULL, 'TfBrOpportunity', NULL, 0),
    (2891, 'Възможност', 'Opportunity', NULL, 'TfEdOpportunity', 'OpportunityName', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2890, 2890, 0, 'Възможности', 'N_CRMOpportunity', 'Id',
'SELECT N_CRMOpportunity.Id, N_CRMOpportunity.Comp_Id, N_CRMOpportunity.OpportunityName, N_CRMOpportunity.Type,
       N_CRMOpportunity.SalesStage, N_CRMOpportunity.RelatedToType, N_CRMOpportunity.RelatedToType_Id,
       N_CRMOpportunity.RelatedToType_Name, N_CRMOpportunity.ExpectedCloseDate, N_CRMOpportunity.Amount,
       N_CRMOpportunity.Currency_Id, N_CRMOpportunity.Probability, N_SalesPerson.Name AS N_SalesPerson_Name
FROM N_CRMOpportunity WITH(NOLOCK)
LEFT JOIN N_SalesPerson WITH(NOLOCK) ON N_SalesPerson.Comp_Id = N_CRMOpportunity.Comp_Id
                                    AND N_SalesPerson.Id = N_CRMOpportunity.SalesPerson_Id
WHERE N_CRMOpportunity.Comp_Id = @Comp_Id', 'ExpectedCloseDate'),
    (2891, 2891, 0, 'Възможност', 'N_CRMOpportunity', 'Id',
'SELECT N_CRMOpportunity.*, N_SalesPerson.Name AS N_SalesPerson_Name, N_CRMCampaign.Name AS N_CRMCampaign_Name
FROM N_CRMOpportunity WITH(NOLOCK)
LEFT JOIN N_SalesPerson WITH(NOLOCK) ON N_SalesPerson.Comp_Id = N_CRMOpportunity.Comp_Id
                                    AND N_SalesPerson.Id = N_CRMOpportunity.SalesPerson_Id
LEFT JOIN N_CRMCampaign WITH(NOLOCK) ON N_CRMCampaign.Comp_Id = N_CRMOpportunity.Comp_Id
                                    AND N_CRMCampaign.Id = N_CRMOpportunity.Campaign_Id
WHERE N_CRMOpportunity.Comp_Id = @Comp_Id', 'N_CRMOpportunity.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (325, 320, 11, 2890, 'Възможности', 'Opportunities', 4),
    (326, 320, 11, 2891, 'Възможност', 'Opportunity', 5);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 1, 1,
       CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT Id FROM S_FormList WHERE Id IN (2890, 2891)) f;

INSERT INTO N_CRMOpportunity (Id, Comp_Id, OpportunityName, Type, SalesPerson_Id, LeadSource, RelatedToType,
                              RelatedToType_Id, RelatedToType_Name, Campaign_Id, ExpectedCloseDate, SalesStage,
                              NextStep, Amount, Currency_Id, Probability, Description, C_User_Id, C_datetime) VALUES
    ('OPP-1-0001', '1', 'Стелажи за новия склад', 1, 'ТП-01', 'Изложение', 1, 'КТ000001', 'Николай Петров Стоянов',
     'КМ000001', '20240430', 2, 'Оферта до края на март', 18500, 'BGN', 60, NULL, 'IVAN', '20240305'),
    ('OPP-1-0002', '1', 'Годишен договор за доставки', 0, 'ТП-02', 'Препоръка', 0, '2', 'Стройинвест Варна АД',
     NULL, '20240630', 1, 'Среща за условията', 52000, 'BGN', 35, NULL, 'DEMO', '20240312'),
    ('OPP-2-0001', '2', 'Пет автомобила за автопарка', 1, 'ПК-01', 'Автосалон', 1, 'КТ000001', 'Петър Славов Димов',
     NULL, '20240531', 2, 'Тест драйв на два модела', 160000, 'BGN', 50, NULL, 'NIKOLAY', '20240314');
