-- The documents a posted buffer wrote: the posted receipts' list (10050, also the receipts' print form) and the
-- posted receipt's card (730); the posted returns' and rejections' list (10520, their print form) and the cards of a
-- return (731) and of a rejection (732). Their queries, menu nodes, rights and the demo rejections of both companies
-- (the demo receipts are in rows_demo.sql).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10050, 'Осчетоводени получавания по поръчки', 'Posted purchase receipts', NULL, 'TfBrPostedReceipt', NULL, 0),
    (730, 'Осчетоводено получаване по поръчка', 'Posted purchase receipt', NULL, 'TfEdPostPurchOrder',
     'DocumentNo;N_Contragent_Name', 0),
    (731, 'Осчетоводено връщане по поръчка', 'Posted purchase return', NULL, 'TfEdPostPurchReturnOrder',
     'DocumentNo;N_Contragent_Name', 0),
    (732, 'Осчетоводен отказ по поръчка', 'Posted purchase rejection', NULL, 'TfEdPostPurchRejectOrder',
     'DocumentNo;N_Contragent_Name', 0);
UPDATE S_FormList SET Caption = 'Осчетоводени връщания и откази по поръчки',
    Caption_ENG = 'Posted purchase returns and rejections', FormClass = 'TfBrPostPurchReturnOrder', CaptionFields = NULL
