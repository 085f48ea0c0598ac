-- The service offers: the list (860230, menu "Дилърска версия" → "Сервиз" → "Сервизни оферти", node 236) and the
-- card (860231), their queries (the offer with its customers, vehicle and sub-document, and the vehicle's data the
-- side panel shows; its lines with their item's unit cost and their service's group) and the rights (the sales role
-- all but the properties', the administrators all).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (860230, 'Сервизни оферти', 'Service offers', NULL, 'TfBaseBrowseCard', NULL, 0),
    (860231, 'Сервизна оферта', 'Service offer', NULL, 'TfEdServiceOrderOfferVostrel', 'DocumentNo;N_Contragent_Name',
     0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (860230, 860230, 0, 'Сервизни оферти', 'D_ServiceOrderOfferHeader', 'Id',
'SELECT D_ServiceOrderOfferHeader.Id, D_ServiceOrderOfferHeader.Comp_Id, D_ServiceOrderOfferHeader.BusinessGroup_Id,
       D_ServiceOrderOfferHeader.DocumentNo, D_ServiceOrderOfferHeader.DocumentDate,
       D_ServiceOrderOfferHeader.OfferStatus,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND c.Id = D_ServiceOrderOfferHeader.Contragent_Id) AS Cntr_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND c.Id = D_ServiceOrderOfferHeader.Contragent_Id) AS Cntr_Name,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_RegistrationNo,
       (SELECT s.SerialNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_SerialNo,
       (SELECT m.DocumentNo FROM D_MainServiceOrder m WITH(NOLOCK) WHERE m.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND m.Id = D_ServiceOrderOfferHeader.ServiceMaster_Id) AS MainDocument_No,
       D_ServiceOrderOfferHeader.TotalValue, D_ServiceOrderOfferHeader.TotalVAT, D_ServiceOrderOfferHeader.Currency_Id,
       D_ServiceOrderOfferHeader.Contragent_Id, D_ServiceOrderOfferHeader.SrvItem_Id,
       D_ServiceOrderOfferHeader.C_User_Id
FROM D_ServiceOrderOfferHeader WITH(NOLOCK)
WHERE D_ServiceOrderOfferHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (860231, 860231, 0, 'Сервизна оферта', 'D_ServiceOrderOfferHeader', 'Id',
'SELECT D_ServiceOrderOfferHeader.*,
       (SELECT m.DocumentNo FROM D_MainServiceOrder m WITH(NOLOCK) WHERE m.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND m.Id = D_ServiceOrderOfferHeader.ServiceMaster_Id) AS MainDocument_No,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND c.Id = D_ServiceOrderOfferHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND c.Id = D_ServiceOrderOfferHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND c.Id = D_ServiceOrderOfferHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND c.Id = D_ServiceOrderOfferHeader.InvToContragent_Id) AS InvCntr_Name,
       (SELECT c.Bulstat FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND c.Id = D_ServiceOrderOfferHeader.InvToContragent_Id) AS InvCntr_Bulstat,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_RegistrationNo,
       (SELECT s.SerialNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_SerialNo,
       (SELECT s.Description FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_Description,
       (SELECT s.Make_Id FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_Make_Id,
       (SELECT s.Model_Id FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_Model_Id,
       (SELECT d.Id FROM N_SubDocument d WITH(NOLOCK) WHERE d.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND d.Id = D_ServiceOrderOfferHeader.DocSubType_Id) AS N_SubDocument_Code,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND c.Id = D_ServiceOrderOfferHeader.Contragent_Id) AS Cntr_Code,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND c.Id = D_ServiceOrderOfferHeader.InvToContragent_Id) AS InvCntr_Code,
       (SELECT mk.MakeDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Make mk WITH(NOLOCK) ON mk.Comp_Id = s.Comp_Id
           AND mk.Id = s.Make_Id WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_MakeAndModel_MakeDescr,
       (SELECT md.ModelDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Model md WITH(NOLOCK) ON md.Comp_Id = s.Comp_Id
           AND md.Id = s.Model_Id WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_Model_ModelDescr,
       (SELECT md.SubModelDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Model md WITH(NOLOCK) ON md.Comp_Id = s.Comp_Id
           AND md.Id = s.Model_Id WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_Model_SubModelDescr,
       (SELECT s._EngineNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_EngineNo,
       (SELECT s.LastServiceDate FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_LastServiceDate,
       (SELECT s.CounterValue FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_CounterValue,
       (SELECT s.WarningNote FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id
           AND s.Id = D_ServiceOrderOfferHeader.SrvItem_Id) AS N_SrvItem_WarningNote
FROM D_ServiceOrderOfferHeader WITH(NOLOCK)
WHERE D_ServiceOrderOfferHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    -- Its lines: the parts on the page "Артикули", the labour (Type 3) on "Услуги".
    (860233, 860231, 1, 'Редове на сервизна оферта', 'D_ServiceOrderOfferLine', 'Id',
'SELECT D_ServiceOrderOfferLine.*,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ServiceOrderOfferLine.Comp_Id
           AND i.Id = D_ServiceOrderOfferLine.Code AND D_ServiceOrderOfferLine.Type = 1) AS N_Item_UnitCost,
       (SELECT sv.ServiceGroup_Id FROM N_Service sv WITH(NOLOCK) WHERE sv.Comp_Id = D_ServiceOrderOfferLine.Comp_Id
           AND sv.Id = D_ServiceOrderOfferLine.Code AND D_ServiceOrderOfferLine.Type = 3) AS N_Service_ServiceGroup_Id
FROM D_ServiceOrderOfferLine WITH(NOLOCK)
WHERE D_ServiceOrderOfferLine.Comp_Id = @Comp_Id AND ifnull(D_ServiceOrderOfferLine.Type, 1) <> 3', 'Line_No'),
    (860234, 860231, 2, 'Услуги на сервизна оферта', 'D_ServiceOrderOfferLine', 'Id',
'SELECT D_ServiceOrderOfferLine.*,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ServiceOrderOfferLine.Comp_Id
           AND i.Id = D_ServiceOrderOfferLine.Code AND D_ServiceOrderOfferLine.Type = 1) AS N_Item_UnitCost,
       (SELECT sv.ServiceGroup_Id FROM N_Service sv WITH(NOLOCK) WHERE sv.Comp_Id = D_ServiceOrderOfferLine.Comp_Id
           AND sv.Id = D_ServiceOrderOfferLine.Code AND D_ServiceOrderOfferLine.Type = 3) AS N_Service_ServiceGroup_Id
FROM D_ServiceOrderOfferLine WITH(NOLOCK)
WHERE D_ServiceOrderOfferLine.Comp_Id = @Comp_Id AND D_ServiceOrderOfferLine.Type = 3', 'Line_No'),
-- The workshop card's diagnostics dataset: an offer keeps none (its check list page is not shown).
    (860235, 860231, 3, 'Диагностика на сервизна оферта', 'D_ServiceOrderDiagnostic', 'Id',
'SELECT D_ServiceOrderDiagnostic.*
FROM D_ServiceOrderDiagnostic WITH(NOLOCK)
WHERE D_ServiceOrderDiagnostic.Comp_Id = @Comp_Id AND 1 = 0', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (236, 230, 6, 860230, 'Сервизни оферти', 'Service offers', 2);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, 1, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT 860230 AS Id UNION ALL SELECT 860231) f;

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('queReCalculateDiscount', 'Да се преизчислят ли цените и отстъпките на редовете?',
     'Re-price the lines and their discounts?');
