-- Warehouse checks: shelves and the stock on them, serial numbers of checked goods, the checks of documents sent
-- to the warehouse (header, lines, allocation lines, scan log and their posted twins), the serial-number check of
-- posted documents, and the stock revisions.
--
-- A business group keeps stock by shelves when N_BusinessGroup.UseShelfs is 1; its DefaultShelf_Id is the shelf
-- goods go to when none is chosen. Every move of goods onto or off a shelf is a row of G_ShelfEntry (Quantity above
-- 0 onto the shelf, below 0 off it); R_Shelf keeps what each shelf holds of each item (the sum of its entries), and
-- the routines keep both in step (a shelf never holds less than 0).
ALTER TABLE N_BusinessGroup ADD COLUMN DefaultShelf_Id NVARCHAR(40) COLLATE NOCASE;

CREATE TABLE N_Shelf (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Code                    NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    UNIQUE (Comp_Id, BusinessGroup_Id, Code)
);

CREATE TABLE R_Shelf (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Shelf_Id                NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES N_Shelf (Id),
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0 CHECK (Quantity >= 0),
    PRIMARY KEY (Comp_Id, Shelf_Id, Item_Id)
);

-- DocumentType: the kind of the check (0 to 5, 0 to 2 out of the warehouse, 3 to 5 into it), 10 + the kind of the
-- serial-number check of posted documents, 20 a relocation between shelves, 30 a revision.
CREATE TABLE G_ShelfEntry (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Shelf_Id                NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES N_Shelf (Id),
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    SerialNo                NVARCHAR(50)  COLLATE NOCASE,
    DocumentType            INTEGER,
    SourceDocument_Id       NVARCHAR(40)  COLLATE NOCASE,
    SourceDocumentLine_Id   NVARCHAR(40)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);
CREATE INDEX IX_G_ShelfEntry_Source ON G_ShelfEntry (Comp_Id, SourceDocument_Id, SourceDocumentLine_Id);
CREATE INDEX IX_G_ShelfEntry_Shelf ON G_ShelfEntry (Comp_Id, Shelf_Id, Item_Id);

-- What each shelf holds of each item, by its entries.
CREATE VIEW G_ShelfEntry_0 AS
SELECT e.Comp_Id, e.BusinessGroup_Id AS fBusinessGroup_Id, e.Shelf_Id, e.Item_Id AS fItem_Id,
       CAST(sum(e.Quantity) AS DECIMAL(18, 3)) AS sQuantity
FROM G_ShelfEntry e
GROUP BY e.Comp_Id, e.BusinessGroup_Id, e.Shelf_Id, e.Item_Id;

-- Serial numbers recorded for goods: Master_id is the line they were recorded on (a check line, a line of the
-- serial-number check of posted documents), Document_Id its document, Direction 1 when the goods came into the
-- warehouse and -1 when they left it: a serial number is in stock while the sum of its directions is above 0.
CREATE TABLE N_ItemSerialsNo (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_id               NVARCHAR(40)  COLLATE NOCASE,
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    DocumentType            INTEGER,
    item_id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    SerialNo                NVARCHAR(50)  NOT NULL COLLATE NOCASE,
    Shelf_Id                NVARCHAR(40)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Direction               INTEGER NOT NULL DEFAULT 1 CHECK (Direction IN (-1, 1)),
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    UNIQUE (Comp_id, Master_id, item_id, SerialNo)
);
CREATE INDEX IX_N_ItemSerialsNo_Serial ON N_ItemSerialsNo (Comp_id, item_id, SerialNo);
CREATE INDEX IX_N_ItemSerialsNo_Document ON N_ItemSerialsNo (Comp_id, Document_Id);

-- The serial-number check of posted documents: one line per item of the document. Document_Type is the kind the
-- screen chose (0 sale shipment, 1 purchase receipt, 2 transfer shipment, 3 transfer receipt, 4 and 5 item
-- journal lines of entry type 2 and 3). Quantity is counted in the check and not yet delivered.
CREATE TABLE D_DocumentItemCheck (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Document_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Document_Type           INTEGER NOT NULL DEFAULT 0,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentQuantity        DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0 CHECK (Quantity >= 0),
    Delivered_Quantity      DECIMAL(18, 3) NOT NULL DEFAULT 0,
    ContrCode               NVARCHAR(20)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    UNIQUE (Comp_Id, Document_Id, Item_Id)
);

-- The check of a document sent to the warehouse (DocumentType: the kind, 0 to 5). isClosed 1 once finished;
-- CombinedNo names the check it was combined into (a combined check is checked no more; the combined one lists
-- the checks it holds in Combined_Ids).
CREATE TABLE D_DocumentForCheck (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentType            INTEGER NOT NULL CHECK (DocumentType BETWEEN 0 AND 5),
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    Sender_Id               NVARCHAR(10)  COLLATE NOCASE,
    Receiver_Id             NVARCHAR(10)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    CheckType               INTEGER NOT NULL DEFAULT 0,
    isClosed                INTEGER NOT NULL DEFAULT 0,
    CombinedNo              NVARCHAR(40)  COLLATE NOCASE,
    Combined_Ids            NVARCHAR(400) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);
