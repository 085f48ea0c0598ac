-- Warehouse checks: the catalogue rows of the check list (11780), the allocation lines of a check (11910), the
-- scan log (11870) and the posted twins' lists (11920, 11930), the shelf choosers (11800 shelves holding an item,
-- 11810 the business group's shelves), the quantities held by checks (10870) and the revisions (670); the store
-- area's folder of checks, the rights of the demo roles, the messages of the checks and their dialogs, and the demo
-- rows of both companies: a shelved store with its default shelf, serial-tracked items with serial numbers on the
-- shelves, checks of a purchase, a sale and a transfer, and a revision.
--
-- The demo checks do not lock their source documents (CheckStatus stays as the documents' packages write it), so
-- that the demo documents of the other packages stay postable.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (11780, 'Документи за проверка', 'Documents for check', NULL, 'TfBrDocumentForCheck', NULL, 0),
    (11781, 'Документ за проверка', 'Document for check', NULL, 'TfEdDocumentForCheck', 'DocumentNo', 0),
    (11800, 'Рафтове с наличност', 'Shelves with stock', NULL, 'TfBaseBrowse', NULL, 0),
    (11810, 'Рафтове', 'Shelves', NULL, 'TfBaseBrowse', NULL, 0),
    (11870, 'Сканирания по проверка', 'Scans of a check', NULL, 'TfBaseBrowse', NULL, 0),
    (11910, 'Разпределение', 'Allocation lines', NULL, 'TfEdDocumentForCheckRelocation', NULL, 0),
    (11920, 'Разпределение (осчетоводена проверка)', 'Allocation lines of a posted check', NULL, 'TfBaseBrowse', NULL, 0),
    (11930, 'Сканирания (осчетоводена проверка)', 'Scans of a posted check', NULL, 'TfBaseBrowse', NULL, 0),
    (10870, 'Блокирани количества', 'Blocked quantities', NULL, 'TfBaseBrowse', NULL, 0),
    (670, 'Ревизии', 'Stock revisions', NULL, 'TfBrRevisionCheck', NULL, 0),
    (671, 'Ревизия', 'Stock revision', NULL, 'TfEdRevisionCheck', 'DocumentNo', 0),
    (11842, 'Преглед на физ. журнал', 'Physical inventory journal preview', NULL, 'TfBaseBrowse', NULL, 0),
    (11843, 'Общ преглед на ревизия', 'Revision summary', NULL, 'TfBaseBrowse', NULL, 0),
    (890, 'Избор на артикул', 'Item chooser', NULL, 'TfBaseBrowse', NULL, 0),
    (4230, 'Проверка на серийни номера', 'Serial-number check', NULL, 'TfEdCheckSerialNo', NULL, 0),
    (4231, 'Серийни номера и рафтове', 'Serial numbers and shelves', NULL, 'TfReadSerialNo', NULL, 0),
    (11820, 'Преместване между рафтове', 'Moving between shelves', NULL, 'TfItemRelocation', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11780, 11780, 0, 'Документи за проверка', 'D_DocumentForCheck', 'Id',
'SELECT D_DocumentForCheck.Id, D_DocumentForCheck.DocumentType, D_DocumentForCheck.DocumentNo,
       D_DocumentForCheck.DocumentDate, D_DocumentForCheck.Document_Id,
       D_DocumentForCheck.Sender_Id AS Sender_Code,
       (SELECT s.Name FROM N_BusinessGroup s WITH(NOLOCK)
         WHERE s.Comp_Id = D_DocumentForCheck.Comp_Id AND s.Id = D_DocumentForCheck.Sender_Id) AS Sender_Name,
       D_DocumentForCheck.Receiver_Id AS Receiver_Code,
       (SELECT r.Name FROM N_BusinessGroup r WITH(NOLOCK)
         WHERE r.Comp_Id = D_DocumentForCheck.Comp_Id AND r.Id = D_DocumentForCheck.Receiver_Id) AS Receiver_Name,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK)
         WHERE c.Comp_Id = D_DocumentForCheck.Comp_Id AND c.Id = D_DocumentForCheck.Contragent_Id) AS N_Contragent_Code,
       D_DocumentForCheck.CheckType, D_DocumentForCheck.isClosed, D_DocumentForCheck.CombinedNo,
       D_DocumentForCheck.C_User_Id, D_DocumentForCheck.C_DateTime
FROM D_DocumentForCheck WITH(NOLOCK)
WHERE D_DocumentForCheck.Comp_Id = @Comp_Id', 'DocumentDate DESC, DocumentNo'),
    (663, 11780, 1, 'Редове на документ за проверка', 'D_DocumentForCheckLine', 'Id',
'SELECT D_DocumentForCheckLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = D_DocumentForCheckLine.Comp_id AND i.Id = D_DocumentForCheckLine.Item_Id) AS N_Item_Description
FROM D_DocumentForCheckLine WITH(NOLOCK)
WHERE D_DocumentForCheckLine.Comp_id = @Comp_Id', 'Line_No'),
    (11781, 11781, 0, 'Документ за проверка', 'D_DocumentForCheck', 'Id',
'SELECT D_DocumentForCheck.Id, D_DocumentForCheck.Comp_Id, D_DocumentForCheck.DocumentType,
       D_DocumentForCheck.DocumentNo, D_DocumentForCheck.DocumentDate, D_DocumentForCheck.Document_Id,
       D_DocumentForCheck.Sender_Id AS Sender_Code,
       (SELECT s.Name FROM N_BusinessGroup s WITH(NOLOCK)
         WHERE s.Comp_Id = D_DocumentForCheck.Comp_Id AND s.Id = D_DocumentForCheck.Sender_Id) AS Sender_Name,
       D_DocumentForCheck.Receiver_Id AS Receiver_Code,
       (SELECT r.Name FROM N_BusinessGroup r WITH(NOLOCK)
         WHERE r.Comp_Id = D_DocumentForCheck.Comp_Id AND r.Id = D_DocumentForCheck.Receiver_Id) AS Receiver_Name,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK)
         WHERE c.Comp_Id = D_DocumentForCheck.Comp_Id AND c.Id = D_DocumentForCheck.Contragent_Id) AS N_Contragent_Code,
       D_DocumentForCheck.CheckType, D_DocumentForCheck.isClosed, D_DocumentForCheck.CombinedNo