WHERE Id = 10520;

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10050, 10050, 0, 'Осчетоводени получавания по поръчки', 'D_PurchReceiptHeader', 'Id',
'SELECT D_PurchReceiptHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReceiptHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReceiptHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchReceiptHeader WITH(NOLOCK)
WHERE D_PurchReceiptHeader.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo'),
    (727, 10050, 1, 'Редове на осчетоводено получаване', 'D_PurchReceiptLine', 'Id',
'SELECT D_PurchReceiptLine.*
FROM D_PurchReceiptLine WITH(NOLOCK)
WHERE D_PurchReceiptLine.Comp_Id = @Comp_Id', 'Line_No'),
    (730, 730, 0, 'Осчетоводено получаване по поръчка', 'D_PurchReceiptHeader', 'Id',
'SELECT D_PurchReceiptHeader.*,
       D_PurchReceiptHeader.DocSubType_Id AS N_SubDocument_Code,
       (SELECT s.Name FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_PurchReceiptHeader.Comp_Id
           AND s.Id = D_PurchReceiptHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReceiptHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReceiptHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReceiptHeader.Contragent_Id) AS N_Contragent_Bulstat,
       D_PurchReceiptHeader.BusinessGroup_Id AS Businessgroup_Id,
       (SELECT o.PriceIncludingVAT FROM D_PurchHeader o WITH(NOLOCK) WHERE o.Comp_Id = D_PurchReceiptHeader.Comp_Id
           AND o.Id = D_PurchReceiptHeader.AppliedToDoc_Id) AS PriceIncludingVAT,
       (SELECT o.RequestedReceiptDate FROM D_PurchHeader o WITH(NOLOCK) WHERE o.Comp_Id = D_PurchReceiptHeader.Comp_Id
           AND o.Id = D_PurchReceiptHeader.AppliedToDoc_Id) AS RequestedReceiptDate,
       (SELECT o.RequestedReceiptHour FROM D_PurchHeader o WITH(NOLOCK) WHERE o.Comp_Id = D_PurchReceiptHeader.Comp_Id
           AND o.Id = D_PurchReceiptHeader.AppliedToDoc_Id) AS RequestedReceiptHour
FROM D_PurchReceiptHeader WITH(NOLOCK)
WHERE D_PurchReceiptHeader.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo'),
    (733, 730, 1, 'Редове на осчетоводено получаване', 'D_PurchReceiptLine', 'Id',
'SELECT D_PurchReceiptLine.*
FROM D_PurchReceiptLine WITH(NOLOCK)
WHERE D_PurchReceiptLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10520, 10520, 0, 'Осчетоводени връщания и откази по поръчки', 'D_PurchReturnHeader', 'Id',
'SELECT D_PurchReturnHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReturnHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReturnHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchReturnHeader WITH(NOLOCK)
WHERE D_PurchReturnHeader.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo'),
    (728, 10520, 1, 'Редове на осчетоводено връщане или отказ', 'D_PurchReturnLine', 'Id',
'SELECT D_PurchReturnLine.*
FROM D_PurchReturnLine WITH(NOLOCK)
WHERE D_PurchReturnLine.Comp_Id = @Comp_Id', 'Line_No'),
    (731, 731, 0, 'Осчетоводено връщане по поръчка', 'D_PurchReturnHeader', 'Id',
'SELECT D_PurchReturnHeader.*,
       D_PurchReturnHeader.DocSubType_Id AS N_SubDocument_Code,
       (SELECT s.Name FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_PurchReturnHeader.Comp_Id
           AND s.Id = D_PurchReturnHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReturnHeader.Contragent_Id) AS N_Contragetn_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReturnHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReturnHeader.Contragent_Id) AS N_Contragent_Bulstat,
       D_PurchReturnHeader.BusinessGroup_Id AS Businessgroup_Id
FROM D_PurchReturnHeader WITH(NOLOCK)
WHERE D_PurchReturnHeader.Comp_Id = @Comp_Id AND D_PurchReturnHeader.Operation = 1', 'PostingDate, DocumentNo'),
    (734, 731, 1, 'Редове на осчетоводено връщане', 'D_PurchReturnLine', 'Id',
'SELECT D_PurchReturnLine.*
FROM D_PurchReturnLine WITH(NOLOCK)
WHERE D_PurchReturnLine.Comp_Id = @Comp_Id', 'Line_No'),
    (732, 732, 0, 'Осчетоводен отказ по поръчка', 'D_PurchReturnHeader', 'Id',
'SELECT D_PurchReturnHeader.*,
       D_PurchReturnHeader.DocSubType_Id AS N_SubDocument_Code,
       (SELECT s.Name FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_PurchReturnHeader.Comp_Id
           AND s.Id = D_PurchReturnHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReturnHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReturnHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchReturnHeader.Contragent_Id) AS N_Contragent_Bulstat,
       D_PurchReturnHeader.BusinessGroup_Id AS Businessgroup_Id
FROM D_PurchReturnHeader WITH(NOLOCK)
WHERE D_PurchReturnHeader.Comp_Id = @Comp_Id AND D_PurchReturnHeader.Operation = 2', 'PostingDate, DocumentNo'),
    (735, 732, 1, 'Редове на осчетоводен отказ', 'D_PurchReturnLine', 'Id',
'SELECT D_PurchReturnLine.*
FROM D_PurchReturnLine WITH(NOLOCK)
WHERE D_PurchReturnLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (125, 120, 1, 10050, 'Осчетоводени получавания', 'Posted purchase receipts', 4),
    (126, 120, 1, 10520, 'Осчетоводени връщания и откази', 'Posted purchase returns and rejections', 5);

-- Read and print for everyone who orders; the attributes that may change after posting are the administrators'.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT r.Comp_Id, r.Master_Id, f.Id, 1, 0, 0, 0, 0, 1, 1, r.P, 0, NULL
FROM (SELECT '1' AS Comp_Id, 'ADMIN' AS Master_Id, 1 AS P UNION ALL SELECT '1', 'STORE', 0
      UNION ALL SELECT '1', 'SALES', 0 UNION ALL SELECT '2', 'ADMIN', 1 UNION ALL SELECT '2', 'SALES', 0) r,
     (SELECT 10050 AS Id UNION ALL SELECT 730 UNION ALL SELECT 731 UNION ALL SELECT 732) f;

-- The demo rejections: the vendors refused part of the confirmed orders ПД00000002 before delivery (5 of the 30
-- bags of A-1003 in company 1, 1 of the 6 cans of P-0103 in company 2); nothing moves, the order lines hold the
-- refused quantities.
INSERT INTO D_PurchReturnHeader (Id, Comp_Id, Operation, BusinessGroup_Id, DocSubType_Id, DocumentNo, DocumentDate,
                                 PostingDate, OrderDate, Contragent_Id, VendorOrderNo, AppliedToDoc_Id, OrderNo,
                                 Buffer_Id, TotalValue_LCY, Comment, PostingUser_Id, User_Id, C_Datetime) VALUES
    ('PRJ-1-0001', '1', 2, '1', '520', 'БО00000001', '20240704', '20240704', '20240702', '5', 'V-7781', 'PO-1-0002',
     'ПД00000002', NULL, 50.00, 'Доставчикът няма наличност', 'DEMO', 'DEMO', '20240704 10:00:00'),
    ('PRJ-2-0001', '2', 2, '1', '520', 'БО00000001', '20240704', '20240704', '20240702', '7', NULL, 'PO-2-0002',
     'ПД00000002', NULL, 25.50, 'Отказана кутия', 'DEMO', 'DEMO', '20240704 11:00:00');
INSERT INTO D_PurchReturnLine (Id, Comp_Id, Master_Id, Line_No, Type, OrderLine_Id, Code, Description, Quantity,
                               Quantity_Base, UnitPrice_LCY, TotalValue_LCY) VALUES
    ('PRJL-1-0001-1', '1', 'PRJ-1-0001', 1, 1, 'POL-1-0002-1', 'A-1003', 'Лепило за плочки С1Т, 25 кг', 5, 5, 10.00, 50.00),
    ('PRJL-2-0001-1', '2', 'PRJ-2-0001', 1, 1, 'POL-2-0002-1', 'P-0103', 'Моторно масло 5W-30, 5 л', 1, 1, 25.50, 25.50);
UPDATE D_PurchaseLine SET RejectedQty = (SELECT sum(l.Quantity) FROM D_PurchReturnLine l JOIN D_PurchReturnHeader h
        ON h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id WHERE h.Operation = 2 AND l.OrderLine_Id = D_PurchaseLine.Id)
WHERE Id IN ('POL-1-0002-1', 'POL-2-0002-1');
UPDATE D_PurchaseLine SET QtyToReceive = Quantity - ReceivedQty - RejectedQty,
    QtyToReceive_Base = Quantity - ReceivedQty - RejectedQty
WHERE Id IN ('POL-1-0002-1', 'POL-2-0002-1');

-- The lots and serial numbers the vendors gave with the first receipts (the posted order lines' details).
INSERT INTO D_PostPurchOrderLineDetail (Id, Comp_Id, Master_Id, MasterLine_Id, SerialNo, LotNo, Quantity, Comment) VALUES
    ('PPD-1-0001-1', '1', 'PR-1-0001', 'PRL-1-0001-1', NULL, 'L-2407-11', 12, 'Партида от завода'),
    ('PPD-1-0001-2', '1', 'PR-1-0001', 'PRL-1-0001-1', NULL, 'L-2407-12', 8, NULL),
    ('PPD-1-0001-3', '1', 'PR-1-0001', 'PRL-1-0001-2', NULL, 'G-118', 20, NULL),
    ('PPD-2-0001-1', '2', 'PR-2-0001', 'PRL-2-0001-1', 'BP-99120', NULL, 5, NULL);

-- The texts of a buffer line's sale price written to its item.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_WantToChangeItemUnitPrice', 'Желаете ли да промените продажната цена на артикула?',
     'Change the item''s sale price?'),
    ('err_Update_N_Item_UnitPrice', 'Продажната цена на артикула не е променена!', 'The item''s sale price is not changed!');
