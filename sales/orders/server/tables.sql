-- The order buffers: a copy of the sale order lines one operation carries out (0 shipment, 1 return, 2 rejection,
-- 3 invoice, 4 shipment and invoice, 5 return and rejection), each buffer line keeping its order line
-- (OrderLine_Id; a free line has none). A buffer is posted once (srv_PostSaleOrder): its documents are written and
-- the buffer is removed. The columns of the amounts follow the sale documents' (docs/sale-calculations.md).
CREATE TABLE D_SaleOrderBufHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentType            INTEGER NOT NULL DEFAULT 7,
    Operation               INTEGER,
    Order_Id                NVARCHAR(40)  COLLATE NOCASE,
    ToOrderNo               NVARCHAR(20)  COLLATE NOCASE,
    OrderDate               DATETIME_TEXT,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    AbsoluteNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    Receiver                NVARCHAR(100) COLLATE NOCASE,
    ContragentOrderNo       NVARCHAR(40)  COLLATE NOCASE,
    ContragentOrderDate     DATETIME_TEXT,
    DeliveryAddress_Id      NVARCHAR(20)  COLLATE NOCASE,
    SalesPerson_Id          NVARCHAR(20)  COLLATE NOCASE,
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    PayTypeFisCheck         INTEGER NOT NULL DEFAULT 0,
    N_Print_Check           INTEGER NOT NULL DEFAULT 0,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    AllowLineDiscount       INTEGER NOT NULL DEFAULT 1,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    CntrPostingGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    BankAccount_Id          NVARCHAR(40)  COLLATE NOCASE,
    PayTerm_Id              NVARCHAR(20)  COLLATE NOCASE,
    DueDate                 DATETIME_TEXT,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    NotIncludeVatLedger     INTEGER NOT NULL DEFAULT 0,
    LedgerSubjectType       NVARCHAR(20)  COLLATE NOCASE,
    ReasonNotCalcVAT        NVARCHAR(200) COLLATE NOCASE,
    ThirdSideOfDeal         NVARCHAR(40)  COLLATE NOCASE,
    DealKind                NVARCHAR(20)  COLLATE NOCASE,
    StatProcedure           NVARCHAR(20)  COLLATE NOCASE,
    TermsOfDelivery         NVARCHAR(20)  COLLATE NOCASE,
    TransportType           NVARCHAR(20)  COLLATE NOCASE,
    TransportCountry        NVARCHAR(20)  COLLATE NOCASE,
    CheckStatus             INTEGER NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE INDEX IX_D_SaleOrderBufHeader_Date ON D_SaleOrderBufHeader (Comp_Id, DocumentDate, DocumentNo);

CREATE TABLE D_SaleOrderBufLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_SaleOrderBufHeader (Id)
                                          ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Description2            NVARCHAR(100) COLLATE NOCASE,
    OrderLine_Id            NVARCHAR(40)  COLLATE NOCASE,
    SerialNo                NVARCHAR(40)  COLLATE NOCASE,
    ExpiryDate              DATETIME_TEXT,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 5) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    OriginalPrice           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(12, 5) NOT NULL DEFAULT 0 CHECK (LineDiscount BETWEEN 0 AND 100),
    OriginalDiscount        DECIMAL(12, 5) NOT NULL DEFAULT 0,
    MaxDiscount             DECIMAL(12, 5) NOT NULL DEFAULT 0,
    LineDiscountAmount      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    AllowInvoiceDisc        INTEGER NOT NULL DEFAULT 1,
    InvDiscAmount           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_ACY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATBaseAmount           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATCalculationType      INTEGER NOT NULL DEFAULT 0,
    VATLedger               INTEGER NOT NULL DEFAULT 0,
    VAT0Type                INTEGER,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    LinesDscr_id            NVARCHAR(40)  COLLATE NOCASE,
    -- The customer's advance payment a line deducts (an analytic dimension of the line's account, Code).
    AccountDimension_Id     NVARCHAR(40)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_D_SaleOrderBufLine_Master ON D_SaleOrderBufLine (Comp_Id, Master_Id, Line_No);

-- The posted warehouse documents of the orders: a shipment takes the goods out of the store (its item entries), a
-- return brings them back, a rejection closes order quantities that will not be shipped. Order_Id is the order,
-- AppliesToDoc_Id the invoice the goods are shipped with (operation 4), else the order. Each line keeps its order
-- line. Posted rows are written only by the posting (appserver/db/WriteGuard.cpp).
CREATE TABLE D_ShipmentHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocKind                 INTEGER NOT NULL DEFAULT 0,   -- 0 shipment, 1 return, 2 rejection
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT NOT NULL,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    Order_Id                NVARCHAR(40)  COLLATE NOCASE,
    OrderNo                 NVARCHAR(20)  COLLATE NOCASE,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    SourceDoc_Id            NVARCHAR(40)  COLLATE NOCASE,
    SourceDocumentNo        NVARCHAR(20)  COLLATE NOCASE,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Annulled                INTEGER NOT NULL DEFAULT 0,
    CopiesPrinted           INTEGER NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    PostingUser_Id          NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, DocKind, DocumentNo)
);

CREATE INDEX IX_D_ShipmentHeader_Applies ON D_ShipmentHeader (Comp_Id, AppliesToDoc_Id);

CREATE TABLE D_ShipmentLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_ShipmentHeader (Id),
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    OrderLine_Id            NVARCHAR(40)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(12, 5) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0
);

CREATE INDEX IX_D_ShipmentLine_Master ON D_ShipmentLine (Comp_Id, Master_Id, Line_No);
CREATE INDEX IX_D_ShipmentLine_Order ON D_ShipmentLine (Comp_Id, OrderLine_Id);

-- What the order buffers' invoices invoiced of each order line (the invoice lines are the posted invoice's).
CREATE TABLE D_SaleOrderInvoicedLine (
    Id                      INTEGER PRIMARY KEY AUTOINCREMENT,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Invoice_Id              NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL,
    OrderLine_Id            NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0
);

-- The shipment suggestion (10553): the open item lines of the company's sale orders with what is proposed to ship
-- (QtyToShip), made anew by usp_GetSaleOrderSuggestion; the user corrects, deletes and closes rows.
CREATE TABLE D_SaleOrderSuggestion (
    Id                      INTEGER PRIMARY KEY AUTOINCREMENT,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    SaleLine_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Order_Id                NVARCHAR(40)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description2            NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    ShippedQty              DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyToShip               DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Closed                  INTEGER NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0
);
