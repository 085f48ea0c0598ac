-- Warranty cards: a header (number, customer, the sale invoice it belongs to, receiver, phone) and numbered lines
-- (the items under warranty), their list (11550) and card (11551), and the statistics dialog of a sale document
-- (2840, a dialog without data of its own). A card's number is unique in its company, whatever business group drew
-- it from the numbering series.
CREATE TABLE IF NOT EXISTS D_WarrantyHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    SaleInvoice_Id          NVARCHAR(40)  COLLATE NOCASE,
    Receiver                NVARCHAR(100) COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    PhoneNo                 NVARCHAR(40)  COLLATE NOCASE,
    Comment                 NVARCHAR(500) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    C_BusinessGroup_Id      NVARCHAR(10)  COLLATE NOCASE
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_D_WarrantyHeader_No ON D_WarrantyHeader (Comp_Id, DocumentNo)
    WHERE DocumentNo IS NOT NULL AND DocumentNo <> '';
CREATE TRIGGER IF NOT EXISTS TR_D_WarrantyHeader_NoIns BEFORE INSERT ON D_WarrantyHeader
WHEN NEW.DocumentNo IS NOT NULL AND NEW.DocumentNo <> '' AND EXISTS (SELECT 1 FROM D_WarrantyHeader w
    WHERE w.Comp_Id = NEW.Comp_Id AND w.DocumentNo = NEW.DocumentNo)
BEGIN
    SELECT RAISE(ABORT, 'Гаранционна карта с този номер вече има във фирмата: въведете друг номер или го оставете празен.');
END;
CREATE TRIGGER IF NOT EXISTS TR_D_WarrantyHeader_NoUpd BEFORE UPDATE OF DocumentNo ON D_WarrantyHeader
WHEN NEW.DocumentNo IS NOT NULL AND NEW.DocumentNo <> '' AND EXISTS (SELECT 1 FROM D_WarrantyHeader w
    WHERE w.Comp_Id = NEW.Comp_Id AND w.DocumentNo = NEW.DocumentNo AND w.Id <> NEW.Id)
BEGIN
    SELECT RAISE(ABORT, 'Гаранционна карта с този номер вече има във фирмата: въведете друг номер или го оставете празен.');
END;

CREATE TABLE IF NOT EXISTS D_WarrantyLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_WarrantyHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Code                    NVARCHAR(40)  COLLATE NOCASE,
    Description             NVARCHAR(200) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 1,
    SerialNo                NVARCHAR(60)  COLLATE NOCASE,
    WarrantyMonths          INTEGER NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(200) COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS IX_D_WarrantyLine_Master ON D_WarrantyLine (Master_Id);

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2840, 'Статистика на документ за продажба', 'Sale document statistics', NULL, 'TfSaleStatisticDialog', NULL, 0),
    (11550, 'Гаранционни карти', 'Warranty cards', NULL, 'TfBaseBrowseCardDocument', NULL, 0),
    (11551, 'Гаранционна карта', 'Warranty card', NULL, 'TfEdWarranty', 'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11550, 11550, 0, 'Гаранционни карти', 'D_WarrantyHeader', 'Id',
'SELECT D_WarrantyHeader.*, c.Code AS N_Contragent_Code, c.Name AS N_Contragent_Name,
       i.DocumentNo AS D_SaleInvoiceHeader_DocNo, i.DocumentDate AS D_SaleInvoiceHeader_DocDate
FROM D_WarrantyHeader WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = D_WarrantyHeader.Contragent_Id
LEFT JOIN D_SaleInvoiceHeader i WITH(NOLOCK) ON i.Id = D_WarrantyHeader.SaleInvoice_Id
WHERE D_WarrantyHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10174, 11550, 1, 'Редове на гаранционна карта', 'D_WarrantyLine', 'Id',
'SELECT D_WarrantyLine.* FROM D_WarrantyLine WITH(NOLOCK) WHERE D_WarrantyLine.Comp_Id = @Comp_Id', 'Line_No'),
    (11551, 11551, 0, 'Гаранционна карта', 'D_WarrantyHeader', 'Id',
'SELECT D_WarrantyHeader.*, c.Code AS N_Contragent_Code, c.Name AS N_Contragent_Name,
       c.Bulstat AS N_Contragent_Bulstat,
       i.DocumentNo AS D_SaleInvoiceHeader_DocNo, i.DocumentDate AS D_SaleInvoiceHeader_DocDate
FROM D_WarrantyHeader WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = D_WarrantyHeader.Contragent_Id
LEFT JOIN D_SaleInvoiceHeader i WITH(NOLOCK) ON i.Id = D_WarrantyHeader.SaleInvoice_Id
WHERE D_WarrantyHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10173, 11551, 1, 'Редове на гаранционна карта', 'D_WarrantyLine', 'Id',
'SELECT D_WarrantyLine.* FROM D_WarrantyLine WITH(NOLOCK) WHERE D_WarrantyLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (61, 50, 5, 11550, 'Гаранционни карти', 'Warranty cards', 8),
    (62, 50, 5, 11551, 'Гаранционна карта', 'Warranty card', 9);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, r.Edit, r.Edit, r.Del, r.Edit, 1, r.Edit, r.Del, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role, 1 AS Edit, 1 AS Del UNION ALL SELECT 'SALES', 1, 0 UNION ALL SELECT 'STORE', 0, 0) r,
     (SELECT 2840 AS Id UNION ALL SELECT 11550 UNION ALL SELECT 11551) f
