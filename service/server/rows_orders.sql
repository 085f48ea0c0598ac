-- The service orders: their list (10480) with the lines of the current order, their card (10481), the posted orders'
-- list (10490) and card (10491); their queries, menu nodes under "Сервиз", the rights of the demo roles and the texts
-- the posting and the annulment refuse with. The open demo orders are rows.sql's.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10480, 'Сервизни поръчки', 'Service orders', NULL, 'TfBrServiceOrder', NULL, 0),
    (10481, 'Сервизна поръчка', 'Service order', NULL, 'TfEdServiceOrder', 'DocumentNo;N_Contragent_Name', 0),
    (10490, 'Приключени сервизни поръчки', 'Posted service orders', NULL, 'TfBrPostSrvItemOrder', NULL, 0),
    (10491, 'Приключена сервизна поръчка', 'Posted service order', NULL, 'TfEdPostSrvItemOrder',
     'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10480, 10480, 0, 'Сервизни поръчки', 'D_ServiceOrderHeader', 'Id',
'SELECT D_ServiceOrderHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_RegistrationNo,
       (SELECT s.Description FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_Description,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Bulstat
FROM D_ServiceOrderHeader WITH(NOLOCK)
WHERE D_ServiceOrderHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10485, 10480, 1, 'Редове на сервизна поръчка', 'D_ServiceOrderLine', 'Id',
'SELECT D_ServiceOrderLine.*
FROM D_ServiceOrderLine WITH(NOLOCK)
WHERE D_ServiceOrderLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10481, 10481, 0, 'Сервизна поръчка', 'D_ServiceOrderHeader', 'Id',
'SELECT D_ServiceOrderHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_RegistrationNo,
       (SELECT s.Description FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_Description,
       (SELECT s.SerialNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_SerialNo,
       (SELECT d.Id FROM N_SubDocument d WITH(NOLOCK) WHERE d.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND d.Id = D_ServiceOrderHeader.DocSubType_Id) AS N_SubDocument_Code,
       (SELECT d.Name FROM N_SubDocument d WITH(NOLOCK) WHERE d.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND d.Id = D_ServiceOrderHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT t.GenBusPostGroup_Id FROM N_ServiceOrderType t WITH(NOLOCK) WHERE t.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND t.Id = D_ServiceOrderHeader.ServiceOrderType_Id) AS SrvType_GenBusPostGroup_Id,
       (SELECT c.Gen_Bus_PostingGroup FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Gen_Bus_PostingGroup,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Bulstat,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Name,
       (SELECT s.WarningNote FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_WarningNote,
       (SELECT s.Make_Id FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_Make_Id,
       (SELECT s.Model_Id FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_Model_Id,
       (SELECT t.SaleWithUnitCost FROM N_ServiceOrderType t WITH(NOLOCK) WHERE t.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND t.Id = D_ServiceOrderHeader.ServiceOrderType_Id) AS SrvType_SaleWithUnitCost,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.Contragent_Id) AS Cntr_Code,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_ServiceOrderHeader.Comp_Id
           AND c.Id = D_ServiceOrderHeader.InvToContragent_Id) AS InvCntr_Name,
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
           AND s.Id = D_ServiceOrderHeader.SrvItem_Id) AS N_SrvItem_CounterValue
FROM D_ServiceOrderHeader WITH(NOLOCK)
WHERE D_ServiceOrderHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10486, 10481, 1, 'Редове на сервизна поръчка', 'D_ServiceOrderLine', 'Id',
'SELECT D_ServiceOrderLine.*,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ServiceOrderLine.Comp_Id
           AND i.Id = D_ServiceOrderLine.Code AND D_ServiceOrderLine.Type = 1) AS N_Item_UnitCost,
       (SELECT sv.ServiceGroup_Id FROM N_Service sv WITH(NOLOCK) WHERE sv.Comp_Id = D_ServiceOrderLine.Comp_Id
           AND sv.Id = D_ServiceOrderLine.Code AND D_ServiceOrderLine.Type = 3) AS N_Service_ServiceGroup_Id,
       (SELECT g.Description FROM D_ServiceOrderLinesDescription g WITH(NOLOCK)
         WHERE g.Comp_Id = D_ServiceOrderLine.Comp_Id AND g.Master_id = D_ServiceOrderLine.Master_Id
           AND g.Id = D_ServiceOrderLine.LinesDscr_id) AS LinesDscr
FROM D_ServiceOrderLine WITH(NOLOCK)
WHERE D_ServiceOrderLine.Comp_Id = @Comp_Id AND ifnull(D_ServiceOrderLine.Type, 1) <> 3', 'Line_No'),
-- The card's labour lines (Type 3), on its page "Услуги".
    (10487, 10481, 2, 'Услуги на сервизна поръчка', 'D_ServiceOrderLine', 'Id',
'SELECT D_ServiceOrderLine.*,
       (SELECT sv.ServiceGroup_Id FROM N_Service sv WITH(NOLOCK) WHERE sv.Comp_Id = D_ServiceOrderLine.Comp_Id
           AND sv.Id = D_ServiceOrderLine.Code) AS N_Service_ServiceGroup_Id,
       (SELECT g.Description FROM D_ServiceOrderLinesDescription g WITH(NOLOCK)
         WHERE g.Comp_Id = D_ServiceOrderLine.Comp_Id AND g.Master_id = D_ServiceOrderLine.Master_Id
           AND g.Id = D_ServiceOrderLine.LinesDscr_id) AS LinesDscr,
       (SELECT r.Description FROM N_Resource r WITH(NOLOCK) WHERE r.Comp_Id = D_ServiceOrderLine.Comp_Id
           AND r.Id = D_ServiceOrderLine.Resource_Id) AS N_Resource_Descr
FROM D_ServiceOrderLine WITH(NOLOCK)
WHERE D_ServiceOrderLine.Comp_Id = @Comp_Id AND D_ServiceOrderLine.Type = 3', 'Line_No'),
-- The card's diagnostics, under the check list of its page "Преглед и диагностика".
    (10488, 10481, 3, 'Диагностика на сервизна поръчка', 'D_ServiceOrderDiagnostic', 'Id',
'SELECT D_ServiceOrderDiagnostic.*
FROM D_ServiceOrderDiagnostic WITH(NOLOCK)
WHERE D_ServiceOrderDiagnostic.Comp_Id = @Comp_Id', 'Line_No'),
    (10490, 10490, 0, 'Приключени сервизни поръчки', 'D_PostServiceOrderHeader', 'Id',
'SELECT D_PostServiceOrderHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND c.Id = D_PostServiceOrderHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND c.Id = D_PostServiceOrderHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND s.Id = D_PostServiceOrderHeader.SrvItem_Id) AS N_SrvItem_RegistrationNo
FROM D_PostServiceOrderHeader WITH(NOLOCK)
WHERE D_PostServiceOrderHeader.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo'),
    (10492, 10490, 1, 'Редове на приключена сервизна поръчка', 'D_PostServiceOrderLine', 'Id',
'SELECT D_PostServiceOrderLine.*
FROM D_PostServiceOrderLine WITH(NOLOCK)
WHERE D_PostServiceOrderLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10491, 10491, 0, 'Приключена сервизна поръчка', 'D_PostServiceOrderHeader', 'Id',
'SELECT D_PostServiceOrderHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND c.Id = D_PostServiceOrderHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND c.Id = D_PostServiceOrderHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND c.Id = D_PostServiceOrderHeader.Contragent_Id) AS Cntr_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND c.Id = D_PostServiceOrderHeader.Contragent_Id) AS Cntr_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND c.Id = D_PostServiceOrderHeader.Contragent_Id) AS Cntr_Bulstat,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND c.Id = coalesce(D_PostServiceOrderHeader.InvToContragent_Id, D_PostServiceOrderHeader.Contragent_Id)) AS Inv_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND c.Id = coalesce(D_PostServiceOrderHeader.InvToContragent_Id, D_PostServiceOrderHeader.Contragent_Id)) AS Inv_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND c.Id = coalesce(D_PostServiceOrderHeader.InvToContragent_Id, D_PostServiceOrderHeader.Contragent_Id)) AS Inv_Bulstat,
       (SELECT s.RegistrationNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND s.Id = D_PostServiceOrderHeader.SrvItem_Id) AS N_SrvItem_RegistrationNo,
       (SELECT s.Description FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND s.Id = D_PostServiceOrderHeader.SrvItem_Id) AS N_SrvItem_Description,
       (SELECT s.SerialNo FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND s.Id = D_PostServiceOrderHeader.SrvItem_Id) AS N_SrvItem_SerialNo,
       (SELECT m.MakeDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Make m WITH(NOLOCK) ON m.Comp_Id = s.Comp_Id
           AND m.Id = s.Make_Id WHERE s.Comp_Id = D_PostServiceOrderHeader.Comp_Id AND s.Id = D_PostServiceOrderHeader.SrvItem_Id) AS N_Make_MakeDescr,
       (SELECT o.ModelDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Model o WITH(NOLOCK) ON o.Comp_Id = s.Comp_Id
           AND o.Id = s.Model_Id WHERE s.Comp_Id = D_PostServiceOrderHeader.Comp_Id AND s.Id = D_PostServiceOrderHeader.SrvItem_Id) AS N_Model_ModelDescr,
       (SELECT o.SubModelDescr FROM N_SrvItem s WITH(NOLOCK) JOIN N_Model o WITH(NOLOCK) ON o.Comp_Id = s.Comp_Id
           AND o.Id = s.Model_Id WHERE s.Comp_Id = D_PostServiceOrderHeader.Comp_Id AND s.Id = D_PostServiceOrderHeader.SrvItem_Id) AS N_Model_SubModelDescr,
       (SELECT d.Code FROM N_SubDocument d WITH(NOLOCK) WHERE d.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND d.Id = D_PostServiceOrderHeader.DocSubType_Id) AS N_SubDocument_Code,
       (SELECT d.Name FROM N_SubDocument d WITH(NOLOCK) WHERE d.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND d.Id = D_PostServiceOrderHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT s.ResponseTime FROM N_SrvItem s WITH(NOLOCK) WHERE s.Comp_Id = D_PostServiceOrderHeader.Comp_Id
           AND s.Id = D_PostServiceOrderHeader.SrvItem_Id) AS DefaultResponseTime
FROM D_PostServiceOrderHeader WITH(NOLOCK)
WHERE D_PostServiceOrderHeader.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo'),
-- The card's pages of lines: the parts (Type 1, also what a sale invoice made from the order takes: the sale
-- document has no service line), the labour (services and account lines), and the order's diagnostics, which the
-- posting leaves under the order's id.
    (10493, 10491, 1, 'Части на приключена сервизна поръчка', 'D_PostServiceOrderLine', 'Id',
'SELECT D_PostServiceOrderLine.*
FROM D_PostServiceOrderLine WITH(NOLOCK)
WHERE D_PostServiceOrderLine.Comp_Id = @Comp_Id AND D_PostServiceOrderLine.Type = 1', 'Line_No'),
    (10496, 10491, 2, 'Услуги на приключена сервизна поръчка', 'D_PostServiceOrderLine', 'Id',
'SELECT D_PostServiceOrderLine.*
FROM D_PostServiceOrderLine WITH(NOLOCK)
WHERE D_PostServiceOrderLine.Comp_Id = @Comp_Id AND D_PostServiceOrderLine.Type <> 1', 'Line_No'),
    (10497, 10491, 3, 'Диагностика на приключена сервизна поръчка', 'D_ServiceOrderDiagnostic', 'Id',
'SELECT D_ServiceOrderDiagnostic.*
FROM D_ServiceOrderDiagnostic WITH(NOLOCK)
WHERE D_ServiceOrderDiagnostic.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (362, 360, 5, 10480, 'Сервизни поръчки', 'Service orders', 0),
    (364, 360, 5, 10490, 'Приключени сервизни поръчки', 'Posted service orders', 2);

-- The administrators and the sellers write and finish orders; only the administrators annul posted ones; company 1's
-- store reads them.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, 1, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT 10480 AS Id UNION ALL SELECT 10481) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 0, 0, 0, 0, 1, 1, 0, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT 10490 AS Id UNION ALL SELECT 10491) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'STORE', 10480, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 10481, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 10490, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 10491, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PostSrvOrder_NoFinishRight', 'Текущият потребител няма права за приключване на сервизни поръчки (форма с код : 10481). Поръчка %1 не е приключена.',
     'The current user has no right to finish service orders (screen 10481). Order %1 is not finished.'),
    ('err_PostSrvOrder_BadKind', 'Видът на приключване %1 не е известен: поръчката не е приключена.',
     'The kind of finishing %1 is unknown: the order is not finished.'),
    ('err_PostSrvOrder_AlreadyPosted', 'Сервизната поръчка е приключена вече: документ %1.',
     'The service order is finished already: document %1.'),
    ('err_PostSrvOrder_ZeroFactor', 'Курсът на валутата на поръчка %1 е 0: поръчката не е приключена.',
     'The currency factor of order %1 is 0: the order is not finished.'),
    ('err_PostSrvOrder_NegativeDiscount', 'Ред %1 (%2) на поръчка %3 е с отрицателна отстъпка, която фактурата не приема: поръчката не е приключена.',
     'Line %1 (%2) of order %3 has a negative discount, which an invoice does not take: the order is not finished.'),
    ('err_PostSrvOrder_NoLines', 'Поръчка %1 няма редове: няма какво да се приключи.',
     'Order %1 has no lines: there is nothing to finish.'),
    ('err_PostSrvOrder_NegativeLine', 'Ред %1 (%2) на поръчка %3 е с отрицателно количество или стойност: поръчката не е приключена.',
     'Line %1 (%2) of order %3 has a negative quantity or value: the order is not finished.'),
    ('err_PostSrvOrder_Totals', 'Сумите на поръчка %1 (%2 без ДДС, %3 ДДС) не отговарят на редовете ѝ (%4 без ДДС, %5 ДДС): запишете поръчката отново. Поръчката не е приключена.',
     'The totals of order %1 (%2 net, %3 VAT) disagree with its lines (%4 net, %5 VAT): save the order again. The order is not finished.'),
    ('err_AnnulSrvOrder_NoAnnulRight', 'Текущият потребител няма права за анулиране на приключени сервизни поръчки (форма с код : 10491). Поръчка %1 не е анулирана.',
     'The current user has no right to annul posted service orders (screen 10491). Order %1 is not annulled.'),
    ('err_AnnulSrvOrder_AlreadyAnnulled', 'Поръчка %1 е анулирана вече.', 'Order %1 is annulled already.'),
    ('str_ServiceOrderPostKinds', 'Приключване с фактура и плащане,Приключване с фактура по сметка на клиента,Приключване без фактура (частите по себестойност)',
     'Finish with an invoice and payment,Finish with an invoice on the customer''s account,Finish without an invoice (parts at cost)'),
    ('c_ServiceOrderPostKind', 'Приключване на сервизна поръчка', 'Finishing a service order'),
    ('msg_ServiceOrderPosted', 'Сервизна поръчка %1 е приключена: документ %2.',
     'Service order %1 is finished: document %2.'),
    ('err_SrvOrderReceiptNotPrinted', 'Фискалният бон не е отпечатан:', 'The fiscal receipt is not printed:'),
    ('que_QTYOverAvailable', 'Наличното количество не стига за артикулите:' || char(13) || char(10) || '%s' ||
     'Желаете ли да продължите?', 'The stock does not cover these items:' || char(13) || char(10) || '%s' ||
     'Go on?'),
    ('err_QTYOverAvailable', 'Наличното количество не стига за артикулите:' || char(13) || char(10) || '%s' ||
     'Поръчката не е приключена.', 'The stock does not cover these items:' || char(13) || char(10) || '%s' ||
     'The order is not finished.'),
    ('err_SrvOrderZeroFactor', 'Курсът на валутата на поръчката е 0: поръчката не е записана.',
     'The currency factor of the order is 0: the order is not saved.'),
    ('err_SrvOrderChangedMeanwhile', 'Сервизна поръчка %1 е записана от %2 след като е отворена тук: промените не са записани. Затворете поръчката и я отворете отново.',
     'Service order %1 was saved by %2 after it was opened here: the changes are not saved. Close the order and open it again.');

-- A posting the server refused without a reason of its own.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PostDocument', 'Грешка при осчетоводяване на документ!', 'The document could not be posted!');

-- The posted service order's print form (printforms/posted-service-order.json), the one form of the posted list
-- (10490) and so of its card, and what the posting of an order prints with 10490 (Doc_Type 5: the posted order's id of
-- the posting's answer), for both demo companies whatever the order's sub-document. It reads the posted order and its
-- lines through the queries 10494 and 10495, filtered by the printed order's id; the check list comes as the report
-- parameters X12 .. X44.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10494, 10494, -1, 'Приключена сервизна поръчка за печат', 'D_PostServiceOrderHeader', 'Id',
'SELECT D_PostServiceOrderHeader.Id, D_PostServiceOrderHeader.DocumentNo, D_PostServiceOrderHeader.OrderNo,
       D_PostServiceOrderHeader.DocumentDate, D_PostServiceOrderHeader.PostingDate,
       D_PostServiceOrderHeader.CounterValue, D_PostServiceOrderHeader.TotalValue_LCY,
       D_PostServiceOrderHeader.VATValue_LCY, D_PostServiceOrderHeader.TotalVAT_LCY,
       c.Name AS N_Contragent_Name, c.BULSTAT AS N_Contragent_BulStat,
       s.Description AS N_SrvItem_Description, s.RegistrationNo AS N_SrvItem_RegistrationNo
FROM D_PostServiceOrderHeader WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = D_PostServiceOrderHeader.Contragent_Id
LEFT JOIN N_SrvItem s WITH(NOLOCK) ON s.Id = D_PostServiceOrderHeader.SrvItem_Id
     AND s.Comp_Id = D_PostServiceOrderHeader.Comp_Id
WHERE D_PostServiceOrderHeader.Comp_Id = @Comp_Id', NULL),
    (10495, 10495, -1, 'Редове на приключена сервизна поръчка за печат', 'D_PostServiceOrderLine', 'Id',
'SELECT D_PostServiceOrderLine.Master_Id, D_PostServiceOrderLine.Line_No, D_PostServiceOrderLine.Code,
       D_PostServiceOrderLine.Description, D_PostServiceOrderLine.Quantity, D_PostServiceOrderLine.UnitPrice_LCY,
       D_PostServiceOrderLine.TotalValue_LCY
FROM D_PostServiceOrderLine WITH(NOLOCK)
WHERE D_PostServiceOrderLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (10490, 10490, 'Сервизна поръчка', 10490, '1', NULL, 0, 0, 1, print_form_file('posted-service-order.json')),
    (10491, 10491, 'Сервизна поръчка', 10490, '2', NULL, 0, 0, 1, print_form_file('posted-service-order.json'));

-- The invoice of an order posted with payment prints with 10120 (Doc_Type 2: the invoice's id) by the order's service
-- invoice sub-document, on the company's invoice form; the internal repairs (131) print no invoice.
INSERT INTO S_PrintDocuments (Comp_Id, SaleOrPurchase, SubDoc_Id, PF_Id, Form_id, Copies, PF_Type, Doc_Type) VALUES
    ('1', 2, '', '10490', 10490, 1, 0, 5),
    ('2', 2, '', '10491', 10490, 1, 0, 5),
    ('1', 2, '130', '10120', 10120, 1, 0, 2),
    ('2', 2, '130', '10121', 10120, 1, 0, 2);

-- The worksheet of an open order's line (2340, the order card's line menu) and the details of a posted order's line
-- (2370, the posted card's line menu): both over the lines' sub-lines, no menu node. The worksheet is written by
-- those who write orders; the posted details are only read.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2340, 'Детайли на ред от сервизна поръчка', 'Service order line worksheet', NULL, 'TfEdSrvLineWorksheet', NULL, 0),
    (2370, 'Детайли на ред от приключена сервизна поръчка', 'Posted service order line details', NULL,
     'TfBrSrvLineDetails', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2340, 2340, 0, 'Детайли на ред от сервизна поръчка', 'D_ServiceOrderLineSubDetail', 'Id',
'SELECT D_ServiceOrderLineSubDetail.*
FROM D_ServiceOrderLineSubDetail WITH(NOLOCK)
WHERE D_ServiceOrderLineSubDetail.Comp_Id = @Comp_Id', 'Line_No'),
    (2370, 2370, 0, 'Детайли на ред от приключена сервизна поръчка', 'D_ServiceOrderLineSubDetail', 'Id',
'SELECT D_ServiceOrderLineSubDetail.*
FROM D_ServiceOrderLineSubDetail WITH(NOLOCK)
WHERE D_ServiceOrderLineSubDetail.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 2340, 1, 1, 1, 1, 0, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 2370, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'STORE', 2340, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 2370, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);

-- The transfers written for an order (11750, the card's "Трансфери инфо."): a list of the catalogue's plain list
-- class over the transfers whose ServiceOrder_Id is the parameter Doc_Id; no menu node.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (11750, 'Трансфери по сервизна поръчка', 'Transfers of a service order', NULL, 'TfBaseBrowse', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11750, 11750, 0, 'Трансфери по сервизна поръчка', 'D_TransferHeader', 'Id',
'SELECT D_TransferHeader.Id, D_TransferHeader.DocumentNo, D_TransferHeader.DocumentDate,
       D_TransferHeader.Businessgroup_Id, D_TransferHeader.InTransitBGroup_Id, D_TransferHeader.RecvBGroup_Id,
       D_TransferHeader.CompletelyShiped, D_TransferHeader.CompletelyReceived, D_TransferHeader.TotalCost,
       D_TransferHeader.Comment
FROM D_TransferHeader WITH(NOLOCK)
WHERE D_TransferHeader.Comp_Id = @Comp_Id AND D_TransferHeader.ServiceOrder_Id = @Doc_Id',
     'D_TransferHeader.DocumentDate, D_TransferHeader.DocumentNo');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 11750, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'STORE', 11750, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);

-- The history of lines (11460, "История на артикули и услуги" of the order cards): a list of the catalogue's plain
-- list class over R_DetailsHistory, filtered by its opener on Master_Id (the order) and Comp_Id; no menu node. The
-- demo's open order СП00000001 of company 1 lists the two posted orders of its vehicle (СИ000002).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (11460, 'История на артикули и услуги', 'History of items and services', NULL, 'TfBaseBrowse', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11460, 11460, 0, 'История на артикули и услуги', 'R_DetailsHistory', 'Id',
'SELECT R_DetailsHistory.*
FROM R_DetailsHistory WITH(NOLOCK)
WHERE R_DetailsHistory.Comp_Id = @Comp_Id',
     'R_DetailsHistory.PostingDate DESC, R_DetailsHistory.DocumentNo, R_DetailsHistory.Line_No');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 11460, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'STORE', 11460, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);

-- The posted list's copy of an order into a new one.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_GenerateNewServiceOrder', 'Да се копира ли приключената поръчка в нова сервизна поръчка?',
     'Copy the posted order into a new service order?');

-- A new advance payment from a service order takes its bill-to customer, business group, currency, price basis
-- and payment method (the order's number goes on its line from the card).
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-10481-11051-1', '1', 'Авансово плащане от сервизна поръчка', 10481, 11051, NULL, 0),
    ('CT-10481-11051-2', '2', 'Авансово плащане от сервизна поръчка', 10481, 11051, NULL, 0);
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || m.Line_No, h.Comp_Id, h.Id, m.Line_No, 0, 0, m.Src, m.Trg
FROM S_CopyDocTemplateHeader h,
     (SELECT 1 AS Line_No, 'InvToContragent_Id' AS Src, 'Contragent_Id' AS Trg UNION ALL
      SELECT 2, 'BusinessGroup_Id', 'BusinessGroup_Id' UNION ALL
      SELECT 3, 'Currency_Id', 'Currency_Id' UNION ALL
      SELECT 4, 'CurrencyFactor', 'CurrencyFactor' UNION ALL
      SELECT 5, 'PriceIncludingVAT', 'PriceIncludingVAT' UNION ALL
      SELECT 6, 'PayMethod_Id', 'PayMethod_Id') m
WHERE h.Id IN ('CT-10481-11051-1', 'CT-10481-11051-2');

-- Posting from the order list: an order dated another day is offered today's date.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_BrSetCurrentDate_1', 'Датата на документ ', 'The date of document '),
    ('que_BrSetCurrentDate_2', ' е различна от текущата.' || char(10) || char(13) ||
     'Желаете ли да зададете текуща дата на документа?',
     ' differs from today.' || char(10) || char(13) || 'Set today''s date on the document?');

-- A sale invoice made from a posted order (its card's "Генериране на продажба", 10491 -> 10111): the customer, the
-- payment, currency and price basis, and the order's parts (its dataset 1) with their prices and discounts as the
-- invoice's lines.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-10491-10111-1', '1', 'Продажба от приключена сервизна поръчка', 10491, 10111, NULL, 0),
    ('CT-10491-10111-2', '2', 'Продажба от приключена сервизна поръчка', 10491, 10111, NULL, 0);
WITH fields (n, ds, src, trg) AS (VALUES
    (1, 0, 'Contragent_Id', 'Contragent_Id'), (2, 0, 'N_Contragent_Code', 'N_Contragent_Code'),
    (3, 0, 'N_Contragent_Name', 'N_Contragent_Name'), (4, 0, 'PayMethod_Id', 'PayMethod_Id'),
    (5, 0, 'Currency_Id', 'Currency_Id'), (6, 0, 'CurrencyFactor', 'CurrencyFactor'),
    (7, 0, 'PriceIncludingVAT', 'PriceIncludingVAT'), (8, 0, 'BusinessGroup_Id', 'BusinessGroup_Id'),
    (20, 1, 'Type', 'Type'), (21, 1, 'Code', 'Code'), (22, 1, 'Description', 'Description'),
    (23, 1, 'Measure_Id', 'Measure_Id'), (24, 1, 'Quantity', 'Quantity'), (25, 1, 'Quantity_Base', 'Quantity_Base'),
    (26, 1, 'UnitPrice', 'UnitPrice'), (27, 1, 'OriginalPrice', 'OriginalPrice'),
    (28, 1, 'UnitPrice_LCY', 'UnitPrice_LCY'), (29, 1, 'LineDiscount', 'LineDiscount'),
    (30, 1, 'VATPercent', 'VATPercent'), (31, 1, 'PriceIncludingVAT', 'PriceIncludingVAT'),
    (32, 1, 'Currency_Id', 'Currency_Id'), (33, 1, 'BusinessGroup_Id', 'BusinessGroup_Id'),
    (34, 1, 'VATProdPostGroup_Id', 'VATProdPostGroup_Id')),
templates (id, comp) AS (VALUES ('CT-10491-10111-1', '1'), ('CT-10491-10111-2', '2'))
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT templates.id || '-' || fields.n, templates.comp, templates.id, fields.n, fields.ds, min(fields.ds, 1),
       fields.src, fields.trg
FROM templates, fields;