CREATE INDEX IX_D_DocumentForCheck_Document ON D_DocumentForCheck (Comp_Id, Document_Id, DocumentType);

CREATE TABLE D_DocumentForCheckLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_DocumentForCheck (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentQuantity        DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0 CHECK (Quantity >= 0),
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);
CREATE INDEX IX_D_DocumentForCheckLine_Master ON D_DocumentForCheckLine (Comp_id, Master_Id, Line_No);

-- Where the counted goods go: document, contragent and business group of each part of a line's quantity.
CREATE TABLE D_DocumentForCheckSubDetail (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_DocumentForCheck (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    DocumentQuantity        DECIMAL(18, 3) NOT NULL DEFAULT 0,
    DocumentType            INTEGER,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    ContragentName          NVARCHAR(100) COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Comment                 NVARCHAR(250) COLLATE NOCASE
);
CREATE INDEX IX_D_DocumentForCheckSubDetail_Master ON D_DocumentForCheckSubDetail (Comp_Id, Master_Id, Line_No);

-- Every scan of a check: the code read, the item it was taken for and the quantity it added.
CREATE TABLE D_DocumentForCheckLog (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentForCheck_Id     NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    DocumentForCheckLine_Id NVARCHAR(40)  COLLATE NOCASE,
    Code                    NVARCHAR(50)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    ScanDate                DATETIME_TEXT
);
CREATE INDEX IX_D_DocumentForCheckLog_Check ON D_DocumentForCheckLog (Comp_Id, DocumentForCheck_Id);

-- The posted twins: a check whose source document was posted, kept as it was finished.
CREATE TABLE D_PostDocumentForCheck (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentType            INTEGER NOT NULL,
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    Sender_Id               NVARCHAR(10)  COLLATE NOCASE,
    Receiver_Id             NVARCHAR(10)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    CheckType               INTEGER NOT NULL DEFAULT 0,
    CombinedNo              NVARCHAR(40)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);

CREATE TABLE D_PostDocumentForCheckLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PostDocumentForCheck (Id),
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentQuantity        DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0
);

CREATE TABLE D_PostDocumentForCheckSubDetail (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PostDocumentForCheck (Id),
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    DocumentQuantity        DECIMAL(18, 3) NOT NULL DEFAULT 0,
    DocumentType            INTEGER,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    ContragentName          NVARCHAR(100) COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Comment                 NVARCHAR(250) COLLATE NOCASE
);

CREATE TABLE D_PostDocumentForCheckLog (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentForCheck_Id     NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    DocumentForCheckLine_Id NVARCHAR(40)  COLLATE NOCASE,
    Code                    NVARCHAR(50)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    ScanDate                DATETIME_TEXT
);

-- Stock revisions of a business group: State 0 while open, 1 once its physical-inventory journal lines were
-- generated, 2 once they were posted (PostedDocumentNo names the journal document); _Closed 1 locks an open one.
CREATE TABLE D_RevisionCheck (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    Comment                 NVARCHAR(250) COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Shelf_Id                NVARCHAR(40)  COLLATE NOCASE,
    State                   INTEGER NOT NULL DEFAULT 0,
    _Closed                 INTEGER NOT NULL DEFAULT 0,
    PostedDocumentNo        NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);

CREATE TABLE D_RevisionCheckLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_RevisionCheck (Id) ON DELETE CASCADE,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0 CHECK (Quantity >= 0),
    Shelf_Id                NVARCHAR(40)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);
CREATE INDEX IX_D_RevisionCheckLine_Master ON D_RevisionCheckLine (Comp_Id, Master_Id, Item_Id);

CREATE TABLE D_RevisionCheckSerials (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_RevisionCheck (Id) ON DELETE CASCADE,
    Detail_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_RevisionCheckLine (Id) ON DELETE CASCADE,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    SerialNo                NVARCHAR(50)  NOT NULL COLLATE NOCASE,
    UNIQUE (Comp_id, Master_Id, Item_Id, SerialNo)
);

-- The quantities held by checks that have not finished: goods counted out of a store that may not be sold twice.
CREATE VIEW dv_BlockedQty AS
SELECT h.Comp_Id, h.Id AS DocumentForCheck_Id, h.DocumentType, h.DocumentNo, h.Document_Id,
       CASE WHEN h.DocumentType < 3 THEN h.Sender_Id ELSE h.Receiver_Id END AS BusinessGroup_Id, l.Item_Id,
       CAST(l.DocumentQuantity AS DECIMAL(18, 3)) AS BlockedQty, CAST(l.Quantity AS DECIMAL(18, 3)) AS CountedQty
FROM D_DocumentForCheck h
JOIN D_DocumentForCheckLine l ON l.Comp_id = h.Comp_Id AND l.Master_Id = h.Id
WHERE h.isClosed = 0 AND h.CombinedNo IS NULL AND h.DocumentType < 3;
