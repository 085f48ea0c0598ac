-- The item journal (790) and its batch list (810): their catalogue rows and queries, the store area's folder with
-- the journal's node, the rights of the demo roles, the journals' messages, the numbering series of journal
-- documents, and demo batches with their lines for both demo companies.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (790, 'Журнал артикули', 'Item journal', NULL, 'TfItemJournal', NULL, 0),
    (810, 'Папки на журнали', 'Journal batches', NULL, 'TfBrItemJournalBatch', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (790, 790, 0, 'Редове на журнал артикули', 'G_ItemJournalLine', 'Id',
'SELECT G_ItemJournalLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = G_ItemJournalLine.Comp_Id AND i.Id = G_ItemJournalLine.Item_Id) AS N_Item_Description
FROM G_ItemJournalLine WITH(NOLOCK)
WHERE G_ItemJournalLine.Comp_Id = @Comp_Id', 'G_ItemJournalLine.Comp_Id, G_ItemJournalLine.Batch_Id, G_ItemJournalLine.Line_No'),
    (810, 810, 0, 'Папки на журнали', 'G_ItemJournalBatch', 'Id',
'SELECT G_ItemJournalBatch.*
FROM G_ItemJournalBatch WITH(NOLOCK)
WHERE G_ItemJournalBatch.Comp_Id = @Comp_Id', 'Batchname');

-- The store area's folder (the rights of a screen are read from the user's menu tree).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (100, 0, 2, 0, 'Журнали', 'Journals', 0),
    (101, 100, 2, 790, 'Журнал артикули', 'Item journal', 0),
    (102, 100, 2, 810, 'Папки на журнали', 'Journal batches', 1);

-- The store keepers enter lines but post nothing (no finish right); the sales roles only read.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 790, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 790, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 790, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 790, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 810, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 810, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'SALES', 810, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 810, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL);

-- Texts of posting from journals (other screens post with them too: kept when already there).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_PostData', 'Желаете ли да осчетоводите данните?', 'Do you want to post the data?'),
    ('err_FinishDocType_NotAllowed',
     'Текущият потребител няма права за приключване на документи от текущия тип за форма с код : %s',
     'The current user has no right to finish documents of this type for the screen with code: %s'),
    ('err_PrintNotAllowed', 'Текущият потребител няма права за печат за форма с код : %s',
     'The current user has no right to print for the screen with code: %s'),
    ('c_PostedJNLDocs', 'Осчетоводени документи:', 'Posted documents:');

-- The numbering series of item journal documents and of their posted documents.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('IJN', '1', 'Журнал артикули', 'ЖА', 10, 1, 1),
    ('IJNP', '1', 'Осчетоводени журнали артикули', 'ОЖ', 10, 1, 1),
    ('IJR', '1', 'Журнал преоценка', 'ЖП', 10, 1, 1),
    ('IJN2', '2', 'Журнал артикули', 'АЖ', 10, 1, 1);

-- Demo batches: two of the item journal in company 1 (the first its default), one of the revaluation journal, one
-- item journal batch in company 2.
INSERT INTO G_ItemJournalBatch (Id, Comp_Id, Batchname, Description, JournalType, IsDefault, Series_Id,
                                Post_Series_Id, C_User_Id, C_Datetime) VALUES
    ('IJB-1-01', '1', 'ОСНОВНА', 'Основна папка на склада', 0, 1, 'IJN', 'IJNP', 'SYSADMIN', '20240110 09:00:00'),
    ('IJB-1-02', '1', 'КОРЕКЦИИ', 'Корекции след ревизия', 0, 0, 'IJN', 'IJNP', 'SYSADMIN', '20240110 09:05:00'),
    ('IJB-1-03', '1', 'ПРЕОЦЕНКА', 'Преоценка на стоки', 3, 1, 'IJR', 'IJNP', 'SYSADMIN', '20240110 09:10:00'),
    ('IJB-2-01', '2', 'ОСНОВНА', 'Основна папка', 0, 1, 'IJN2', NULL, 'SYSADMIN', '20240110 09:00:00');

-- Demo lines (EntryType 0 purchase, 1 sale, 2 positive, 3 negative adjustment).
INSERT INTO G_ItemJournalLine (Id, Comp_Id, Batch_Id, Line_No, PostingDate, DocumentNo, EntryType, Item_Id,
                               Description, Series_Id, Post_Series_Id, Quantity, QtyPerUnit, Quantity_Base,
                               InvoicedQuantity, UnitAmount, Amount, IndirectCost, UnitCost, BusinessGroup_Id,
                               C_User_Id, C_Datetime) VALUES
    ('IJL-1-0001', '1', 'IJB-1-01', 1, '20240612', 'ЖА00000001', 0, 'A-1001', 'Доставка цимент', 'IJN', 'IJNP',
     40, 1, 40, 40, 7.20, 288.00, 2, 7.344, '1', 'MARIA', '20240612 08:30:00'),
    ('IJL-1-0002', '1', 'IJB-1-01', 2, '20240612', 'ЖА00000001', 0, 'A-2001', 'Доставка боя', 'IJN', 'IJNP',
     6, 1, 6, 6, 42.10, 252.60, 0, 42.10, '1', 'MARIA', '20240612 08:31:00'),
    ('IJL-1-0003', '1', 'IJB-1-01', 3, '20240613', 'ЖА00000002', 2, 'A-3001', 'Излишък при броене', 'IJN', 'IJNP',
     3, 1, 3, 3, 5.40, 16.20, 0, 5.40, '1', 'MARIA', '20240613 17:02:00'),
    ('IJL-1-0004', '1', 'IJB-1-02', 1, '20240614', 'ЖА00000003', 3, 'A-4001', 'Брак ръкавици', 'IJN', 'IJNP',
     12, 1, 12, 12, 1.60, 19.20, 0, 0, '1', 'SYSADMIN', '20240614 10:15:00'),
    ('IJL-2-0001', '2', 'IJB-2-01', 1, '20240615', 'АЖ00000001', 0, 'P-0101', 'Доставка филтри', 'IJN2', NULL,
     10, 1, 10, 10, 9.80, 98.00, 0, 9.80, '1', 'SYSADMIN', '20240615 11:00:00');

-- The refusals of the item journals' posting.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PostItemJournal_Type', 'Непознат вид журнал: %1 (0 журнал артикули, 2 физическа инвентаризация, 3 преоценка).',
     'Unknown journal type: %1 (0 item journal, 2 physical inventory, 3 revaluation).'),
    ('err_PostItemJournal_NoItem', 'Ред %1 на журнала няма артикул.', 'Journal line %1 has no item.'),
    ('err_PostItemJournal_UnknownItem', 'Ред %1 на журнала: фирмата няма артикул %2.',
     'Journal line %1: the company has no item %2.'),
    ('err_PostItemJournal_EntryType', 'Ред %1 на журнала: непознат вид движение %2.',
     'Journal line %1: unknown entry type %2.'),
    ('err_PostItemJournal_NoQuantity', 'Ред %1 на журнала няма количество за осчетоводяване.',
     'Journal line %1 has no quantity to post.'),
    ('err_PostItemJournal_NothingRevalued', 'Ред %1 на журнала за преоценка не променя стойността на наличността.',
     'Revaluation line %1 does not change the value of the stock.'),
    ('err_PostItemJournal_NegativeValue', 'Ред %1 на журнала за преоценка дава стойност под 0.',
     'Revaluation line %1 gives a value below 0.'),
    ('err_PostItemJournal_NoSeries', 'Ред %1 на журнала няма серия за номера на осчетоводения документ.',
     'Journal line %1 has no series for the number of the posted document.');