WHERE EXISTS (SELECT 1 FROM N_UserRightsDetail x WHERE x.Comp_Id = c.Comp_Id AND x.Master_Id = r.Role);

-- The warranty cards' numbering series, one per company (the sales setup names it).
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('WAR', '1', 'Гаранционни карти', 'ГК', 10, 1, 1),
    ('WAR2', '2', 'Гаранционни карти', 'ГК', 10, 1, 1);
INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('WAR', '1', 2),
    ('WAR2', '1', 1);

-- Demo cards: company 1 two cards (one for an invoice of its customer), company 2 one.
INSERT INTO D_WarrantyHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, Contragent_Id, SaleInvoice_Id,
                              Receiver, User_Id, PhoneNo, Comment, C_User_Id, C_DateTime, C_BusinessGroup_Id) VALUES
    ('WAR-1-0001', '1', 'WAR', 'ГК00000001', '20240520', '1', 'GSRC-1-0001', 'Иван Петров', 'DEMO', '0888 123 456',
     'Гаранция 24 месеца', 'DEMO', '20240520 11:30:00', '1'),
    ('WAR-1-0002', '1', 'WAR', 'ГК00000002', '20240612', '3', NULL, 'Мария Иванова', 'DEMO', '0877 654 321', NULL,
     'DEMO', '20240612 10:00:00', '1'),
    ('WAR-2-0001', '2', 'WAR2', 'ГК00000001', '20240618', '7', NULL, 'Георги Димитров', 'DEMO', '0899 111 222',
     'Сервизна гаранция', 'DEMO', '20240618 10:30:00', '1');
INSERT INTO D_WarrantyLine (Id, Comp_Id, Master_Id, Line_No, Code, Description, Quantity, SerialNo, WarrantyMonths)
VALUES
    ('WARL-1-0001', '1', 'WAR-1-0001', 1, 'A-1002', 'Цимент CEM I 52,5 N, чувал 25 кг', 10, NULL, 24),
    ('WARL-1-0002', '1', 'WAR-1-0002', 1, 'A-2001', 'Боя интериорна бяла, 15 л', 1, 'Б-2024-0611', 12),
    ('WARL-1-0003', '1', 'WAR-1-0002', 2, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 2, NULL, 12),
    ('WARL-2-0001', '2', 'WAR-2-0001', 1, 'P-0101', 'Маслен филтър W 712/95', 1, 'MF-712-0001', 6);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_WarrantyNoTaken', 'Гаранционна карта с този номер вече има във фирмата: въведете друг номер или го оставете празен.',
     'A warranty card of this number exists in the company already: type another number or leave it empty.');
