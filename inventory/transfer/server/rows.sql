-- Stock transfers: the transfer list (10410) and card (10411), their queries, the store area's node, the rights of
-- the demo roles, the transfers' messages, the numbering series and inventory setup of both demo companies with a
-- default transit store of company 1, and an open demo transfer of company 1.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10410, 'Трансфери', 'Stock transfers', NULL, 'TfBrTransfer', NULL, 0),
    (10411, 'Трансфер', 'Stock transfer', NULL, 'TfEdTransfer', 'DocumentNo;bg_Name;recvBG_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10410, 10410, 0, 'Трансфери', 'D_TransferHeader', 'Id',
'SELECT D_TransferHeader.Id, D_TransferHeader.Comp_Id, D_TransferHeader.Series_Id, D_TransferHeader.DocumentNo,
       D_TransferHeader.DocumentDate, D_TransferHeader.PostingDate, D_TransferHeader.Businessgroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferHeader.Comp_Id AND b.Id = D_TransferHeader.Businessgroup_Id) AS bg_Name,
       D_TransferHeader.InTransitBGroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferHeader.Comp_Id AND b.Id = D_TransferHeader.InTransitBGroup_Id) AS inTransitBG_Name,
       D_TransferHeader.RecvBGroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferHeader.Comp_Id AND b.Id = D_TransferHeader.RecvBGroup_Id) AS recvBG_Name,
       D_TransferHeader.ServiceOrder_Id, D_TransferHeader.ShipmentDate, D_TransferHeader.ReceiptDate,
       D_TransferHeader.CompletelyShiped, D_TransferHeader.CompletelyReceived, D_TransferHeader.Rejected,
       D_TransferHeader.DocStatus, D_TransferHeader.Locked, D_TransferHeader.LockedByBG,
       D_TransferHeader.CheckStatus, D_TransferHeader.TotalValue, D_TransferHeader.TotalCost,
       D_TransferHeader.LastShipmentNo, D_TransferHeader.LastReceiptNo, D_TransferHeader.Comment,
       D_TransferHeader.User_Id, D_TransferHeader.C_Businessgroup_Id, D_TransferHeader.C_User_Id,
       D_TransferHeader.C_Datetime
