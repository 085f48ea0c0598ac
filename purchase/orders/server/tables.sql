-- Purchase orders (D_PurchHeader / D_PurchaseLine, DocumentType 1) and the buffers that move their goods.
--
-- An order's status (DocStatus): 0 open (editable), 1 confirmed (locked until reopened), 2 done (every line received,
-- rejected or invoiced to the end). AutoOrderStartDate is stamped when the status becomes 1.
ALTER TABLE D_PurchHeader ADD COLUMN DocStatus INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_PurchHeader ADD COLUMN AutoOrderStartDate DATETIME_TEXT;
ALTER TABLE D_PurchHeader ADD COLUMN OrderDate DATETIME_TEXT;
ALTER TABLE D_PurchHeader ADD COLUMN ExpectedReceiptDate DATETIME_TEXT;
ALTER TABLE D_PurchHeader ADD COLUMN RequestedReceiptDate DATETIME_TEXT;
ALTER TABLE D_PurchHeader ADD COLUMN RequestedReceiptHour DATETIME_TEXT;

-- An order line's movements: ReceivedQty what is in the store of it (receipts less returns), InvoicedQty what was
-- invoiced, ReturnedQty what went back to the vendor, RejectedQty what was refused before it came. CalculatedQTY the
-- quantity the order screen hands to the next buffer; the Confirm* columns the vendor's confirmation (Null on a line
-- the vendor has not confirmed), QtyDiff and PriceDiff 1 where it differs from the order (or is not there yet).
ALTER TABLE D_PurchaseLine ADD COLUMN ReturnedQty DECIMAL(18, 3) NOT NULL DEFAULT 0;
-- The number of the sale order a line was ordered for (none for a line ordered for stock).
ALTER TABLE D_PurchaseLine ADD COLUMN DetailDocumentNo NVARCHAR(30) COLLATE NOCASE;
ALTER TABLE D_PurchaseLine ADD COLUMN RejectedQty DECIMAL(18, 3) NOT NULL DEFAULT 0;
ALTER TABLE D_PurchaseLine ADD COLUMN CalculatedQTY DECIMAL(18, 3) NOT NULL DEFAULT 0;
ALTER TABLE D_PurchaseLine ADD COLUMN ConfirmQuantity DECIMAL(18, 3);
ALTER TABLE D_PurchaseLine ADD COLUMN ConfirmPrice DECIMAL(18, 4);
ALTER TABLE D_PurchaseLine ADD COLUMN ConfirmDiscount DECIMAL(12, 5);
ALTER TABLE D_PurchaseLine ADD COLUMN QtyDiff INTEGER NOT NULL DEFAULT 1;
ALTER TABLE D_PurchaseLine ADD COLUMN PriceDiff DECIMAL(3, 0) NOT NULL DEFAULT 1;

-- A buffer: one movement of goods against an order (Operation 0 receive, 1 return, 2 reject, 3 invoice, 4 receive
-- and invoice), made from the order (AppliesToDoc_Id, ToOrderNo) by the copy template 10201 -> 10501. It posts once:
-- srv_PostPurchOrder marks it Posted with the ids of what it wrote and keeps it for the list.
CREATE TABLE D_PurchOrderBufHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentType            INTEGER NOT NULL DEFAULT 1,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT,
    OrderDate               DATETIME_TEXT,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    VendorInvoiceNo         NVARCHAR(30)  COLLATE NOCASE,
    VendorOrderNo           NVARCHAR(30)  COLLATE NOCASE,
    VendorShipmentNo        NVARCHAR(30)  COLLATE NOCASE,
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    PayTerm_Id              NVARCHAR(20)  COLLATE NOCASE,
    DueDate                 DATETIME_TEXT,
    LedgerSubjectType       NVARCHAR(20)  COLLATE NOCASE,
    NotIncludeVatLedger     INTEGER NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    CheckStatus             INTEGER NOT NULL DEFAULT 0,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    ToOrderNo               NVARCHAR(20)  COLLATE NOCASE,
    Operation               INTEGER,
    OperationName           NVARCHAR(60)  COLLATE NOCASE,
    Posted                  INTEGER NOT NULL DEFAULT 0,
    Receipt_Id              NVARCHAR(40)  COLLATE NOCASE,
    Return_Id               NVARCHAR(40)  COLLATE NOCASE,
    Invoice_Id              NVARCHAR(40)  COLLATE NOCASE,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    AbsoluteNo              NVARCHAR(20)  COLLATE NOCASE,
    SalesPerson_Id          NVARCHAR(20)  COLLATE NOCASE,
    ThirdSideOfDeal         INTEGER NOT NULL DEFAULT 0,
    DealKind                NVARCHAR(10)  COLLATE NOCASE,
    StatProcedure           NVARCHAR(10)  COLLATE NOCASE,
    TermsOfDelivery         NVARCHAR(10)  COLLATE NOCASE,
    TransportType           NVARCHAR(10)  COLLATE NOCASE,
    TransportCountry        NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE INDEX IX_D_PurchOrderBufHeader_Order ON D_PurchOrderBufHeader (Comp_Id, AppliesToDoc_Id);

