-- Stock transfers between the business groups (stores) of a company: the transfer being written (header and lines),
-- the posted shipments and receipts its postings write, and the inventory setup of the company.
--
-- A transfer ships from the sender (Businessgroup_Id) into the transit store (InTransitBGroup_Id) and is received
-- from there by the receiver (RecvBGroup_Id); what is in transit and not received may be returned to the sender.
-- The lines keep what was shipped, received and returned (in the line's unit) and the cost that went with it, so
-- that the receipt and the return move exactly the value the shipment put in transit.
CREATE TABLE D_TransferHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT,
    Businessgroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    InTransitBGroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    RecvBGroup_Id           NVARCHAR(10)  COLLATE NOCASE,
    ServiceOrder_Id         NVARCHAR(40)  COLLATE NOCASE,
    ShipmentDate            DATETIME_TEXT,
    ReceiptDate             DATETIME_TEXT,
    CompletelyShiped        INTEGER NOT NULL DEFAULT 0,
    CompletelyReceived      INTEGER NOT NULL DEFAULT 0,
    Rejected                INTEGER NOT NULL DEFAULT 0,
    DocStatus               INTEGER NOT NULL DEFAULT 0,
    Locked                  INTEGER NOT NULL DEFAULT 0,
    LockedByBG              NVARCHAR(10)  COLLATE NOCASE,
    CheckStatus             INTEGER NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    LastShipmentNo          NVARCHAR(20)  COLLATE NOCASE,
    LastReceiptNo           NVARCHAR(20)  COLLATE NOCASE,
    Comment                 NVARCHAR(250) COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE TABLE D_TransferLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_TransferHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0 CHECK (Quantity >= 0),
    QtyPerUnit              DECIMAL(18, 3) NOT NULL DEFAULT 1 CHECK (QtyPerUnit > 0),
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyToShip               DECIMAL(18, 3) NOT NULL DEFAULT 0 CHECK (QtyToShip >= 0),
    QtyToShip_Base          DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyToReceive            DECIMAL(18, 3) NOT NULL DEFAULT 0 CHECK (QtyToReceive >= 0),
    QtyToReceive_Base       DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyShipped              DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyReceived             DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyReturned             DECIMAL(18, 3) NOT NULL DEFAULT 0,
    CostShipped             DECIMAL(18, 2) NOT NULL DEFAULT 0,
    CostReceived            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    CostReturned            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ShipFromBg              NVARCHAR(10)  COLLATE NOCASE,
    ShipToBg                NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_D_TransferLine_Master ON D_TransferLine (Comp_Id, Master_Id, Line_No);

-- The posted shipments (out of the sender into transit, Businessgroup_Id the sender, ShipToBGroup_Id the receiver;
-- a return is posted as a shipment back, Returned 1) and receipts (out of transit into the receiver,
-- Businessgroup_Id the receiver, ReceiveFromBGroup_Id the sender). A shipment carries its courier's waybill once one
-- is made.
CREATE TABLE D_TransferShipmentHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentNo              NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT NOT NULL,
    Transfer_Id             NVARCHAR(40)  COLLATE NOCASE,
    SourceDocumentNo        NVARCHAR(20)  COLLATE NOCASE,
    Businessgroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    InTransitBGroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    ShipToBGroup_Id         NVARCHAR(10)  COLLATE NOCASE,
    Returned                INTEGER NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    -- the courier's waybill: its number, the courier (1 Econt, else Speedy), whether a courier was requested and
    -- the address of Econt's printable waybill
    BillOfLading            NVARCHAR(40)  COLLATE NOCASE,
    BillOfLadingType        INTEGER NOT NULL DEFAULT 0,
    CourierWasRequested     INTEGER NOT NULL DEFAULT 0,
    EcontBOLPrintURLAddress NVARCHAR(250) COLLATE NOCASE,
    Comment                 NVARCHAR(250) COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE TABLE D_TransferShipmentLine (
    Id                      NVARCHAR(60)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_TransferShipmentHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    TransferLine_Id         NVARCHAR(40)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0
);

CREATE TABLE D_TransferReceiptHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentNo              NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT NOT NULL,
    Transfer_Id             NVARCHAR(40)  COLLATE NOCASE,
    SourceDocumentNo        NVARCHAR(20)  COLLATE NOCASE,
    Businessgroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    InTransitBGroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    ReceiveFromBGroup_Id    NVARCHAR(10)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(250) COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE TABLE D_TransferReceiptLine (
    Id                      NVARCHAR(60)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_TransferReceiptHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    TransferLine_Id         NVARCHAR(40)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0
);

-- The inventory setup of a company (Id = the company): the transit store a new transfer takes and the numbering
-- series of the posted shipments and receipts.
CREATE TABLE C_InventorySetup (
    Id                      NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    DefaultTransitBG        NVARCHAR(10)  COLLATE NOCASE,
    TransferSeries_Id       NVARCHAR(10)  COLLATE NOCASE,
    ShipmentSeries_Id       NVARCHAR(10)  COLLATE NOCASE,
    ReceiptSeries_Id        NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

-- A transfer with goods in transit (shipped and neither received nor returned) is not deleted, however the delete
-- comes (the card, the list, the finish of a received transfer): the goods would stay in the transit store with no
-- document left to receive or return them.
CREATE TRIGGER TR_D_TransferHeader_InTransit BEFORE DELETE ON D_TransferHeader
WHEN EXISTS (SELECT 1 FROM D_TransferLine l WHERE l.Comp_Id = OLD.Comp_Id AND l.Master_Id = OLD.Id
              AND l.QtyShipped - l.QtyReceived - l.QtyReturned > 0.0005)
BEGIN
    SELECT RAISE(ABORT, 'Трансферът има стоки в транзит: получете ги или ги върнете, преди да го изтриете.');
END;