-- The revaluation journal (640) and the physical inventory journal (641) over the open lines, the posted item,
-- physical inventory and revaluation journals (792, 2530, 2800) over the archive, and the inventory setup card (642).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (640, 'Журнал преоценка', 'Revaluation journal', NULL, 'TfRevaluationJournal', NULL, 0),
    (641, 'Журнал физическа инвентаризация', 'Physical inventory journal', NULL, 'TfPhysInventoryJournal', NULL, 0),
    (642, 'Настройки на склада', 'Inventory setup', NULL, 'TfInventorySetup', NULL, 0),
    (792, 'Осчетоводени журнали артикули', 'Posted item journals', NULL, 'TfPostItemJournal', NULL, 0),
    (2530, 'Осчетоводени журнали физ. инвентаризация', 'Posted physical inventory journals', NULL,
     'TfPostPhysInventoryJournal', NULL, 0),
    (2800, 'Осчетоводени журнали преоценка', 'Posted revaluation journals', NULL, 'TfPostItemRevalJournal', NULL, 0);

-- The physical inventory journal's lines carry the sum of their amounts (Agg_TotalAmount, made by the screen).
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (640, 640, 0, 'Редове на журнал преоценка', 'G_ItemJournalLine', 'Id',
'SELECT G_ItemJournalLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = G_ItemJournalLine.Comp_Id AND i.Id = G_ItemJournalLine.Item_Id) AS N_Item_Description
FROM G_ItemJournalLine WITH(NOLOCK)
WHERE G_ItemJournalLine.Comp_Id = @Comp_Id', 'G_ItemJournalLine.Comp_Id, G_ItemJournalLine.Batch_Id, G_ItemJournalLine.Line_No'),
    (641, 641, 0, 'Редове на журнал физическа инвентаризация', 'G_ItemJournalLine', 'Id',
'SELECT G_ItemJournalLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = G_ItemJournalLine.Comp_Id AND i.Id = G_ItemJournalLine.Item_Id) AS N_Item_Description,
       CAST(NULL AS NVARCHAR(20)) AS N_Contragent_Code
FROM G_ItemJournalLine WITH(NOLOCK)
WHERE G_ItemJournalLine.Comp_Id = @Comp_Id', 'G_ItemJournalLine.Comp_Id, G_ItemJournalLine.Batch_Id, G_ItemJournalLine.Line_No'),
    (642, 642, 0, 'Настройки на склада', 'C_InventorySetupSeries', 'Id',
'SELECT C_InventorySetupSeries.*, C_InventorySetup.DefaultTransitBG,
       C_InventorySetup.TransferSeries_Id AS TransferOrderSeries_Id,
       C_InventorySetup.ShipmentSeries_Id AS PostTransferShptSeries_Id,
       C_InventorySetup.ReceiptSeries_Id AS PostTransferRcptSeries_Id
FROM C_InventorySetupSeries WITH(NOLOCK)
LEFT JOIN C_InventorySetup WITH(NOLOCK) ON C_InventorySetup.Id = C_InventorySetupSeries.Id
WHERE C_InventorySetupSeries.Id = @Comp_Id', 'C_InventorySetupSeries.Id'),
    (792, 792, 0, 'Осчетоводени редове на журнал артикули', 'G_ItemJrnlLine_Archive', 'Id',
'SELECT G_ItemJrnlLine_Archive.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = G_ItemJrnlLine_Archive.Comp_Id AND i.Id = G_ItemJrnlLine_Archive.Item_Id) AS N_Item_Description
FROM G_ItemJrnlLine_Archive WITH(NOLOCK)
WHERE G_ItemJrnlLine_Archive.Comp_Id = @Comp_Id
  AND EXISTS (SELECT 1 FROM G_ItemJournalBatch b WITH(NOLOCK) WHERE b.Id = G_ItemJrnlLine_Archive.Batch_Id AND b.JournalType = 0)',
     'G_ItemJrnlLine_Archive.Comp_Id, G_ItemJrnlLine_Archive.Batch_Id, G_ItemJrnlLine_Archive.DocumentNo, G_ItemJrnlLine_Archive.Line_No'),
    (2530, 2530, 0, 'Осчетоводени редове на журнал физ. инвентаризация', 'G_ItemJrnlLine_Archive', 'Id',
'SELECT G_ItemJrnlLine_Archive.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = G_ItemJrnlLine_Archive.Comp_Id AND i.Id = G_ItemJrnlLine_Archive.Item_Id) AS N_Item_Description
FROM G_ItemJrnlLine_Archive WITH(NOLOCK)
WHERE G_ItemJrnlLine_Archive.Comp_Id = @Comp_Id
  AND EXISTS (SELECT 1 FROM G_ItemJournalBatch b WITH(NOLOCK) WHERE b.Id = G_ItemJrnlLine_Archive.Batch_Id AND b.JournalType = 2)',
     'G_ItemJrnlLine_Archive.Comp_Id, G_ItemJrnlLine_Archive.Batch_Id, G_ItemJrnlLine_Archive.DocumentNo, G_ItemJrnlLine_Archive.Line_No'),
    (2800, 2800, 0, 'Осчетоводени редове на журнал преоценка', 'G_ItemJrnlLine_Archive', 'Id',
'SELECT G_ItemJrnlLine_Archive.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = G_ItemJrnlLine_Archive.Comp_Id AND i.Id = G_ItemJrnlLine_Archive.Item_Id) AS N_Item_Description
FROM G_ItemJrnlLine_Archive WITH(NOLOCK)
WHERE G_ItemJrnlLine_Archive.Comp_Id = @Comp_Id
  AND EXISTS (SELECT 1 FROM G_ItemJournalBatch b WITH(NOLOCK) WHERE b.Id = G_ItemJrnlLine_Archive.Batch_Id AND b.JournalType = 3)',
     'G_ItemJrnlLine_Archive.Comp_Id, G_ItemJrnlLine_Archive.Batch_Id, G_ItemJrnlLine_Archive.DocumentNo, G_ItemJrnlLine_Archive.Line_No');

-- Their nodes in the journals' folder (the inventory setup in the stock folder).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (380, 100, 2, 640, 'Журнал преоценка', 'Revaluation journal', 2),
    (381, 100, 2, 641, 'Журнал физическа инвентаризация', 'Physical inventory journal', 3),
    (382, 100, 2, 792, 'Осчетоводени журнали артикули', 'Posted item journals', 4),
    (383, 100, 2, 2530, 'Осчетоводени журнали физ. инвентаризация', 'Posted physical inventory journals', 5),
    (384, 100, 2, 2800, 'Осчетоводени журнали преоценка', 'Posted revaluation journals', 6),
    (387, 110, 2, 642, 'Настройки на склада', 'Inventory setup', 5);

-- Rights as the item journal's: the store keepers count and revalue but post nothing, the sales roles only read; the
-- posted journals are read and printed.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT r.Comp_Id, r.Master_Id, f.Id, r.ReadRight, r.EditRight, r.InsertRight, r.DeleteRight, r.FinishRight,
       r.PrintRight, r.ExportRight, r.EditPropsRight, r.AnnulRight, NULL
FROM (SELECT '1' AS Comp_Id, 'ADMIN' AS Master_Id, 1 AS ReadRight, 1 AS EditRight, 1 AS InsertRight, 1 AS DeleteRight,
             1 AS FinishRight, 1 AS PrintRight, 1 AS ExportRight, 1 AS EditPropsRight, 1 AS AnnulRight
      UNION ALL SELECT '1', 'STORE', 1, 1, 1, 1, 0, 1, 1, 0, 0
      UNION ALL SELECT '1', 'SALES', 1, 0, 0, 0, 0, 0, 0, 0, 0
      UNION ALL SELECT '2', 'ADMIN', 1, 1, 1, 1, 1, 1, 1, 1, 1
      UNION ALL SELECT '2', 'SALES', 1, 0, 0, 0, 0, 0, 0, 0, 0) r,
     (SELECT 640 AS Id UNION ALL SELECT 641 UNION ALL SELECT 642 UNION ALL SELECT 792 UNION ALL SELECT 2530
      UNION ALL SELECT 2800) f;

-- The numbering series of the physical inventory and revaluation journals of both companies.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('IJF', '1', 'Журнал физическа инвентаризация', 'ФИ', 10, 1, 1),
    ('IJFP', '1', 'Осчетоводени журнали физ. инвентаризация', 'ОФ', 10, 1, 1),
    ('IJF2', '2', 'Журнал физическа инвентаризация', 'ФИ', 10, 1, 1),
    ('IJR2', '2', 'Журнал преоценка', 'ЖП', 10, 1, 1),
    ('IJNP2', '2', 'Осчетоводени журнали', 'ОЖ', 10, 1, 1);

-- A physical inventory batch in each company (negative differences under one general business posting group,
-- positive under another) and a revaluation batch in company 2, each with open lines.
INSERT INTO G_ItemJournalBatch (Id, Comp_Id, Batchname, Description, JournalType, IsDefault, Series_Id,
                                Post_Series_Id, Neg_GenBusPostGroup, Pos_GenBusPostGroup, C_User_Id, C_Datetime) VALUES
    ('IJB-1-04', '1', 'ИНВЕНТАРИЗАЦИЯ', 'Годишна инвентаризация', 2, 1, 'IJF', 'IJFP', 'ВЪТР', 'ЕС', 'SYSADMIN',
     '20240110 09:15:00'),
    ('IJB-2-02', '2', 'ИНВЕНТАРИЗАЦИЯ', 'Инвентаризация на сервиза', 2, 1, 'IJF2', 'IJNP2', 'ВЪТР', 'ЕС', 'SYSADMIN',
     '20240110 09:15:00'),
    ('IJB-2-03', '2', 'ПРЕОЦЕНКА', 'Преоценка на части', 3, 1, 'IJR2', 'IJNP2', NULL, NULL, 'SYSADMIN',
     '20240110 09:20:00');

INSERT INTO G_ItemJournalLine (Id, Comp_Id, Batch_Id, Line_No, PostingDate, DocumentNo, EntryType, Item_Id,
                               Description, Series_Id, Post_Series_Id, Quantity, QtyPerUnit, Quantity_Base,
                               InvoicedQuantity, UnitAmount, Amount, UnitCost, BusinessGroup_Id, Qty_Calculated,
                               Qty_Phys_Inventory, UnitCost_Calculated, UnitCost_Revalued, InventoryValue_Calculated,
                               InventoryValue_Revalued, Gen_Bus_PostingGroup, C_User_Id, C_Datetime) VALUES
    ('IJL-1-0101', '1', 'IJB-1-04', 1, '20240628', 'ФИ00000001', 3, 'A-1001', 'Липса при броене', 'IJF', 'IJFP',
     -2, 1, -2, -2, 7.20, -14.40, 0, '1', 12, 10, 0, 0, 0, 0, 'ВЪТР', 'MARIA', '20240628 16:00:00'),
    ('IJL-1-0102', '1', 'IJB-1-04', 2, '20240628', 'ФИ00000001', 2, 'A-2001', 'Излишък при броене', 'IJF', 'IJFP',
     1, 1, 1, 1, 42.10, 42.10, 0, '1', 4, 5, 0, 0, 0, 0, 'ЕС', 'MARIA', '20240628 16:05:00'),
    ('IJL-1-0201', '1', 'IJB-1-03', 1, '20240630', 'ЖП00000001', 2, 'A-2001', 'Преоценка боя', 'IJR', 'IJNP',
     4, 1, 4, 4, 2.40, 9.60, 0, '1', 0, 0, 42.10, 44.50, 168.40, 178.00, NULL, 'SYSADMIN', '20240630 10:00:00'),
    ('IJL-2-0101', '2', 'IJB-2-02', 1, '20240628', 'ФИ00000001', 3, 'P-0101', 'Липса при броене', 'IJF2', 'IJNP2',
     -1, 1, -1, -1, 9.80, -9.80, 0, '1', 10, 9, 0, 0, 0, 0, 'ВЪТР', 'SYSADMIN', '20240628 16:00:00'),
    ('IJL-2-0201', '2', 'IJB-2-03', 1, '20240630', 'ЖП00000001', 2, 'P-0101', 'Преоценка филтри', 'IJR2', 'IJNP2',
     5, 1, 5, 5, 0.70, 3.50, 0, '1', 0, 0, 9.80, 10.50, 49.00, 52.50, NULL, 'SYSADMIN', '20240630 10:00:00');

-- The inventory setup's series beside the transfers' (C_InventorySetup).
INSERT INTO C_InventorySetupSeries (Id, Item_SeriesNo_Id, NonstockItemSeries_Id, GenBusPostGroup_Id,
                                    CondemnProtocolSeries_Id, CondemnProtocolPostSeries_Id, RevisionSeriesID,
                                    CombinedCheckSeries_id, C_User_Id, C_Datetime) VALUES
    ('1', NULL, NULL, 'ВЪТР', NULL, NULL, NULL, NULL, 'SYSADMIN', '20240110 09:00:00'),
    ('2', NULL, NULL, 'ВЪТР', NULL, NULL, NULL, NULL, 'SYSADMIN', '20240110 09:00:00');

-- The print forms of the posted journals (their screens print the listed lines), for both demo companies.
INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (792, 792, 'Осчетоводен журнал артикули', 792, '1', NULL, 0, 0, 1, print_form_file('posted-item-journal.json')),
    (793, 793, 'Осчетоводен журнал артикули', 792, '2', NULL, 0, 0, 1, print_form_file('posted-item-journal.json')),
    (794, 794, 'Осчетоводен журнал физическа инвентаризация', 2530, '1', NULL, 0, 0, 1,
     print_form_file('posted-phys-inventory-journal.json')),
    (795, 795, 'Осчетоводен журнал физическа инвентаризация', 2530, '2', NULL, 0, 0, 1,
     print_form_file('posted-phys-inventory-journal.json')),
    (796, 796, 'Осчетоводен журнал преоценка', 2800, '1', NULL, 0, 0, 1, print_form_file('posted-revaluation-journal.json')),
    (797, 797, 'Осчетоводен журнал преоценка', 2800, '2', NULL, 0, 0, 1, print_form_file('posted-revaluation-journal.json'));