-- A buffer's lines: as an order's, OrderLine_Id the order line it moves (empty on a free line).
CREATE TABLE D_PurchOrderBufLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PurchOrderBufHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL,
    DocumentType            INTEGER,
    Type                    INTEGER NOT NULL DEFAULT 1,
    OrderLine_Id            NVARCHAR(40)  COLLATE NOCASE,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Description2            NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    SerialNo                NVARCHAR(40)  COLLATE NOCASE,
    PartNo                  NVARCHAR(40)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 5) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    DirectUnitCost_ACY      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(12, 5) NOT NULL DEFAULT 0,
    LineDiscountAmount      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    AllowInvoiceDisc        INTEGER NOT NULL DEFAULT 1,
    InvDiscAmount           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    IndirectCostPercent     DECIMAL(12, 5) NOT NULL DEFAULT 0,
    UnitCost_ACY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitPriceWithVAT        DECIMAL(18, 4) NOT NULL DEFAULT 0,
    Marj                    DECIMAL(12, 5) NOT NULL DEFAULT 0,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    VATLedger               INTEGER NOT NULL DEFAULT 1,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATBaseAmount           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    InventoryPostGroup_Id   NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    AccountDimension_Id     NVARCHAR(40)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE INDEX IX_D_PurchOrderBufLine_Master ON D_PurchOrderBufLine (Comp_Id, Master_Id, Line_No);
CREATE INDEX IX_D_PurchOrderBufLine_Order ON D_PurchOrderBufLine (Comp_Id, OrderLine_Id);

-- The sub-records of a line (serial numbers, lots) of an order (D_PurchaseLineDetail), of a buffer
-- (D_PurchaseBufLineDetail) and of a posted order document (D_PostPurchOrderLineDetail).
CREATE TABLE D_PurchaseLineDetail (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    MasterLine_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    SerialNo                NVARCHAR(40)  COLLATE NOCASE,
    LotNo                   NVARCHAR(40)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(200) COLLATE NOCASE
);
CREATE INDEX IX_D_PurchaseLineDetail_Line ON D_PurchaseLineDetail (Comp_Id, Master_Id, MasterLine_Id);

CREATE TABLE D_PurchaseBufLineDetail (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    MasterLine_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    SerialNo                NVARCHAR(40)  COLLATE NOCASE,
    LotNo                   NVARCHAR(40)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(200) COLLATE NOCASE
);
CREATE INDEX IX_D_PurchaseBufLineDetail_Line ON D_PurchaseBufLineDetail (Comp_Id, Master_Id, MasterLine_Id);

CREATE TABLE D_PostPurchOrderLineDetail (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    MasterLine_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    SerialNo                NVARCHAR(40)  COLLATE NOCASE,
    LotNo                   NVARCHAR(40)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(200) COLLATE NOCASE
);