FROM D_DocumentForCheck WITH(NOLOCK)
WHERE D_DocumentForCheck.Comp_Id = @Comp_Id', NULL),
    (662, 11781, 1, 'Редове на документ за проверка', 'D_DocumentForCheckLine', 'Id',
'SELECT D_DocumentForCheckLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = D_DocumentForCheckLine.Comp_id AND i.Id = D_DocumentForCheckLine.Item_Id) AS N_Item_Description,
       (SELECT i.ItemTracking FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = D_DocumentForCheckLine.Comp_id AND i.Id = D_DocumentForCheckLine.Item_Id) AS ItemTracking
FROM D_DocumentForCheckLine WITH(NOLOCK)
WHERE D_DocumentForCheckLine.Comp_id = @Comp_Id', 'D_DocumentForCheckLine.Line_No'),
    (668, 11781, 12, 'Серийни номера на ред от проверка', 'N_ItemSerialsNo', 'Id',
'SELECT N_ItemSerialsNo.Id, N_ItemSerialsNo.Comp_id, N_ItemSerialsNo.Master_id, N_ItemSerialsNo.item_id,
       N_ItemSerialsNo.SerialNo,
       (SELECT s.Code FROM N_Shelf s WITH(NOLOCK)
         WHERE s.Comp_Id = N_ItemSerialsNo.Comp_id AND s.Id = N_ItemSerialsNo.Shelf_Id) AS N_Shelf_Code,
       N_ItemSerialsNo.C_User_Id, N_ItemSerialsNo.C_DateTime
FROM N_ItemSerialsNo WITH(NOLOCK)
WHERE N_ItemSerialsNo.Comp_id = @Comp_Id', 'N_ItemSerialsNo.SerialNo'),
    (669, 11781, 13, 'Рафтове на ред от проверка', 'G_ShelfEntry', 'Id',
'SELECT G_ShelfEntry.Id, G_ShelfEntry.Comp_Id, G_ShelfEntry.Item_Id,
       (SELECT s.Code FROM N_Shelf s WITH(NOLOCK)
         WHERE s.Comp_Id = G_ShelfEntry.Comp_Id AND s.Id = G_ShelfEntry.Shelf_Id) AS N_Shelf_Code,
       G_ShelfEntry.Quantity, G_ShelfEntry.SerialNo, G_ShelfEntry.C_User_Id, G_ShelfEntry.C_DateTime
FROM G_ShelfEntry WITH(NOLOCK)
WHERE G_ShelfEntry.Comp_Id = @Comp_Id', 'G_ShelfEntry.Id'),
    (11800, 11800, 0, 'Рафтове с наличност', 'N_Shelf', 'Id',
'SELECT N_Shelf.Id, N_Shelf.Code, N_Shelf.Description, G_ShelfEntry_0.fItem_Id,
       G_ShelfEntry_0.sQuantity, N_Shelf.BusinessGroup_Id
FROM N_Shelf WITH(NOLOCK)
JOIN G_ShelfEntry_0 ON G_ShelfEntry_0.Comp_Id = N_Shelf.Comp_Id AND G_ShelfEntry_0.Shelf_Id = N_Shelf.Id
JOIN R_Shelf WITH(NOLOCK) ON R_Shelf.Comp_Id = N_Shelf.Comp_Id AND R_Shelf.Shelf_Id = N_Shelf.Id
     AND R_Shelf.Item_Id = G_ShelfEntry_0.fItem_Id
WHERE N_Shelf.Comp_Id = @Comp_Id AND N_Shelf.Blocked = 0', 'Code'),
    (11810, 11810, 0, 'Рафтове', 'N_Shelf', 'Id',
'SELECT N_Shelf.Id, N_Shelf.Code, N_Shelf.Description, N_Shelf.BusinessGroup_Id, N_Shelf.Blocked
FROM N_Shelf WITH(NOLOCK)
WHERE N_Shelf.Comp_Id = @Comp_Id AND N_Shelf.Blocked = 0', 'Code'),
    (11870, 11870, 0, 'Сканирания по проверка', 'D_DocumentForCheckLog', 'Id',
'SELECT D_DocumentForCheckLog.Id, D_DocumentForCheckLog.DocumentForCheck_Id, D_DocumentForCheckLog.DocumentForCheckLine_Id,
       D_DocumentForCheckLog.Code, D_DocumentForCheckLog.Item_Id, D_DocumentForCheckLog.Quantity,
       D_DocumentForCheckLog.User_Id, D_DocumentForCheckLog.ScanDate
FROM D_DocumentForCheckLog WITH(NOLOCK)
WHERE D_DocumentForCheckLog.Comp_Id = @Comp_Id', 'ScanDate, Id'),
    (11910, 11910, 0, 'Разпределение', 'D_DocumentForCheckSubDetail', 'Id',
'SELECT D_DocumentForCheckSubDetail.*
FROM D_DocumentForCheckSubDetail WITH(NOLOCK)
WHERE D_DocumentForCheckSubDetail.Comp_Id = @Comp_Id', 'Line_No'),
    (11920, 11920, 0, 'Разпределение (осчетоводена проверка)', 'D_PostDocumentForCheckSubDetail', 'Id',
'SELECT D_PostDocumentForCheckSubDetail.*
FROM D_PostDocumentForCheckSubDetail WITH(NOLOCK)
WHERE D_PostDocumentForCheckSubDetail.Comp_Id = @Comp_Id', 'Line_No'),
    (11930, 11930, 0, 'Сканирания (осчетоводена проверка)', 'D_PostDocumentForCheckLog', 'Id',
'SELECT D_PostDocumentForCheckLog.Id, D_PostDocumentForCheckLog.DocumentForCheck_Id,
       D_PostDocumentForCheckLog.DocumentForCheckLine_Id, D_PostDocumentForCheckLog.Code,
       D_PostDocumentForCheckLog.Item_Id, D_PostDocumentForCheckLog.Quantity, D_PostDocumentForCheckLog.User_Id,
       D_PostDocumentForCheckLog.ScanDate
FROM D_PostDocumentForCheckLog WITH(NOLOCK)
WHERE D_PostDocumentForCheckLog.Comp_Id = @Comp_Id', 'ScanDate, Id'),
    (10870, 10870, 0, 'Блокирани количества', 'dv_BlockedQty', 'DocumentForCheck_Id;Item_Id',
'SELECT dv_BlockedQty.DocumentForCheck_Id, dv_BlockedQty.DocumentType, dv_BlockedQty.DocumentNo,
       dv_BlockedQty.BusinessGroup_Id, dv_BlockedQty.Item_Id, dv_BlockedQty.BlockedQty, dv_BlockedQty.CountedQty
FROM dv_BlockedQty
WHERE dv_BlockedQty.Comp_Id = @Comp_Id', 'BusinessGroup_Id, Item_Id'),
    (4230, 4230, 0, 'Проверка на серийни номера', 'D_DocumentItemCheck', 'Id',
'SELECT D_DocumentItemCheck.Id, D_DocumentItemCheck.Comp_Id, D_DocumentItemCheck.Document_Id,
       D_DocumentItemCheck.Document_Type, D_DocumentItemCheck.DocumentNo, D_DocumentItemCheck.Item_Id,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = D_DocumentItemCheck.Comp_Id AND i.Id = D_DocumentItemCheck.Item_Id) AS N_Item_Description,
       D_DocumentItemCheck.DocumentQuantity, D_DocumentItemCheck.Quantity, D_DocumentItemCheck.Delivered_Quantity,
       (SELECT count(*) FROM N_ItemSerialsNo s WITH(NOLOCK)
         WHERE s.Comp_id = D_DocumentItemCheck.Comp_Id AND s.Master_id = D_DocumentItemCheck.Id) AS SerialsCount,
       D_DocumentItemCheck.ContrCode, D_DocumentItemCheck.BusinessGroup_Id
FROM D_DocumentItemCheck WITH(NOLOCK)
WHERE D_DocumentItemCheck.Comp_Id = @Comp_Id', 'Item_Id'),
    (4231, 4230, 1, 'Серийни номера на ред', 'N_ItemSerialsNo', 'Id',
'SELECT N_ItemSerialsNo.Id, N_ItemSerialsNo.Master_id, N_ItemSerialsNo.Document_Id, N_ItemSerialsNo.SerialNo,
       N_ItemSerialsNo.item_id, N_ItemSerialsNo.Comp_id,
       (SELECT h.Code FROM N_Shelf h WITH(NOLOCK)
         WHERE h.Comp_Id = N_ItemSerialsNo.Comp_id AND h.Id = N_ItemSerialsNo.Shelf_Id) AS Shelf_Code
FROM N_ItemSerialsNo WITH(NOLOCK)
WHERE N_ItemSerialsNo.Comp_id = @Comp_Id', 'SerialNo'),
    (670, 670, 0, 'Ревизии', 'D_RevisionCheck', 'Id',
'SELECT D_RevisionCheck.Id, D_RevisionCheck.DocumentNo, D_RevisionCheck.DocumentDate, D_RevisionCheck.Comment,
       D_RevisionCheck.BusinessGroup_Id, D_RevisionCheck.State, D_RevisionCheck._Closed,
       D_RevisionCheck.PostedDocumentNo,
       (SELECT count(*) FROM D_RevisionCheckLine l WITH(NOLOCK)
         WHERE l.Comp_Id = D_RevisionCheck.Comp_Id AND l.Master_Id = D_RevisionCheck.Id) AS LineCount
FROM D_RevisionCheck WITH(NOLOCK)
WHERE D_RevisionCheck.Comp_Id = @Comp_Id', 'DocumentDate DESC, DocumentNo'),
    (671, 671, 0, 'Ревизия', 'D_RevisionCheck', 'Id',
'SELECT D_RevisionCheck.*,
       (SELECT h.Code FROM N_Shelf h WITH(NOLOCK)
         WHERE h.Comp_Id = D_RevisionCheck.Comp_Id AND h.Id = D_RevisionCheck.Shelf_Id) AS N_Shelf_Code
FROM D_RevisionCheck WITH(NOLOCK)
WHERE D_RevisionCheck.Comp_Id = @Comp_Id', NULL),
    (672, 671, 1, 'Редове на ревизия', 'D_RevisionCheckLine', 'Id',
'SELECT D_RevisionCheckLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = D_RevisionCheckLine.Comp_Id AND i.Id = D_RevisionCheckLine.Item_Id) AS N_Item_Description,
       (SELECT i.ItemTracking FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = D_RevisionCheckLine.Comp_Id AND i.Id = D_RevisionCheckLine.Item_Id) AS ItemTracking,
       (SELECT h.Code FROM N_Shelf h WITH(NOLOCK)
         WHERE h.Comp_Id = D_RevisionCheckLine.Comp_Id AND h.Id = D_RevisionCheckLine.Shelf_Id) AS N_Shelf_Code
FROM D_RevisionCheckLine WITH(NOLOCK)
WHERE D_RevisionCheckLine.Comp_Id = @Comp_Id', 'D_RevisionCheckLine.C_DateTime, D_RevisionCheckLine.Id'),
    (673, 671, 2, 'Серийни номера на ревизия', 'D_RevisionCheckSerials', 'Id',
'SELECT D_RevisionCheckSerials.*
FROM D_RevisionCheckSerials WITH(NOLOCK)
WHERE D_RevisionCheckSerials.Comp_id = @Comp_Id', 'D_RevisionCheckSerials.SerialNo'),
    (11843, 11843, 0, 'Общ преглед на ревизия', 'D_RevisionCheckLine', 'Item_Id',
'SELECT D_RevisionCheckLine.Item_Id,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = D_RevisionCheckLine.Comp_Id AND i.Id = D_RevisionCheckLine.Item_Id) AS N_Item_Description,
       sum(D_RevisionCheckLine.Quantity) AS Quantity,
       (SELECT count(*) FROM D_RevisionCheckSerials s WITH(NOLOCK)
         WHERE s.Comp_id = D_RevisionCheckLine.Comp_Id AND s.Master_Id = D_RevisionCheckLine.Master_Id
           AND s.Item_Id = D_RevisionCheckLine.Item_Id) AS SerialsCount,
       group_concat((SELECT h.Code FROM N_Shelf h WITH(NOLOCK)
         WHERE h.Comp_Id = D_RevisionCheckLine.Comp_Id AND h.Id = D_RevisionCheckLine.Shelf_Id), '', '') AS Shelves,
       (SELECT ifnull(sum(e.Quantity), 0) FROM G_LItemEntry e WITH(NOLOCK) JOIN D_RevisionCheck r WITH(NOLOCK)
           ON r.Comp_Id = e.Comp_Id AND r.Id = D_RevisionCheckLine.Master_Id
         WHERE e.Comp_Id = D_RevisionCheckLine.Comp_Id AND e.BusinessGroup_Id = r.BusinessGroup_Id
           AND e.Item_Id = D_RevisionCheckLine.Item_Id) AS BookQuantity
FROM D_RevisionCheckLine WITH(NOLOCK)
WHERE D_RevisionCheckLine.Comp_Id = @Comp_Id AND D_RevisionCheckLine.Master_Id = @DocumentId
GROUP BY D_RevisionCheckLine.Comp_Id, D_RevisionCheckLine.Master_Id, D_RevisionCheckLine.Item_Id', 'Item_Id'),
    (11842, 11842, 0, 'Преглед на физ. журнал', 'N_Item', 'Id',
'SELECT N_Item.Id, N_Item.Description,
       ifnull((SELECT sum(l.Quantity) FROM D_RevisionCheckLine l WITH(NOLOCK)
                WHERE l.Comp_Id = N_Item.Comp_Id AND l.Master_Id = @DocumentId AND l.Item_Id = N_Item.Id), 0) AS Counted,
       ifnull((SELECT sum(e.Quantity) FROM G_LItemEntry e WITH(NOLOCK) JOIN D_RevisionCheck r WITH(NOLOCK)
                  ON r.Comp_Id = e.Comp_Id AND r.Id = @DocumentId
                WHERE e.Comp_Id = N_Item.Comp_Id AND e.BusinessGroup_Id = r.BusinessGroup_Id
                  AND e.Item_Id = N_Item.Id), 0) AS Book,
       ifnull((SELECT sum(l.Quantity) FROM D_RevisionCheckLine l WITH(NOLOCK)
                WHERE l.Comp_Id = N_Item.Comp_Id AND l.Master_Id = @DocumentId AND l.Item_Id = N_Item.Id), 0)
     - ifnull((SELECT sum(e.Quantity) FROM G_LItemEntry e WITH(NOLOCK) JOIN D_RevisionCheck r WITH(NOLOCK)
                  ON r.Comp_Id = e.Comp_Id AND r.Id = @DocumentId
                WHERE e.Comp_Id = N_Item.Comp_Id AND e.BusinessGroup_Id = r.BusinessGroup_Id
                  AND e.Item_Id = N_Item.Id), 0) AS Difference,
       N_Item.UnitCost
FROM N_Item WITH(NOLOCK)
WHERE N_Item.Comp_Id = @Comp_Id
  AND (EXISTS (SELECT 1 FROM D_RevisionCheckLine l WITH(NOLOCK)
                WHERE l.Comp_Id = N_Item.Comp_Id AND l.Master_Id = @DocumentId AND l.Item_Id = N_Item.Id)
       OR (@Type = ''0'' AND EXISTS (SELECT 1 FROM G_LItemEntry e WITH(NOLOCK) JOIN D_RevisionCheck r WITH(NOLOCK)
                  ON r.Comp_Id = e.Comp_Id AND r.Id = @DocumentId
                WHERE e.Comp_Id = N_Item.Comp_Id AND e.BusinessGroup_Id = r.BusinessGroup_Id
                  AND e.Item_Id = N_Item.Id)))
  AND abs(ifnull((SELECT sum(l.Quantity) FROM D_RevisionCheckLine l WITH(NOLOCK)
                WHERE l.Comp_Id = N_Item.Comp_Id AND l.Master_Id = @DocumentId AND l.Item_Id = N_Item.Id), 0)
     - ifnull((SELECT sum(e.Quantity) FROM G_LItemEntry e WITH(NOLOCK) JOIN D_RevisionCheck r WITH(NOLOCK)
                  ON r.Comp_Id = e.Comp_Id AND r.Id = @DocumentId
                WHERE e.Comp_Id = N_Item.Comp_Id AND e.BusinessGroup_Id = r.BusinessGroup_Id
                  AND e.Item_Id = N_Item.Id), 0)) >= 0.0005
  AND (@Type <> ''1'' OR ifnull((SELECT sum(l.Quantity) FROM D_RevisionCheckLine l WITH(NOLOCK)
                WHERE l.Comp_Id = N_Item.Comp_Id AND l.Master_Id = @DocumentId AND l.Item_Id = N_Item.Id), 0)
     > ifnull((SELECT sum(e.Quantity) FROM G_LItemEntry e WITH(NOLOCK) JOIN D_RevisionCheck r WITH(NOLOCK)
                  ON r.Comp_Id = e.Comp_Id AND r.Id = @DocumentId
                WHERE e.Comp_Id = N_Item.Comp_Id AND e.BusinessGroup_Id = r.BusinessGroup_Id
                  AND e.Item_Id = N_Item.Id), 0))', 'Id'),
    (890, 890, 0, 'Избор на артикул', 'N_Item', 'Id',
'SELECT N_Item.Id, N_Item.Description, N_Item.Measure_Id, N_Item.ProductGroup_Id, N_Item.ItemTracking
FROM N_Item WITH(NOLOCK)
WHERE N_Item.Comp_Id = @Comp_Id AND N_Item.Blocked = 0', 'Id');

-- The store area's folder of the checks.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (114, 0, 2, 0, 'Складови проверки', 'Warehouse checks', 3),
    (115, 114, 2, 11780, 'Документи за проверка', 'Documents for check', 0),
    (116, 114, 2, 670, 'Ревизии', 'Stock revisions', 1),
    (117, 114, 2, 11810, 'Рафтове', 'Shelves', 2),
    (118, 114, 2, 10870, 'Блокирани количества', 'Blocked quantities', 3),
    (388, 114, 2, 4230, 'Проверка на серийни номера', 'Serial-number check', 4);

-- The store keepers work the checks and revisions; the sales roles read them.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 11780 AS Id UNION ALL SELECT 11781 UNION ALL SELECT 11800 UNION ALL SELECT 11810 UNION ALL SELECT 11820
      UNION ALL SELECT 11870 UNION ALL SELECT 11910 UNION ALL SELECT 11920 UNION ALL SELECT 11930
      UNION ALL SELECT 10870 UNION ALL SELECT 4230 UNION ALL SELECT 4231 UNION ALL SELECT 670 UNION ALL SELECT 671
      UNION ALL SELECT 890 UNION ALL SELECT 11842 UNION ALL SELECT 11843) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '1', 'STORE', f.Id, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL
FROM (SELECT 11780 AS Id UNION ALL SELECT 11781 UNION ALL SELECT 11800 UNION ALL SELECT 11810 UNION ALL SELECT 11820
      UNION ALL SELECT 11870 UNION ALL SELECT 11910 UNION ALL SELECT 11920 UNION ALL SELECT 11930
      UNION ALL SELECT 10870 UNION ALL SELECT 4230 UNION ALL SELECT 4231 UNION ALL SELECT 670 UNION ALL SELECT 671
      UNION ALL SELECT 890 UNION ALL SELECT 11842 UNION ALL SELECT 11843) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '1', 'SALES', f.Id, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL
FROM (SELECT 11780 AS Id UNION ALL SELECT 11810 UNION ALL SELECT 10870 UNION ALL SELECT 670 UNION ALL SELECT 890) f;

-- The messages of the checks, their dialogs and the revisions, and the procedures the client runs by their names.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('proc_AddItemSerialAndShelf', 'usp_AddItemSerialAndShelf', 'usp_AddItemSerialAndShelf'),
    ('proc_ReOpenDocumentFormCheck', 'usp_ReOpenDocumentFormCheck', 'usp_ReOpenDocumentFormCheck'),
    ('proc_wms_CombineChecks', 'usp_wms_CombineChecks', 'usp_wms_CombineChecks'),
    ('proc_ItemRelocation', 'usp_ItemRelocation', 'usp_ItemRelocation'),
    ('usp_GetItemsFromDocs', 'usp_GetItemsFromDocs', 'usp_GetItemsFromDocs'),
    ('usp_AddDocSerialLine', 'usp_AddDocSerialLine', 'usp_AddDocSerialLine'),
    ('usp_DeliveryOfGoods', 'usp_DeliveryOfGoods', 'usp_DeliveryOfGoods'),
    ('usp_AddRevisionLines', 'usp_AddRevisionLines', 'usp_AddRevisionLines'),
    ('usp_AddRevisionSerials', 'usp_AddRevisionSerials', 'usp_AddRevisionSerials'),
    ('usp_RevisionLoadItemList', 'usp_RevisionLoadItemList', 'usp_RevisionLoadItemList'),
    ('cb_DocumentType_Items',
     'Продажба (експедиция),Покупка (получаване),Трансфер (експедиция),Трансфер (получаване),Журнал (положителна корекция),Журнал (отрицателна корекция)',
     'Sale shipment,Purchase receipt,Transfer shipment,Transfer receipt,Journal (positive adjustment),Journal (negative adjustment)'),
    ('err_DocNotSelected', 'Не е избран документ!', 'No document is selected!'),
    ('err_NoRightsForAction', 'Нямате права за това действие!', 'You have no right for this action!'),
    ('err_ItemsWithSameSerial', 'Серийният номер е записан за повече от два артикула от документа!',
     'The serial number is recorded for more than two items of the document!'),
    ('err_ItemCodeNotFound', 'Артикул с код %s не е намерен!', 'No item with the code %s!'),
    ('que_DeliveryItem', 'Потвърждавате ли предаването на стоките?', 'Do you confirm the delivery of the goods?'),
    ('err_SerialNoIsAlredyIn', 'Серийният номер вече е въведен!', 'The serial number is entered already!'),
    ('err_SerialNotAvailable', 'Серийният номер не е наличен!', 'The serial number is not in stock!'),
    ('err_SerialIsAvailable', 'Серийният номер вече е наличен!', 'The serial number is in stock already!'),
    ('err_SerialExist', 'Серийният номер вече е въведен в ревизия!', 'The serial number is in a revision already!'),
    ('err_ShelfNotEnoughQty', 'Недостатъчно наличност на рафт "%1" за артикул "%2"',
     'Not enough stock on shelf "%1" for item "%2"'),
    ('c_Change', 'Промяна', 'Change'),
    ('msg_EnterNewCode', 'Въведете нов код:', 'Enter the new code:'),
    ('err_Relocation_InvalidData', 'Изберете рафт и въведете количество!', 'Choose a shelf and enter a quantity!'),
    ('msg_Relocation_Success', 'Преместването е извършено.', 'The goods were moved.'),
    ('err_Relocation_ErrorWhileMoving', 'Грешка при преместване: ', 'Error while moving: '),
    ('err_Relocation_InvalidQuantity', 'Количеството трябва да е цяло число над 0.',
     'The quantity must be a whole number above 0.'),
    ('err_Relocation_SameShelf', 'Изберете различни рафтове.', 'Choose two different shelves.'),
    ('err_Relocation_ShelfNotInBG', 'Рафтът не е на текущия обект.', 'The shelf is not the business group''s.'),
    ('err_Relocation_NotEnoughQty', 'Рафтът няма такова количество от артикула.',
     'The shelf does not hold that quantity of the item.'),
    ('err_DocumentForCheck_LinesWithDifQty', 'Има редове с количество, различно от количеството в документа!',
     'Some lines have a quantity other than the document''s!'),
    ('que_DocumentForCheck_Publish', 'Желаете ли да приключите проверката на документа?',
     'Do you want to finish the check of the document?'),
    ('que_DocumentForCheck_Unlock', 'Желаете ли да отключите проверката повторно?',
     'Do you want to re-open the check?'),
    ('err_DocumentForCheck_NotFound', 'Проверката не съществува.', 'The check does not exist.'),
    ('err_DocumentForCheck_NotClosed', 'Проверката не е приключена.', 'The check is not finished.'),
    ('err_DocumentForCheck_DocumentPosted', 'Документът на проверката е осчетоводен.',
     'The document of the check is posted.'),
    ('err_DocumentForCheck_NoLines', 'Документът няма редове за проверка.', 'The document has no lines to check.'),
    ('err_wms_MoreThanOneTypeSelected', 'Избрани са проверки от различен вид!', 'Checks of different kinds are selected!'),
    ('err_wms_CheckIsAlredyCombined', 'Проверката вече е комбинирана!', 'The check is combined already!'),
    ('err_wms_CheckIsClosed', 'Проверката е приключена!', 'The check is finished!'),
    ('err_wms_CannotBeCombinedFromCurrentBG', 'Проверката не може да бъде комбинирана от текущия обект!',
     'The check cannot be combined from the current business group!'),
    ('msg_wms_ChecksAreCombinedSuccessfull', 'Проверките са комбинирани успешно: ', 'The checks were combined: '),
    ('c_ImportRelocationFilter', 'Разпределение на проверка (TAB, 7 колони)', 'Allocation of a check (TAB, 7 columns)'),
    ('err_RevisionCheck_Posted', 'Ревизията е осчетоводена.', 'The revision is posted.'),
    ('err_RevisionCheck_Closed', 'Ревизията е заключена.', 'The revision is locked.'),
    ('err_QtyNullNotPermited', 'Въведете количество!', 'Enter a quantity!'),
    ('err_EmptyItemNotPermited', 'Въведете артикул!', 'Enter an item!'),
    ('str_RevisionCheck_Error_Adding_Lines', 'Грешка при добавяне на редове в ревизията!',
     'The lines could not be added to the revision!'),
    ('str_RevisionCheck_ClearTable', 'Да се изтрият ли съществуващите редове?', 'Delete the existing lines?'),
    ('err_NoDefaultShelf', 'Не е зададен подразбран рафт за текущия обект', 'The business group has no default shelf'),
    ('err_SerialRowsRefused', 'Не са записани:', 'Not recorded:'),
    ('c_ReadSerialNoHint', 'Серийни номера и рафтове', 'Serial numbers and shelves'),
    ('c_ItemRelocation', 'Преместване между рафтове', 'Moving between shelves'),
    ('c_ItemRelocationHint', 'Изберете рафт, от който и на който да се премести артикулът, и количеството.',
     'Choose the shelves to move the item from and to, and the quantity.'),
    ('que_ResetAllItemQty', 'Ревизията няма редове: наличностите на всички артикули ще станат 0. Продължавате ли?',
     'The revision has no lines: every item''s stock becomes 0. Go on?');

-- Shelves: the store of Plovdiv (company 1) and the workshop's store (company 2) keep stock by shelves.
INSERT INTO N_Shelf (Id, Comp_Id, BusinessGroup_Id, Code, Description, C_User_Id, C_DateTime) VALUES
    ('SH-1-A01', '1', '2', 'П-А01', 'Стелаж А, ниво 1 (по подразбиране)', 'SYSADMIN', '20240110 08:00:00'),
    ('SH-1-A02', '1', '2', 'П-А02', 'Стелаж А, ниво 2', 'SYSADMIN', '20240110 08:00:00'),
    ('SH-1-B01', '1', '2', 'П-Б01', 'Стелаж Б, ниво 1', 'SYSADMIN', '20240110 08:00:00'),
    ('SH-2-01', '2', '2', 'С-01', 'Рафт части (по подразбиране)', 'SYSADMIN', '20240110 08:00:00'),
    ('SH-2-02', '2', '2', 'С-02', 'Рафт масла', 'SYSADMIN', '20240110 08:00:00');
UPDATE N_BusinessGroup SET UseShelfs = 1, DefaultShelf_Id = 'SH-1-A01', DefaultShelf_Code = 'П-А01'
 WHERE Comp_Id = '1' AND Id = '2';
UPDATE N_BusinessGroup SET UseShelfs = 1, DefaultShelf_Id = 'SH-2-01', DefaultShelf_Code = 'С-01'
 WHERE Comp_Id = '2' AND Id = '2';

-- Serial-tracked items: two of the generated items of company 1 and one of company 2.
UPDATE N_Item SET ItemTracking = 1 WHERE (Comp_Id = '1' AND Id IN ('G-00899', 'G-00900')) OR (Comp_Id = '2' AND Id = 'C-00600');

-- The checks. Company 1: a purchase (PD-1-0003) received into the shelved store and finished, with three serial
-- numbers of G-00900 put on its shelves; a sale (SD-1-0001) and a transfer (TRF-1-0001) open. Company 2: its
-- purchase (PD-2-0001) open.
INSERT INTO D_DocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, DocumentNo, DocumentDate, Sender_Id,
                                Receiver_Id, Contragent_Id, CheckType, isClosed, C_User_Id, C_DateTime) VALUES
    ('DFC-1-0001', '1', 3, 'PD-1-0003', 'ДП00000003', '20240620', NULL, '2', '5', 0, 1, 'MARIA', '20240620 16:30:00'),
    ('DFC-1-0002', '1', 0, 'SD-1-0001', 'SD-1-0001', '20240621', '2', NULL, NULL, 0, 0, 'MARIA', '20240621 09:00:00'),
    ('DFC-1-0003', '1', 2, 'TRF-1-0001', 'ТР00000001', '20240617', '1', '3', NULL, 1, 0, 'MARIA', '20240617 09:30:00'),
    ('DFC-2-0001', '2', 3, 'PD-2-0001', 'ДП00000001', '20240614', NULL, '2', '7', 0, 0, 'SYSADMIN', '20240614 15:30:00');
INSERT INTO D_DocumentForCheckLine (Id, Comp_id, Master_Id, Line_No, Item_Id, DocumentQuantity, Quantity, C_User_Id,
                                    C_DateTime) VALUES
    ('DFC-1-0001-1', '1', 'DFC-1-0001', 1, 'A-1002', 1, 1, 'MARIA', '20240620 16:30:00'),
    ('DFC-1-0001-2', '1', 'DFC-1-0001', 2, 'A-2001', 3, 3, 'MARIA', '20240620 16:30:00'),
    ('DFC-1-0001-3', '1', 'DFC-1-0001', 3, 'G-00900', 0, 3, 'MARIA', '20240620 16:40:00'),
    ('DFC-1-0002-1', '1', 'DFC-1-0002', 1, 'A-1001', 5, 2, 'MARIA', '20240621 09:00:00'),
    ('DFC-1-0002-2', '1', 'DFC-1-0002', 2, 'G-00900', 1, 0, 'MARIA', '20240621 09:00:00'),
    ('DFC-1-0003-1', '1', 'DFC-1-0003', 1, 'A-1001', 10, 0, 'MARIA', '20240617 09:30:00'),
    ('DFC-1-0003-2', '1', 'DFC-1-0003', 2, 'A-2001', 2, 0, 'MARIA', '20240617 09:30:00'),
    ('DFC-2-0001-1', '2', 'DFC-2-0001', 1, 'P-0101', 20, 0, 'SYSADMIN', '20240614 15:30:00'),
    ('DFC-2-0001-2', '2', 'DFC-2-0001', 2, 'P-0103', 4, 0, 'SYSADMIN', '20240614 15:30:00');
INSERT INTO D_DocumentForCheckSubDetail (Id, Comp_Id, Master_Id, Line_No, Item_Id, DocumentQuantity, DocumentType,
                                         DocumentNo, ContragentName, BusinessGroup_Id, Comment) VALUES
    ('DFC-1-0001-S1', '1', 'DFC-1-0001', 1, 'A-2001', 2, 3, 'ДП00000003', 'Демо доставчик', '2', 'За склада'),
    ('DFC-1-0001-S2', '1', 'DFC-1-0001', 2, 'A-2001', 1, 3, 'ДП00000003', 'Демо доставчик', '3', 'За магазина');
INSERT INTO D_DocumentForCheckLog (Comp_Id, DocumentForCheck_Id, DocumentForCheckLine_Id, Code, Item_Id, Quantity,
                                   User_Id, ScanDate) VALUES
    ('1', 'DFC-1-0001', 'DFC-1-0001-1', 'A-1002', 'A-1002', 1, 'MARIA', '20240620 16:31:00'),
    ('1', 'DFC-1-0001', 'DFC-1-0001-2', 'A-2001', 'A-2001', 3, 'MARIA', '20240620 16:32:00'),
    ('1', 'DFC-1-0002', 'DFC-1-0002-1', 'A-1001', 'A-1001', 2, 'MARIA', '20240621 09:05:00');

-- The serial numbers of the finished purchase check, on the default shelf and the next one; and what the shelves
-- hold by their entries (G-00900 and the paint of the purchase, the oil of company 2).
INSERT INTO N_ItemSerialsNo (Id, Comp_id, Master_id, Document_Id, DocumentType, item_id, SerialNo, Shelf_Id,
                             BusinessGroup_Id, Direction, C_User_Id, C_DateTime) VALUES
    ('SN-1-0001', '1', 'DFC-1-0001-3', 'DFC-1-0001', 3, 'G-00900', 'КС-2024-0001', 'SH-1-A01', '2', 1, 'MARIA', '20240620 16:40:00'),
    ('SN-1-0002', '1', 'DFC-1-0001-3', 'DFC-1-0001', 3, 'G-00900', 'КС-2024-0002', 'SH-1-A01', '2', 1, 'MARIA', '20240620 16:41:00'),
    ('SN-1-0003', '1', 'DFC-1-0001-3', 'DFC-1-0001', 3, 'G-00900', 'КС-2024-0003', 'SH-1-A02', '2', 1, 'MARIA', '20240620 16:42:00');
INSERT INTO G_ShelfEntry (Comp_Id, BusinessGroup_Id, Shelf_Id, Item_Id, Quantity, SerialNo, DocumentType,
                          SourceDocument_Id, SourceDocumentLine_Id, C_User_Id, C_DateTime) VALUES
    ('1', '2', 'SH-1-A01', 'G-00900', 1, 'КС-2024-0001', 3, 'DFC-1-0001', 'DFC-1-0001-3', 'MARIA', '20240620 16:40:00'),
    ('1', '2', 'SH-1-A01', 'G-00900', 1, 'КС-2024-0002', 3, 'DFC-1-0001', 'DFC-1-0001-3', 'MARIA', '20240620 16:41:00'),
    ('1', '2', 'SH-1-A02', 'G-00900', 1, 'КС-2024-0003', 3, 'DFC-1-0001', 'DFC-1-0001-3', 'MARIA', '20240620 16:42:00'),
    ('1', '2', 'SH-1-B01', 'A-2001', 3, NULL, 3, 'DFC-1-0001', 'DFC-1-0001-2', 'MARIA', '20240620 16:32:00'),
    ('2', '2', 'SH-2-02', 'P-0103', 6, NULL, 3, 'DFC-2-0001', 'DFC-2-0001-2', 'SYSADMIN', '20240614 15:40:00');
INSERT INTO R_Shelf (Comp_Id, Shelf_Id, Item_Id, Quantity)
SELECT Comp_Id, Shelf_Id, Item_Id, sum(Quantity) FROM G_ShelfEntry GROUP BY Comp_Id, Shelf_Id, Item_Id;

-- A revision of each shelved store: company 1's open with counted lines and a serial number, company 2's open
-- and empty.
INSERT INTO D_RevisionCheck (Id, Comp_Id, DocumentNo, DocumentDate, Comment, BusinessGroup_Id, Shelf_Id, State,
                             _Closed, C_User_Id, C_DateTime) VALUES
    ('REV-1-0001', '1', 'РВ00000001', '20240625', 'Ревизия стелаж А', '2', 'SH-1-A01', 0, 0, 'MARIA', '20240625 08:00:00'),
    ('REV-2-0001', '2', 'РВ00000001', '20240625', 'Ревизия на рафтовете', '2', NULL, 0, 0, 'SYSADMIN', '20240625 08:00:00');
INSERT INTO D_RevisionCheckLine (Id, Comp_Id, Master_Id, Item_Id, Quantity, Shelf_Id, C_User_Id, C_DateTime) VALUES
    ('RCL-1-0001', '1', 'REV-1-0001', 'G-00900', 2, 'SH-1-A01', 'MARIA', '20240625 08:10:00'),
    ('RCL-1-0002', '1', 'REV-1-0001', 'A-2001', 3, 'SH-1-B01', 'MARIA', '20240625 08:12:00');
INSERT INTO D_RevisionCheckSerials (Id, Comp_id, Master_Id, Detail_Id, Item_Id, SerialNo) VALUES
    ('RCS-1-0001', '1', 'REV-1-0001', 'RCL-1-0001', 'G-00900', 'КС-2024-0001');

-- The serial-number check of the posted purchase receipts of both companies: company 1's counted in part.
INSERT INTO D_DocumentItemCheck (Id, Comp_Id, Document_Id, Document_Type, DocumentNo, Item_Id, DocumentQuantity,
                                 Quantity, Delivered_Quantity, ContrCode, BusinessGroup_Id, C_User_Id, C_DateTime) VALUES
    ('DIC-1-0001', '1', 'PR-1-0001', 1, 'БП00000001', 'A-1002', 20, 12, 0, NULL, '2', 'MARIA', '20240705 15:00:00'),
    ('DIC-1-0002', '1', 'PR-1-0001', 1, 'БП00000001', 'A-2002', 20, 0, 0, NULL, '2', 'MARIA', '20240705 15:00:00'),
    ('DIC-2-0001', '2', 'PR-2-0001', 1, 'БП00000001', 'P-0102', 5, 0, 0, NULL, '2', 'SYSADMIN', '20240705 15:10:00');

-- The revision posting's refusals (srv_PostRevisionCheck).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_ShelfNotFound', 'Рафт "%1" не е намерен.', 'Shelf "%1" was not found.'),
    ('err_RevisionCheck_Kind', 'Непознат вид ревизия %1.', 'Unknown kind of revision %1.'),
    ('err_RevisionCheck_Post', 'Непознат избор на осчетоводяване %1.', 'Unknown posting choice %1.'),
    ('err_RevisionCheck_NotFound', 'Ревизия "%1" не съществува.', 'Revision "%1" does not exist.'),
    ('err_RevisionCheck_OtherBG', 'Ревизия %1 е на друг обект.', 'Revision %1 belongs to another business group.'),
    ('err_RevisionCheck_NothingToAdjust', 'Ревизия %1 няма разлики за осчетоводяване.',
     'Revision %1 has no differences to post.');

-- The finished (posted) checks: their list (664) and card (665), the store area's node, the rights, and one finished
-- check of a purchase receipt in each company with its counted lines, a scan and an allocation line.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (664, 'Проверени документи', 'Checked documents', NULL, 'TfBaseBrowseCardPostedDocument', NULL, 0),
    (665, 'Проверен документ', 'Checked document', NULL, 'TfEdPostDocumentForCheck', 'DocumentNo', 0);
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (664, 664, 0, 'Проверени документи', 'D_PostDocumentForCheck', 'Id',
'SELECT D_PostDocumentForCheck.Id, D_PostDocumentForCheck.DocumentType, D_PostDocumentForCheck.DocumentNo,
       D_PostDocumentForCheck.DocumentDate, D_PostDocumentForCheck.PostingDate,
       D_PostDocumentForCheck.Sender_Id AS Sender_Code,
       (SELECT s.Name FROM N_BusinessGroup s WITH(NOLOCK)
         WHERE s.Comp_Id = D_PostDocumentForCheck.Comp_Id AND s.Id = D_PostDocumentForCheck.Sender_Id) AS Sender_Name,
       D_PostDocumentForCheck.Receiver_Id AS Receiver_Code,
       (SELECT r.Name FROM N_BusinessGroup r WITH(NOLOCK)
         WHERE r.Comp_Id = D_PostDocumentForCheck.Comp_Id AND r.Id = D_PostDocumentForCheck.Receiver_Id) AS Receiver_Name,
       D_PostDocumentForCheck.C_User_Id
FROM D_PostDocumentForCheck WITH(NOLOCK)
WHERE D_PostDocumentForCheck.Comp_Id = @Comp_Id', 'PostingDate DESC, DocumentNo'),
    (667, 664, 1, 'Редове на проверени документи', 'D_PostDocumentForCheckLine', 'Id',
'SELECT D_PostDocumentForCheckLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = D_PostDocumentForCheckLine.Comp_id AND i.Id = D_PostDocumentForCheckLine.Item_Id) AS N_Item_Description
FROM D_PostDocumentForCheckLine WITH(NOLOCK)
WHERE D_PostDocumentForCheckLine.Comp_id = @Comp_Id', 'Line_No'),
    (665, 665, 0, 'Проверен документ', 'D_PostDocumentForCheck', 'Id',
'SELECT D_PostDocumentForCheck.Id, D_PostDocumentForCheck.Comp_Id, D_PostDocumentForCheck.DocumentType,
       D_PostDocumentForCheck.DocumentNo, D_PostDocumentForCheck.DocumentDate, D_PostDocumentForCheck.PostingDate,
       D_PostDocumentForCheck.Document_Id,
       D_PostDocumentForCheck.Sender_Id AS Sender_Code,
       (SELECT s.Name FROM N_BusinessGroup s WITH(NOLOCK)
         WHERE s.Comp_Id = D_PostDocumentForCheck.Comp_Id AND s.Id = D_PostDocumentForCheck.Sender_Id) AS Sender_Name,
       D_PostDocumentForCheck.Receiver_Id AS Receiver_Code,
       (SELECT r.Name FROM N_BusinessGroup r WITH(NOLOCK)
         WHERE r.Comp_Id = D_PostDocumentForCheck.Comp_Id AND r.Id = D_PostDocumentForCheck.Receiver_Id) AS Receiver_Name
FROM D_PostDocumentForCheck WITH(NOLOCK)
WHERE D_PostDocumentForCheck.Comp_Id = @Comp_Id', NULL),
    (666, 665, 1, 'Редове на проверен документ', 'D_PostDocumentForCheckLine', 'Id',
'SELECT D_PostDocumentForCheckLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = D_PostDocumentForCheckLine.Comp_id AND i.Id = D_PostDocumentForCheckLine.Item_Id) AS N_Item_Description
FROM D_PostDocumentForCheckLine WITH(NOLOCK)
WHERE D_PostDocumentForCheckLine.Comp_id = @Comp_Id', 'D_PostDocumentForCheckLine.Line_No');
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (119, 114, 2, 664, 'Проверени документи', 'Checked documents', 5);
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c, (SELECT 664 AS Id UNION ALL SELECT 665) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '1', 'STORE', f.Id, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL FROM (SELECT 664 AS Id UNION ALL SELECT 665) f;
INSERT INTO D_PostDocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, DocumentNo, DocumentDate, Sender_Id,
                                    Receiver_Id, Contragent_Id, CheckType, PostingDate, C_User_Id, C_DateTime) VALUES
    ('PDFC-1-0001', '1', 3, 'PR-1-0001', 'БП00000001', '20240704', NULL, '2', NULL, 0, '20240704', 'MARIA',
     '20240704 11:00:00'),
    ('PDFC-2-0001', '2', 3, 'PR-2-0001', 'БП00000001', '20240704', NULL, '2', NULL, 0, '20240704', 'SYSADMIN',
     '20240704 11:30:00');
INSERT INTO D_PostDocumentForCheckLine (Id, Comp_id, Master_Id, Line_No, Item_Id, DocumentQuantity, Quantity) VALUES
    ('PDFC-1-0001-1', '1', 'PDFC-1-0001', 1, 'A-1002', 20, 20),
    ('PDFC-1-0001-2', '1', 'PDFC-1-0001', 2, 'A-2002', 20, 20),
    ('PDFC-2-0001-1', '2', 'PDFC-2-0001', 1, 'P-0102', 5, 5);
INSERT INTO D_PostDocumentForCheckLog (Comp_Id, DocumentForCheck_Id, DocumentForCheckLine_Id, Code, Item_Id, Quantity,
                                       User_Id, ScanDate) VALUES
    ('1', 'PDFC-1-0001', 'PDFC-1-0001-1', 'A-1002', 'A-1002', 20, 'MARIA', '20240704 10:50:00');
INSERT INTO D_PostDocumentForCheckSubDetail (Id, Comp_Id, Master_Id, Line_No, Item_Id, DocumentQuantity, DocumentType,
                                             DocumentNo, ContragentName, BusinessGroup_Id, Comment) VALUES
    ('PDFC-1-0001-S1', '1', 'PDFC-1-0001', 1, 'A-1002', 20, 3, 'БП00000001', NULL, '2', 'Стелаж А');