FROM D_TransferHeader WITH(NOLOCK)
WHERE D_TransferHeader.Comp_Id = @Comp_Id', 'D_TransferHeader.DocumentDate DESC, D_TransferHeader.DocumentNo DESC'),
    (600, 10410, 1, 'Редове на трансфери', 'D_TransferLine', 'Id',
'SELECT D_TransferLine.*
FROM D_TransferLine WITH(NOLOCK)
WHERE D_TransferLine.Comp_Id = @Comp_Id', 'D_TransferLine.Line_No'),
    (10411, 10411, 0, 'Трансфер', 'D_TransferHeader', 'Id',
'SELECT D_TransferHeader.*,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferHeader.Comp_Id AND b.Id = D_TransferHeader.Businessgroup_Id) AS bg_Name,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferHeader.Comp_Id AND b.Id = D_TransferHeader.InTransitBGroup_Id) AS inTransitBG_Name,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferHeader.Comp_Id AND b.Id = D_TransferHeader.RecvBGroup_Id) AS recvBG_Name
FROM D_TransferHeader WITH(NOLOCK)
WHERE D_TransferHeader.Comp_Id = @Comp_Id', NULL),
    (601, 10411, 1, 'Редове на трансфер', 'D_TransferLine', 'Id',
'SELECT D_TransferLine.*
FROM D_TransferLine WITH(NOLOCK)
WHERE D_TransferLine.Comp_Id = @Comp_Id', 'D_TransferLine.Line_No');

-- The store area's transfers (under the journals' folder of the store area).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (103, 0, 2, 0, 'Трансфери', 'Transfers', 1),
    (104, 103, 2, 10410, 'Трансфери', 'Stock transfers', 0);

-- The store keepers write, ship and receive transfers; the sales roles read them.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10410, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 10410, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10410, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10410, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10411, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 10411, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10411, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10411, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PostTransfer_Mode', 'Непознат вид осчетоводяване на трансфер: %1 (0 експедиране, 1 получаване, 2 връщане).',
     'Unknown transfer posting mode: %1 (0 shipment, 1 receipt, 2 return).'),
    ('err_PostTransfer_NoDocument', 'Фирмата няма трансфер "%1".', 'The company has no transfer "%1".'),
    ('err_PostTransfer_Rejected', 'Трансфер %1 е отказан: не може да се осчетоводи.',
     'Transfer %1 has been rejected: it cannot be posted.'),
    ('err_PostTransfer_Closed', 'Трансфер %1 е приключен: не може да се осчетоводи.',
     'Transfer %1 is closed: it cannot be posted.'),
    ('err_PostTransfer_Locked', 'Трансфер %1 е заключен от обект %2.', 'Transfer %1 is locked by business group %2.'),
    ('err_err_DifSenderAndReceiverAndTransit', 'Обектите изпращач, получател и транзитен трябва да са различни!',
     'The sender, the receiver and the transit business group must differ!'),
    ('err_DifSenderAndReceiver', 'Обектът получател трябва да е различен от обекта изпращач!',
     'The receiver must differ from the sender!'),
    ('err_PostTransferWrongBGroup', 'Текущият обект не може да осчетоводи този трансфер!',
     'The current business group cannot post this transfer!'),
    ('err_NotAllowReturnFromReceiver', 'Обектът получател не може да връща трансфер!',
     'The receiver cannot return a transfer!'),
    ('err_TransferShipped', 'Трансферът вече е изпратен!', 'The transfer has been shipped already!'),
    ('err_TransferReceived', 'Трансферът вече е получен!', 'The transfer has been received already!'),
    ('err_PostTransfer_ShipAboveOrdered', 'Ред %1 (%2) на трансфер %3: за експедиране %4, а остават %5.',
     'Line %1 (%2) of transfer %3: %4 to ship, %5 left.'),
    ('err_PostTransfer_ReceiveAboveShipped', 'Ред %1 (%2) на трансфер %3: за получаване %4, а в транзит са %5.',
     'Line %1 (%2) of transfer %3: %4 to receive, %5 in transit.'),
    ('err_PostTransfer_NothingToShip', 'Трансфер %1 няма количества за експедиране.',
     'Transfer %1 has no quantities to ship.'),
    ('err_PostTransfer_NothingInTransit', 'Трансфер %1 няма стоки в транзит.', 'Transfer %1 has no goods in transit.'),
    ('err_PostTransfer_NoSeries',
     'Настройката на склада няма серия за номерата на осчетоводените %1: трансфер %2 не е осчетоводен.',
     'The inventory setup has no numbering series for posted %1: transfer %2 was not posted.'),
    ('err_SaveBeforePost', 'Има незаписани промени. Моля, запишете или откажете промените преди осчетоводяване.',
     'There are unsaved changes. Save or cancel them before posting.'),
    ('que_ReturnNotReceived', 'Желаете ли да върнете неполучените стоки?', 'Do you want to return the goods not received?'),
    ('str_Receive', 'Получаване', 'Receipt'),
    ('strReceiveAndPrint', 'Получаване и печат', 'Receive and print'),
    ('strPost', 'Осчетоводяване', 'Post'),
    ('strPostAndPrint', 'Осчетоводяване и печат', 'Post and print'),
    ('err_GettingUserRestrictions', 'Правата на потребителя не могат да бъдат прочетени!',
     'The user''s rights could not be read!'),
    ('err_DoNotHaveUserRights', 'Нямате право да експедирате и получавате трансфери!',
     'You have no right to ship and receive transfers!'),
    ('msg_TransferDocStatus', 'Трансферът има експедирани или получени количества и не може да бъде изтрит.',
     'The transfer has quantities shipped or received and cannot be deleted.');

-- The demo companies keep no store of their own for goods in transit (their business groups are counted by the
-- server's tests): company 1's transfers pass through the Plovdiv store (2); company 2, with two business groups,
-- has no default transit store.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('TRF', '1', 'Трансфери', 'ТР', 10, 1, 1),
    ('TRS', '1', 'Експедиции по трансфери', 'ЕТ', 10, 1, 1),
    ('TRR', '1', 'Получавания по трансфери', 'ПТ', 10, 1, 1),
    ('TRF2', '2', 'Трансфери', 'ТР', 10, 1, 1),
    ('TRS2', '2', 'Експедиции по трансфери', 'ЕТ', 10, 1, 1),
    ('TRR2', '2', 'Получавания по трансфери', 'ПТ', 10, 1, 1);

INSERT INTO C_InventorySetup (Id, DefaultTransitBG, TransferSeries_Id, ShipmentSeries_Id, ReceiptSeries_Id, C_User_Id, C_Datetime) VALUES
    ('1', '2', 'TRF', 'TRS', 'TRR', 'SYSADMIN', '20240110 09:00:00'),
    ('2', NULL, 'TRF2', 'TRS2', 'TRR2', 'SYSADMIN', '20240110 09:00:00');

-- A demo transfer as the card writes it, open (not shipped): from the central office's stock to the Varna shop.
INSERT INTO D_TransferHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, PostingDate, Businessgroup_Id,
                              InTransitBGroup_Id, RecvBGroup_Id, Comment, User_Id, C_Businessgroup_Id, C_User_Id,
                              C_Datetime) VALUES
    ('TRF-1-0001', '1', 'TRF', 'ТР00000001', '20240617', '20240617', '1', '2', '3', 'Зареждане на магазин Варна',
     'MARIA', '1', 'MARIA', '20240617 09:00:00');

INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Description, Measure_Id, Quantity, QtyPerUnit,
                            Quantity_Base, UnitPrice, UnitCost, TotalValue, TotalCost, ShipFromBg, ShipToBg, C_User_Id,
                            C_Datetime)