-- Posted receipts (the goods of an order came in; AppliedToDoc_Id the order) and posted returns and rejections
-- (Operation 1 goods back to the vendor, 2 refused before they came), each under its buffer's number.
CREATE TABLE D_PurchReceiptHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT NOT NULL,
    OrderDate               DATETIME_TEXT,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    VendorOrderNo           NVARCHAR(30)  COLLATE NOCASE,
    VendorShipmentNo        NVARCHAR(30)  COLLATE NOCASE,
    AppliedToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    OrderNo                 NVARCHAR(20)  COLLATE NOCASE,
    Buffer_Id               NVARCHAR(40)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    PostingUser_Id          NVARCHAR(20)  COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE TABLE D_PurchReceiptLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PurchReceiptHeader (Id),
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    OrderLine_Id            NVARCHAR(40)  COLLATE NOCASE,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(12, 5) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ItemEntry_Id            INTEGER
);
CREATE INDEX IX_D_PurchReceiptLine_Master ON D_PurchReceiptLine (Comp_Id, Master_Id, Line_No);

CREATE TABLE D_PurchReturnHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Operation               INTEGER NOT NULL,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT NOT NULL,
    OrderDate               DATETIME_TEXT,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    VendorOrderNo           NVARCHAR(30)  COLLATE NOCASE,
    AppliedToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    OrderNo                 NVARCHAR(20)  COLLATE NOCASE,
    Buffer_Id               NVARCHAR(40)  COLLATE NOCASE,
    SalesPerson_Id          NVARCHAR(20)  COLLATE NOCASE,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    PostingUser_Id          NVARCHAR(20)  COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE TABLE D_PurchReturnLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PurchReturnHeader (Id),
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    OrderLine_Id            NVARCHAR(40)  COLLATE NOCASE,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0
);
CREATE INDEX IX_D_PurchReturnLine_Master ON D_PurchReturnLine (Comp_Id, Master_Id, Line_No);

-- The item entries of the posted receipts and returns with their document's header (the navigation's "entries of
-- lines"): Document_Id the receipt or return, AppliedToDoc_Id its order.
CREATE VIEW dv_ItemEntryAndReceiptHeader AS
SELECT e.Id, e.Comp_Id, e.Document_Id, h.AppliedToDoc_Id, h.DocumentNo, h.DocumentDate, e.PostingDate, e.Item_Id,
       e.Description, e.Quantity, e.BusinessGroup_Id, e.EntryType, e.Contragent_Id, e.Reversal
FROM G_LItemEntry e
JOIN D_PurchReceiptHeader h ON h.Comp_Id = e.Comp_Id AND h.Id = e.Document_Id
UNION ALL
SELECT e.Id, e.Comp_Id, e.Document_Id, h.AppliedToDoc_Id, h.DocumentNo, h.DocumentDate, e.PostingDate, e.Item_Id,
       e.Description, e.Quantity, e.BusinessGroup_Id, e.EntryType, e.Contragent_Id, e.Reversal
FROM G_LItemEntry e
JOIN D_PurchReturnHeader h ON h.Comp_Id = e.Comp_Id AND h.Id = e.Document_Id;

-- The lines of the purchase orders with what is still to come of them (the sale order's "purchase orders of the
-- line": DetailDocumentNo the number of the sale order the line was ordered for, Item_Id the line's item,
-- DocumentNo the purchase order's own number).
CREATE VIEW dv_PurchOrderDetail AS
SELECT l.Id, l.Comp_Id, l.Master_Id, l.DetailDocumentNo, h.DocumentNo, h.DocumentDate, h.Contragent_Id,
       (SELECT c.Name FROM N_Contragent c WHERE c.Id = h.Contragent_Id) AS N_Contragent_Name,
       h.DocStatus, l.Line_No, l.Type, l.Code AS Item_Id, l.Description, l.Measure_Id, l.Quantity, l.ReceivedQty,
       l.InvoicedQty, l.ReturnedQty, l.RejectedQty,
       CASE WHEN l.Quantity - l.ReceivedQty - l.RejectedQty > 0 THEN l.Quantity - l.ReceivedQty - l.RejectedQty
            ELSE 0 END AS OutstandingQty,
       l.DirectUnitCost_ACY, l.LineDiscount, h.ExpectedReceiptDate
FROM D_PurchaseLine l
JOIN D_PurchHeader h ON h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id
WHERE h.DocumentType = 1;
