-- Item journals: batches (named folders of journal lines, one journal type each: 0 item, 2 physical inventory,
-- 3 revaluation), the open lines of a batch and the archive of posted lines. A batch's Series_Id and
-- Post_Series_Id are the numbering series its new lines take; IsDefault marks the batch a journal opens on when
-- the user has none of the type stored.
CREATE TABLE G_ItemJournalBatch (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Batchname               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    JournalType             INTEGER NOT NULL DEFAULT 0,
    IsDefault               INTEGER NOT NULL DEFAULT 0,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    Post_Series_Id          NVARCHAR(10)  COLLATE NOCASE,
    Neg_GenBusPostGroup     NVARCHAR(20)  COLLATE NOCASE,
    Pos_GenBusPostGroup     NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, JournalType, Batchname)
);

-- The open lines. Quantity_Base and InvoicedQuantity are QtyPerUnit x Quantity, Amount is UnitAmount x Quantity;
-- IndirectCost is a percent. A physical inventory line keeps the book (Qty_Calculated) and the counted quantity
-- (Qty_Phys_Inventory), its general business posting group taken from the batch by the sign of the difference and
-- the lot a weight label names (PartNo); a revaluation line the unit cost and stock value before (_Calculated) and
-- after (_Revalued). A batch's lines go with it when it is deleted.
CREATE TABLE G_ItemJournalLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Batch_Id                NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES G_ItemJournalBatch (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    PostingDate             DATETIME_TEXT,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    EntryType               INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    Post_Series_Id          NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnit              DECIMAL(18, 3) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    InvoicedQuantity        DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitAmount              DECIMAL(18, 4) NOT NULL DEFAULT 0,
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    IndirectCost            DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Qty_Calculated          DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Qty_Phys_Inventory      DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitCost_Calculated     DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_Revalued       DECIMAL(18, 4) NOT NULL DEFAULT 0,
    InventoryValue_Calculated DECIMAL(18, 2) NOT NULL DEFAULT 0,
    InventoryValue_Revalued DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Gen_Bus_PostingGroup    NVARCHAR(20)  COLLATE NOCASE,
    PartNo                  NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

-- The journal reads a batch's lines in line order; this index lets the first packet come without a sort.
CREATE INDEX IX_G_ItemJournalLine_Batch ON G_ItemJournalLine (Comp_Id, Batch_Id, Line_No);

-- Posted lines, with the number of the document each was posted into.
CREATE TABLE G_ItemJrnlLine_Archive (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Batch_Id                NVARCHAR(40)  COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    PostingDate             DATETIME_TEXT,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    EntryType               INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    Post_Series_Id          NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnit              DECIMAL(18, 3) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    InvoicedQuantity        DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitAmount              DECIMAL(18, 4) NOT NULL DEFAULT 0,
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    IndirectCost            DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Qty_Calculated          DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Qty_Phys_Inventory      DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitCost_Calculated     DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_Revalued       DECIMAL(18, 4) NOT NULL DEFAULT 0,
    InventoryValue_Calculated DECIMAL(18, 2) NOT NULL DEFAULT 0,
    InventoryValue_Revalued DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Gen_Bus_PostingGroup    NVARCHAR(20)  COLLATE NOCASE,
    PartNo                  NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_G_ItemJrnlLine_Archive_Batch ON G_ItemJrnlLine_Archive (Comp_Id, Batch_Id, Line_No);

-- The numbering series and posting group of the inventory documents that the company's inventory setup
-- (C_InventorySetup, of the transfers) does not hold, one row per company (Id = the company); the inventory setup
-- card shows both side by side.
CREATE TABLE C_InventorySetupSeries (
    Id                           NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    Item_SeriesNo_Id             NVARCHAR(10)  COLLATE NOCASE,
    NonstockItemSeries_Id        NVARCHAR(10)  COLLATE NOCASE,
    GenBusPostGroup_Id           NVARCHAR(20)  COLLATE NOCASE,
    CondemnProtocolSeries_Id     NVARCHAR(10)  COLLATE NOCASE,
    CondemnProtocolPostSeries_Id NVARCHAR(10)  COLLATE NOCASE,
    RevisionSeriesID             NVARCHAR(10)  COLLATE NOCASE,
    CombinedCheckSeries_id       NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id                    NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime                   DATETIME_TEXT
);
