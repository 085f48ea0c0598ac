-- The pickers and small browses of the base package, each over demo rows: the lines of the sale documents grouped
-- by document (2231), items picked by their mark column (2212), the contragents' ledger entries with the deletion
-- of an entry's document link (2214), and the description rows of a service-order line (2216; the service
-- orders' package does not exist yet, so its table is made here with the columns the screen uses).
CREATE TABLE IF NOT EXISTS D_ServiceOrderLinesDescription (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Master_id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(200) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    TotalValueWithoutDisc   DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalVATWithoutDisc     DECIMAL(18, 4) NOT NULL DEFAULT 0,
    Discount                DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    TotalCost               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalCostVAT            DECIMAL(18, 4) NOT NULL DEFAULT 0
);

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2231, 'Редове от документи за продажба', 'Sale document lines', NULL, 'TfBrSelectDocument', NULL, 0),
    (2212, 'Избор на артикули', 'Item choice', NULL, 'TfSelectQueryRows', NULL, 0),
    (2214, 'Записи на контрагенти', 'Contragent entries', NULL, 'TfBrContragentEntryDetail', NULL, 0),
    (2216, 'Описание на ред от сервизна поръчка', 'Service order line description', NULL, 'TfBrLinesDescription',
     NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2231, 2231, 0, 'Редове от документи за продажба', 'D_SaleLine', 'Id',
'SELECT l.Id, h.DocumentNo, h.DocumentDate, l.Line_No, l.Code, l.Description, l.Quantity, l.UnitPrice_LCY,
       l.TotalValue_LCY
FROM D_SaleLine l WITH(NOLOCK)
INNER JOIN D_SaleHeader h WITH(NOLOCK) ON h.Id = l.Master_Id
WHERE l.Comp_Id = @Comp_Id', 'DocumentNo, Line_No'),
    (2212, 2212, 0, 'Избор на артикули', 'N_Item', 'Id',
'SELECT i.Id, i.Description, i.Measure_Id, i.UnitPrice, 0 AS Marked
FROM N_Item i WITH(NOLOCK)
WHERE i.Comp_Id = @Comp_Id', 'Description'),
    (2214, 2214, 0, 'Записи на контрагенти', 'G_ContragentEntry', 'Id',
'SELECT e.Id, c.Name AS ContragentName, e.Document_Id AS DocumentNo, e.Gen_PostingType AS EntryType,
       e.PostingDate, e.DueDate, e.Amount, e.Opened
FROM G_ContragentEntry e WITH(NOLOCK)
INNER JOIN N_Contragent c WITH(NOLOCK) ON c.Id = e.Contragent_Id
WHERE e.Comp_Id = @Comp_Id', 'PostingDate'),
    (2216, 2216, 0, 'Описание на ред от сервизна поръчка', 'D_ServiceOrderLinesDescription', 'Id',
'SELECT D_ServiceOrderLinesDescription.*
FROM D_ServiceOrderLinesDescription WITH(NOLOCK)
WHERE D_ServiceOrderLinesDescription.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly,
                         CopyField, DisplayFormat, Origin, FieldIndex, FieldFilter, DefaultValue, DefaultColumn) VALUES
    (2231, 'Id', 'Номер', '0', '0', '0', '0', '0', '1', '0', NULL, 'l.Id', 0, 'l.Id', NULL, '1'),
    (2231, 'DocumentNo', 'Документ', '0', '0', '0', '1', '1', '1', '0', NULL, 'h.DocumentNo', 1, 'h.DocumentNo', NULL, '1'),
    (2231, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'h.DocumentDate', 2,
     'h.DocumentDate', NULL, '1'),
    (2231, 'Line_No', 'Ред', '0', '0', '0', '1', '1', '1', '0', NULL, 'l.Line_No', 3, 'l.Line_No', NULL, '1'),
    (2231, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'l.Code', 4, 'l.Code', NULL, '1'),
    (2231, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'l.Description', 5, 'l.Description',
     NULL, '1'),
    (2231, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'l.Quantity', 6, 'l.Quantity',
     NULL, '1'),
    (2231, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'l.UnitPrice_LCY', 7,
     'l.UnitPrice_LCY', NULL, '1'),
    (2231, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'l.TotalValue_LCY', 8,
     'l.TotalValue_LCY', NULL, '1'),
    (2212, 'Id', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'i.Id', 0, 'i.Id', NULL, '1'),
    (2212, 'Description', 'Наименование', '0', '0', '0', '1', '1', '1', '0', NULL, 'i.Description', 1,
     'i.Description', NULL, '1'),
    (2212, 'Measure_Id', 'Мярка', '0', '0', '0', '1', '1', '1', '0', NULL, 'i.Measure_Id', 2, 'i.Measure_Id', NULL,
     '1'),
    (2212, 'UnitPrice', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'i.UnitPrice', 3, 'i.UnitPrice',
     NULL, '1'),
    (2212, 'Marked', 'Избран', '4', '0', '0', '1', '0', '0', '0', NULL, NULL, 4, NULL, NULL, '1'),
    (2214, 'Id', 'Номер', '0', '0', '0', '0', '0', '1', '0', NULL, 'e.Id', 0, 'e.Id', NULL, '1'),
    (2214, 'ContragentName', 'Контрагент', '0', '0', '0', '1', '1', '1', '0', NULL, 'c.Name', 1, 'c.Name', NULL, '1'),
    (2214, 'DocumentNo', 'Документ', '0', '0', '0', '1', '1', '1', '0', NULL, 'e.Document_Id', 2, 'e.Document_Id',
     NULL, '1'),
    (2214, 'EntryType', 'Вид', '1', '0', '0', '1', '1', '1', '0', NULL, 'e.Gen_PostingType', 3, 'e.Gen_PostingType',
     NULL, '1'),
    (2214, 'PostingDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'e.PostingDate', 4, 'e.PostingDate',
     NULL, '1'),
    (2214, 'DueDate', 'Падеж', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'e.DueDate', 5, 'e.DueDate', NULL, '1'),
    (2214, 'Amount', 'Сума', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'e.Amount', 6, 'e.Amount', NULL, '1'),
    (2214, 'Opened', 'Отворен', '4', '0', '0', '1', '1', '1', '0', NULL, 'e.Opened', 7, 'e.Opened', NULL, '1'),
    (2216, 'Id', 'Номер', '0', '0', '1', '0', '0', '0', '0', NULL, 'D_ServiceOrderLinesDescription.Id', 0, 'D_ServiceOrderLinesDescription.Id', '<#AUTOGENERATE_ID#>', '1'),
    (2216, 'Comp_Id', 'Фирма', '0', '0', '1', '0', '0', '0', '0', NULL, 'D_ServiceOrderLinesDescription.Comp_Id', 1, 'D_ServiceOrderLinesDescription.Comp_Id',
     '<#CURRENTCOMPANY#>', '1'),
    (2216, 'Master_id', 'Ред на поръчка', '0', '0', '1', '0', '1', '1', '0', NULL, 'D_ServiceOrderLinesDescription.Master_id', 2, 'D_ServiceOrderLinesDescription.Master_id',
     NULL, '1'),
    (2216, 'Description', 'Описание', '0', '0', '1', '1', '1', '0', '1', NULL, 'D_ServiceOrderLinesDescription.Description', 3, 'D_ServiceOrderLinesDescription.Description',
     NULL, '1'),
    (2216, 'Measure_Id', 'Мярка', '0', '0', '1', '1', '1', '0', '1', NULL, 'D_ServiceOrderLinesDescription.Measure_Id', 4, 'D_ServiceOrderLinesDescription.Measure_Id', NULL,
     '1'),
    (2216, 'TotalValueWithoutDisc', 'Стойност без ДДС', '0', '0', '1', '1', '1', '0', '1', '#,##0.00',
     'D_ServiceOrderLinesDescription.TotalValueWithoutDisc', 5, 'D_ServiceOrderLinesDescription.TotalValueWithoutDisc', NULL, '1'),
    (2216, 'TotalVATWithoutDisc', 'Стойност с ДДС', '0', '0', '1', '1', '1', '0', '1', '#,##0.00',
     'D_ServiceOrderLinesDescription.TotalVATWithoutDisc', 6, 'D_ServiceOrderLinesDescription.TotalVATWithoutDisc', NULL, '1'),
    (2216, 'Discount', 'Отстъпка %', '0', '0', '1', '1', '1', '0', '1', '#,##0.00', 'D_ServiceOrderLinesDescription.Discount', 7, 'D_ServiceOrderLinesDescription.Discount',
     NULL, '1'),
    (2216, 'TotalCost', 'Цена без ДДС', '0', '0', '1', '1', '1', '1', '1', '#,##0.00', 'D_ServiceOrderLinesDescription.TotalCost', 8, 'D_ServiceOrderLinesDescription.TotalCost',
     NULL, '1'),
    (2216, 'TotalCostVAT', 'Цена с ДДС', '0', '0', '1', '1', '1', '1', '1', '#,##0.00', 'D_ServiceOrderLinesDescription.TotalCostVAT', 9,
     'D_ServiceOrderLinesDescription.TotalCostVAT', NULL, '1');

UPDATE S_FieldList SET OptionCaption = ',Продажба,Покупка' WHERE SQL_ID = 2214 AND FieldName = 'EntryType';

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (29, 50, 5, 2231, 'Редове от документи за продажба', 'Sale document lines', 5),
    (30, 40, 4, 2212, 'Избор на артикули', 'Item choice', 5),
    (31, 45, 4, 2214, 'Записи на контрагенти', 'Contragent entries', 6);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2231, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'SALES', 2231, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 2212, 1, 1, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'SALES', 2212, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 2214, 1, 1, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'SALES', 2214, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 2216, 1, 1, 1, 1, 0, 1, 1, 1, 0, NULL),
    ('1', 'SALES', 2216, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL);

INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, Description, Measure_Id, TotalValueWithoutDisc,
                                            TotalVATWithoutDisc, Discount, TotalCost, TotalCostVAT) VALUES
    ('SOLD-1', '1', 'SOL-1', 'Диагностика на двигател', 'ч.', 100, 120, 10, 90, 108),
    ('SOLD-2', '1', 'SOL-1', 'Смяна на масло и филтри', 'бр.', 80, 96, 0, 80, 96),
    ('SOLD-3', '1', 'SOL-2', 'Подмяна на накладки', 'к-т', 150, 180, 5, 142.5, 171);