SELECT 'TRL-1-000' || n, '1', 'TRF-1-0001', n, i.Id, i.Description, i.Measure_Id, q, 1, q, i.UnitPrice, i.UnitCost,
       round(q * i.UnitPrice, 2), round(q * i.UnitCost, 2), '1', '3', 'MARIA', '20240617 09:00:00'
FROM (SELECT 1 AS n, 'A-1001' AS item, 10 AS q UNION ALL SELECT 2, 'A-2001', 2) x
JOIN N_Item i ON i.Comp_Id = '1' AND i.Id = x.item;

-- Two transfers the demo's postings move (postings.json, after every package's rows): ТР00000101 shipped and in
-- transit to the Varna shop, with a Speedy waybill; ТР00000102 shipped with an Econt waybill and received there. Their
-- goods are generated items of the central office's stock that no other demo document moves.
INSERT INTO D_TransferHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, PostingDate, Businessgroup_Id,
                              InTransitBGroup_Id, RecvBGroup_Id, Comment, User_Id, C_Businessgroup_Id, C_User_Id,
                              C_Datetime) VALUES
    ('TRF-1-0002', '1', 'TRF', 'ТР00000101', '20240620', '20240620', '1', '2', '3', 'Фасадни материали за Варна',
     'MARIA', '1', 'MARIA', '20240620 10:00:00'),
    ('TRF-1-0003', '1', 'TRF', 'ТР00000102', '20240612', '20240612', '1', '2', '3', 'Мазилки за Варна', 'MARIA', '1',
     'MARIA', '20240612 11:30:00');

INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Description, Measure_Id, Quantity, QtyPerUnit,
                            Quantity_Base, UnitPrice, UnitCost, TotalValue, TotalCost, ShipFromBg, ShipToBg,
                            C_User_Id, C_Datetime)
SELECT x.id, '1', x.doc, x.n, i.Id, i.Description, i.Measure_Id, x.q, 1, x.q, i.UnitPrice, i.UnitCost,
       round(x.q * i.UnitPrice, 2), round(x.q * i.UnitCost, 2), '1', '3', 'MARIA', x.at
FROM (SELECT 'TRL-2-0001' AS id, 'TRF-1-0002' AS doc, 1 AS n, 'G-00003' AS item, 5 AS q, '20240620 10:00:00' AS at
      UNION ALL SELECT 'TRL-2-0002', 'TRF-1-0002', 2, 'G-00006', 3, '20240620 10:00:00'
      UNION ALL SELECT 'TRL-3-0001', 'TRF-1-0003', 1, 'G-00009', 4, '20240612 11:30:00') x
JOIN N_Item i ON i.Comp_Id = '1' AND i.Id = x.item;

UPDATE D_TransferHeader SET TotalCost = (SELECT ifnull(sum(TotalCost), 0) FROM D_TransferLine l
                                          WHERE l.Master_Id = D_TransferHeader.Id),
                            TotalValue = (SELECT ifnull(sum(TotalValue), 0) FROM D_TransferLine l
                                          WHERE l.Master_Id = D_TransferHeader.Id)
WHERE Id IN ('TRF-1-0001', 'TRF-1-0002', 'TRF-1-0003');

