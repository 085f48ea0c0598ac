-- The work order list (860050): its catalogue row, its queries (the headers with their reception, vehicle and
-- customers; the lines of the current order), its menu node under the dealer edition's folder "Сервиз".
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (860050, 'Работни карти', 'Work orders', NULL, 'TfBrServiceOrderVostrel', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (860050, 860050, 0, 'Работни карти', 'D_ServiceOrderHeader', 'Id',
'SELECT D_ServiceOrderHeader.*,
       (SELECT m.DocumentNo FROM D_MainServiceOrder m WITH(NOLOCK) WHERE m.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND m.Id = D_ServiceOrderHeader.ServiceMaster_Id) AS MainDocument_No,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS Cntr_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS Cntr_Name,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Name,
       (SELECT c.Bulstat FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Bulstat,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_RegistrationNo,
       (SELECT s.SerialNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_SerialNo,
       (SELECT s.Description FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_Description
FROM D_ServiceOrderHeader WITH(NOLOCK)
WHERE D_ServiceOrderHeader.Comp_Id = @Comp_Id AND D_ServiceOrderHeader.ServiceMaster_Id IS NOT NULL',
     'DocumentDate, DocumentNo'),
    (860052, 860050, 1, 'Редове на работна карта', 'D_ServiceOrderLine', 'Id',
'SELECT D_ServiceOrderLine.*
FROM D_ServiceOrderLine WITH(NOLOCK)
WHERE D_ServiceOrderLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (230, 220, 6, 0, 'Сервиз', 'Workshop', 10),
    (231, 230, 6, 860050, 'Работни карти', 'Work orders', 0);

-- The work order card (860051): its catalogue row and its queries (the header with its reception, customers and
-- vehicle; its lines with their item's unit cost).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (860051, 'Работна карта', 'Work order', NULL, 'TfEdServiceOrderVostrel', 'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (860051, 860051, 0, 'Работна карта', 'D_ServiceOrderHeader', 'Id',
'SELECT D_ServiceOrderHeader.*,
       (SELECT m.DocumentNo FROM D_MainServiceOrder m WITH(NOLOCK) WHERE m.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND m.Id = D_ServiceOrderHeader.ServiceMaster_Id) AS MainDocument_No,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Name,
       (SELECT c.Bulstat FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Bulstat,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_RegistrationNo,
       (SELECT s.SerialNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_SerialNo,
       (SELECT s.Description FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_Description,
       (SELECT d.Id FROM N_SubDocument d WITH(NOLOCK) WHERE d.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND d.Id = D_ServiceOrderHeader.DocSubType_Id) AS N_SubDocument_Code,
       (SELECT t.SaleWithUnitCost FROM N_ServiceOrderType t WITH(NOLOCK) WHERE t.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND t.Id = D_ServiceOrderHeader.ServiceOrderType_Id) AS SrvType_SaleWithUnitCost,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS Cntr_Code,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Code,
       (SELECT mk.MakeDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Make mk WITH(NOLOCK) ON mk.Comp_Id = s.Comp_Id
           AND mk.Id = s.Make_Id WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_MakeAndModel_MakeDescr,
       (SELECT md.ModelDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Model md WITH(NOLOCK) ON md.Comp_Id = s.Comp_Id
           AND md.Id = s.Model_Id WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_Model_ModelDescr,
       (SELECT md.SubModelDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Model md WITH(NOLOCK) ON md.Comp_Id = s.Comp_Id
           AND md.Id = s.Model_Id WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_Model_SubModelDescr,
       (SELECT s._EngineNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_EngineNo,
       (SELECT s.LastServiceDate FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_LastServiceDate,
       (SELECT s.CounterValue FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_CounterValue,
       (SELECT s.WarningNote FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_WarningNote,
       (SELECT t.SaleWithUnitCost FROM N_ServiceOrderType t WITH(NOLOCK) WHERE t.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND t.Id = D_ServiceOrderHeader.ServiceOrderType_Id) AS SrvType_SaleWithUnitCost,
       (SELECT z.UserId FROM D_ServiceOrderORZ z WITH(NOLOCK) WHERE z.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND z.ServiceOrder_Id = D_ServiceOrderHeader.Id) AS D_ServiceOrderORZ_UserId,
       (SELECT z.DateChecked FROM D_ServiceOrderORZ z WITH(NOLOCK) WHERE z.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND z.ServiceOrder_Id = D_ServiceOrderHeader.Id) AS D_ServiceOrderORZ_DateChecked
FROM D_ServiceOrderHeader WITH(NOLOCK)
WHERE D_ServiceOrderHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    -- Its lines: the parts (and the account lines) on the page "Артикули", the labour (Type 3) and the advances
    -- deducted (account lines naming an advance) on "Услуги".
    (860053, 860051, 1, 'Редове на работна карта', 'D_ServiceOrderLine', 'Id',
'SELECT D_ServiceOrderLine.*,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ServiceOrderLine.Comp_Id
           AND i.Id = D_ServiceOrderLine.Code AND D_ServiceOrderLine.Type = 1) AS N_Item_UnitCost,
       (SELECT sv.ServiceGroup_Id FROM N_Service sv WITH(NOLOCK) WHERE sv.Comp_Id = D_ServiceOrderLine.Comp_Id
           AND sv.Id = D_ServiceOrderLine.Code AND D_ServiceOrderLine.Type = 3) AS N_Service_ServiceGroup_Id
FROM D_ServiceOrderLine WITH(NOLOCK)
WHERE D_ServiceOrderLine.Comp_Id = @Comp_Id AND ifnull(D_ServiceOrderLine.Type, 1) <> 3
  AND NOT (ifnull(D_ServiceOrderLine.Type, 1) = 2 AND ifnull(trim(D_ServiceOrderLine.AccountDimension_Id), '''') <> '''')',
     'Line_No'),
    (860054, 860051, 2, 'Услуги на работна карта', 'D_ServiceOrderLine', 'Id',
'SELECT D_ServiceOrderLine.*,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ServiceOrderLine.Comp_Id
           AND i.Id = D_ServiceOrderLine.Code AND D_ServiceOrderLine.Type = 1) AS N_Item_UnitCost,
       (SELECT sv.ServiceGroup_Id FROM N_Service sv WITH(NOLOCK) WHERE sv.Comp_Id = D_ServiceOrderLine.Comp_Id
           AND sv.Id = D_ServiceOrderLine.Code AND D_ServiceOrderLine.Type = 3) AS N_Service_ServiceGroup_Id
FROM D_ServiceOrderLine WITH(NOLOCK)
WHERE D_ServiceOrderLine.Comp_Id = @Comp_Id AND (D_ServiceOrderLine.Type = 3
  OR (D_ServiceOrderLine.Type = 2 AND ifnull(trim(D_ServiceOrderLine.AccountDimension_Id), '''') <> ''''))', 'Line_No'),
-- The workshop card's diagnostics dataset, which the edition's card (no check list page) reads empty.
    (860055, 860051, 3, 'Диагностика на работна карта', 'D_ServiceOrderDiagnostic', 'Id',
'SELECT D_ServiceOrderDiagnostic.*
FROM D_ServiceOrderDiagnostic WITH(NOLOCK)
WHERE D_ServiceOrderDiagnostic.Comp_Id = @Comp_Id AND 1 = 0', 'Line_No');

-- The complaints: the list (860370, menu "Дилърска версия" → "Сервиз" → "Рекламации", node 232) and the card
-- (860371), their queries (the complaint with its customer and vehicle), the rights (the sales role all but the
-- properties', the administrators all) and the card's texts.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (860370, 'Рекламации', 'Customer complaints', NULL, 'TfBaseBrowseCard', NULL, 0),
    (860371, 'Рекламация', 'Customer complaint', NULL, 'TfEdReclamationVostrel', 'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (860370, 860370, 0, 'Рекламации', 'D_ReclamationsVostrel', 'Id',
'SELECT D_ReclamationsVostrel.*,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ReclamationsVostrel.Comp_Id
           AND c.Id = D_ReclamationsVostrel.Contragent_Id) AS N_Contragent_Name,
       (SELECT s.SerialNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ReclamationsVostrel.Comp_Id
           AND s.Id = D_ReclamationsVostrel.SrvItem_Id) AS N_SrvItem_SerialNo,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ReclamationsVostrel.Comp_Id
           AND s.Id = D_ReclamationsVostrel.SrvItem_Id) AS N_SrvItem_RegistrationNo
FROM D_ReclamationsVostrel WITH(NOLOCK)
WHERE D_ReclamationsVostrel.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (860371, 860371, 0, 'Рекламация', 'D_ReclamationsVostrel', 'Id',
'SELECT D_ReclamationsVostrel.*,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ReclamationsVostrel.Comp_Id
           AND c.Id = D_ReclamationsVostrel.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.Address FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ReclamationsVostrel.Comp_Id
           AND c.Id = D_ReclamationsVostrel.Contragent_Id) AS N_Contragent_Address,
       (SELECT s.SerialNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ReclamationsVostrel.Comp_Id
           AND s.Id = D_ReclamationsVostrel.SrvItem_Id) AS N_SrvItem_SerialNo,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ReclamationsVostrel.Comp_Id
           AND s.Id = D_ReclamationsVostrel.SrvItem_Id) AS N_SrvItem_RegistrationNo,
       (SELECT s.Description FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ReclamationsVostrel.Comp_Id
           AND s.Id = D_ReclamationsVostrel.SrvItem_Id) AS ModelDescr
FROM D_ReclamationsVostrel WITH(NOLOCK)
WHERE D_ReclamationsVostrel.Comp_Id = @Comp_Id', 'DocumentNo');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (232, 230, 6, 860370, 'Рекламации', 'Customer complaints', 1);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, 1, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT 860370 AS Id UNION ALL SELECT 860371) f;

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_SaveFirst_VKLD', 'Първо запишете документа!', 'Save the document first!');