-- The copy template of a transfer into a new one (the card's "Копиране на документ"), in both demo companies: the
-- stores and the lines' items, quantities, prices and costs; the new transfer numbers its lines as they come.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-10411-10411-1', '1', 'Трансфер от трансфер', 10411, 10411, 10410, 0),
    ('CT-10411-10411-2', '2', 'Трансфер от трансфер', 10411, 10411, 10410, 0);
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || m.Ds || '-' || m.Line_No, h.Comp_Id, h.Id, m.Line_No, m.Ds, m.Ds, m.Fld, m.Fld
FROM S_CopyDocTemplateHeader h,
     (SELECT 0 AS Ds, 1 AS Line_No, 'Businessgroup_Id' AS Fld UNION ALL
      SELECT 0, 2, 'InTransitBGroup_Id' UNION ALL
      SELECT 0, 3, 'RecvBGroup_Id' UNION ALL
      SELECT 1, 1, 'Item_Id' UNION ALL
      SELECT 1, 2, 'Description' UNION ALL
      SELECT 1, 3, 'Measure_Id' UNION ALL
      SELECT 1, 4, 'Quantity' UNION ALL
      SELECT 1, 5, 'QtyPerUnit' UNION ALL
      SELECT 1, 6, 'UnitPrice' UNION ALL
      SELECT 1, 7, 'UnitCost') m
WHERE h.SrcForm_Id = 10411 AND h.TrgForm_Id = 10411;

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('msg_DocumentPosted', 'Документът е осчетоводен.', 'The document has been posted.'),
    ('msg_LockTransfer', 'Желаете ли да заключите трансфера?', 'Do you want to lock the transfer?'),
    ('err_ClosedDocumentEditField', 'Документът е приключен. Полето "%s" не може да се променя!',
     'The document is closed. The field "%s" cannot be changed!'),
    ('err_ClosedDocumentInsert', 'Документът е приключен или заключен. Не могат да се добавят редове!',
     'The document is closed or locked. No lines can be added!'),
    ('err_QtyShipSum', 'Експедираното количество и количеството за експедиране не могат да надвишават количеството на реда!',
     'The quantity shipped and the quantity to ship cannot exceed the line''s quantity!'),
    ('err_QtyReceiveSum', 'Количеството за получаване не може да надвишава количеството в транзит (експедираното и неполученото)!',
     'The quantity to receive cannot exceed the quantity in transit (shipped and not received)!'),
    ('c_Lock', 'Заключи', 'Lock'),
    ('c_UnLock', 'Отключи', 'Unlock'),
    ('err_FinishtTransfer', 'Има редове, чието получено количество се различава от експедираното. Трансферът не може да бъде приключен!',
     'Some lines were received in a quantity other than shipped. The transfer cannot be finished!'),
    ('err_FinishTransfer', 'Трансферът не беше приключен!', 'The transfer was not finished!'),
    ('err_FinishTransfer_InTransit', 'Трансфер %1 има стоки в транзит (ред %2, %3): не може да се приключи.',
     'Transfer %1 has goods in transit (line %2, %3): it cannot be finished.');

-- The posted shipments (10420, card 10421) and receipts (10430, card 10431), read-only, with their lines.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10420, 'Експедирани трансфери', 'Transfer shipments', NULL, 'TfBrTransferShipment', NULL, 0),
    (10421, 'Експедиция по трансфер', 'Transfer shipment', NULL, 'TfEdTransferShipment', 'DocumentNo;shipToBg_Name', 0),
    (10430, 'Получени трансфери', 'Transfer receipts', NULL, 'TfBrTransferReceipt', NULL, 0),
    (10431, 'Получаване по трансфер', 'Transfer receipt', NULL, 'TfEdTransferReceipt', 'DocumentNo;recvBG_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10420, 10420, 0, 'Експедирани трансфери', 'D_TransferShipmentHeader', 'Id',
'SELECT D_TransferShipmentHeader.Id, D_TransferShipmentHeader.Comp_Id, D_TransferShipmentHeader.DocumentNo,
       D_TransferShipmentHeader.DocumentDate, D_TransferShipmentHeader.PostingDate,
       D_TransferShipmentHeader.Transfer_Id, D_TransferShipmentHeader.SourceDocumentNo,
       D_TransferShipmentHeader.Businessgroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferShipmentHeader.Comp_Id AND b.Id = D_TransferShipmentHeader.Businessgroup_Id) AS bg_Name,
       D_TransferShipmentHeader.InTransitBGroup_Id, D_TransferShipmentHeader.ShipToBGroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferShipmentHeader.Comp_Id AND b.Id = D_TransferShipmentHeader.ShipToBGroup_Id) AS shipToBg_Name,
       D_TransferShipmentHeader.Returned, D_TransferShipmentHeader.TotalValue,
       D_TransferShipmentHeader.TotalCost, D_TransferShipmentHeader.BillOfLading,
       D_TransferShipmentHeader.BillOfLadingType, D_TransferShipmentHeader.CourierWasRequested,
       D_TransferShipmentHeader.EcontBOLPrintURLAddress, D_TransferShipmentHeader.Comment,
       D_TransferShipmentHeader.User_Id, D_TransferShipmentHeader.C_Businessgroup_Id,
       D_TransferShipmentHeader.C_User_Id, D_TransferShipmentHeader.C_Datetime
FROM D_TransferShipmentHeader WITH(NOLOCK)
WHERE D_TransferShipmentHeader.Comp_Id = @Comp_Id', 'D_TransferShipmentHeader.PostingDate DESC, D_TransferShipmentHeader.DocumentNo DESC'),
    (602, 10420, 1, 'Редове на експедиции', 'D_TransferShipmentLine', 'Id',
'SELECT D_TransferShipmentLine.*
FROM D_TransferShipmentLine WITH(NOLOCK)
WHERE D_TransferShipmentLine.Comp_Id = @Comp_Id', 'D_TransferShipmentLine.Line_No'),
    (10421, 10421, 0, 'Експедиция по трансфер', 'D_TransferShipmentHeader', 'Id',
'SELECT D_TransferShipmentHeader.*,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferShipmentHeader.Comp_Id AND b.Id = D_TransferShipmentHeader.Businessgroup_Id) AS bg_Name,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferShipmentHeader.Comp_Id AND b.Id = D_TransferShipmentHeader.ShipToBGroup_Id) AS shipToBg_Name
FROM D_TransferShipmentHeader WITH(NOLOCK)
WHERE D_TransferShipmentHeader.Comp_Id = @Comp_Id', NULL),
    (603, 10421, 1, 'Редове на експедиция', 'D_TransferShipmentLine', 'Id',
'SELECT D_TransferShipmentLine.*
FROM D_TransferShipmentLine WITH(NOLOCK)
WHERE D_TransferShipmentLine.Comp_Id = @Comp_Id', 'D_TransferShipmentLine.Line_No'),
    (10430, 10430, 0, 'Получени трансфери', 'D_TransferReceiptHeader', 'Id',
'SELECT D_TransferReceiptHeader.Id, D_TransferReceiptHeader.Comp_Id, D_TransferReceiptHeader.DocumentNo,
       D_TransferReceiptHeader.DocumentDate, D_TransferReceiptHeader.PostingDate,
       D_TransferReceiptHeader.Transfer_Id, D_TransferReceiptHeader.SourceDocumentNo,
       D_TransferReceiptHeader.Businessgroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferReceiptHeader.Comp_Id AND b.Id = D_TransferReceiptHeader.Businessgroup_Id) AS bg_Name,
       D_TransferReceiptHeader.InTransitBGroup_Id, D_TransferReceiptHeader.ReceiveFromBGroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferReceiptHeader.Comp_Id AND b.Id = D_TransferReceiptHeader.ReceiveFromBGroup_Id) AS recvBG_Name,
       D_TransferReceiptHeader.TotalValue, D_TransferReceiptHeader.TotalCost, D_TransferReceiptHeader.Comment,
       D_TransferReceiptHeader.User_Id, D_TransferReceiptHeader.C_Businessgroup_Id,
       D_TransferReceiptHeader.C_User_Id, D_TransferReceiptHeader.C_Datetime
FROM D_TransferReceiptHeader WITH(NOLOCK)
WHERE D_TransferReceiptHeader.Comp_Id = @Comp_Id', 'D_TransferReceiptHeader.PostingDate DESC, D_TransferReceiptHeader.DocumentNo DESC'),
    (604, 10430, 1, 'Редове на получавания', 'D_TransferReceiptLine', 'Id',
'SELECT D_TransferReceiptLine.*
FROM D_TransferReceiptLine WITH(NOLOCK)
WHERE D_TransferReceiptLine.Comp_Id = @Comp_Id', 'D_TransferReceiptLine.Line_No'),
    (10431, 10431, 0, 'Получаване по трансфер', 'D_TransferReceiptHeader', 'Id',
'SELECT D_TransferReceiptHeader.*,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferReceiptHeader.Comp_Id AND b.Id = D_TransferReceiptHeader.Businessgroup_Id) AS bg_Name,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = D_TransferReceiptHeader.Comp_Id AND b.Id = D_TransferReceiptHeader.ReceiveFromBGroup_Id) AS recvBG_Name
FROM D_TransferReceiptHeader WITH(NOLOCK)
WHERE D_TransferReceiptHeader.Comp_Id = @Comp_Id', NULL),
    (605, 10431, 1, 'Редове на получаване', 'D_TransferReceiptLine', 'Id',
'SELECT D_TransferReceiptLine.*
FROM D_TransferReceiptLine WITH(NOLOCK)
WHERE D_TransferReceiptLine.Comp_Id = @Comp_Id', 'D_TransferReceiptLine.Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (105, 103, 2, 10420, 'Експедирани трансфери', 'Transfer shipments', 1),
    (106, 103, 2, 10430, 'Получени трансфери', 'Transfer receipts', 2),
    (107, 103, 2, 10411, 'Трансфер', 'Stock transfer', 3),
    (108, 103, 2, 10421, 'Експедиция по трансфер', 'Transfer shipment', 4),
    (109, 103, 2, 10431, 'Получаване по трансфер', 'Transfer receipt', 5);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10420, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 10420, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 10420, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10421, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 10421, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 10421, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10430, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 10430, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 10430, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10431, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 10431, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 10431, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL);

-- The transfer list's delete: asked first, and what stays named.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_DeleteTransfers', 'Желаете ли да изтриете избраните трансфери?',
     'Do you want to delete the chosen transfers?'),
    ('inf_TransfersKept', 'Не са изтрити (изпратени или приключени трансфери): %s',
     'Not deleted (shipped or closed transfers): %s');

-- The print forms of the posted shipments and receipts (their lists and cards print them), for both demo companies.
INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (10420, 10420, 'Експедиция по трансфер', 10420, '1', NULL, 0, 0, 1, print_form_file('transfer-shipment.json')),
    (10421, 10421, 'Експедиция по трансфер', 10420, '2', NULL, 0, 0, 1, print_form_file('transfer-shipment.json')),
    (10430, 10430, 'Получаване по трансфер', 10430, '1', NULL, 0, 0, 1, print_form_file('transfer-receipt.json')),
    (10431, 10431, 'Получаване по трансфер', 10430, '2', NULL, 0, 0, 1, print_form_file('transfer-receipt.json'));

-- The posted shipment's courier waybills: printed and annulled at the courier (Speedy's service, Econt's XML).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_GetSpeedySettings', 'Няма настройка за връзка със Speedy (адрес, потребител и парола) за този обект!',
     'There is no Speedy setup (address, user name and password) for this business group!'),
    ('err_GetEcontSettings', 'Няма настройка за връзка с Econt (адрес, потребител и парола) за този обект!',
     'There is no Econt setup (address, user name and password) for this business group!'),
    ('err_ConnectToSpeedy', 'Няма връзка със Speedy!', 'Speedy cannot be reached!'),
    ('err_AnnulBillOfLading', 'Товарителницата не беше анулирана!', 'The waybill was not annulled!'),
    ('err_AnnulBillOfLadingAgain', 'Моля, опитайте отново.', 'Please try again.'),
    ('err_AnnulBillOfLading_NoNumber', 'Няма номер на товарителница.', 'There is no waybill number.'),
    ('err_AnnulBillOfLading_NoDocument', 'Няма експедиция по трансфер с товарителница %1.',
     'No transfer shipment carries waybill %1.'),
    ('err_EcontAnnulNoMessage', 'Econt отказа анулирането на товарителницата, без да посочи причина.',
     'Econt refused to annul the waybill without giving a reason.'),
    ('que_AnnulDocument', 'Желаете ли да анулирате документа?', 'Annul the document?'),
    ('que_AnnulBOL', 'Желаете ли да анулирате товарителницата?', 'Annul the waybill?'),
    ('inf_OperationSuccess', 'Операцията завърши успешно.', 'The operation completed successfully.'),
    ('c_SpeedyLabelPrint', 'Печат на товарителница', 'Waybill print');
