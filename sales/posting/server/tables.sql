-- Posted sale invoices: the copy of a sale document (D_SaleHeader, SourceDoc_Id) that srv_PostSale writes
-- when it posts it, with the number drawn from the company's posting series. An annulled invoice stays, with
-- Annulled 1, its reason and date; its entries are reversed. FiscalCheckPrinted is 1 once a receipt was printed for
-- it (N_Print_Check receipts so far). LastPenaltyDate: the day up to which a penalty was charged for it.
-- CopiesPrinted: the copies of it printed, counted by the screens that print it (base/server/formtables.sql).
-- CurrencyFactor: the document's (local amount of one unit of its currency).
CREATE TABLE D_SaleInvoiceHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT NOT NULL,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PayTypeFisCheck         INTEGER NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    AppliesToDocId          NVARCHAR(40)  COLLATE NOCASE,
    AppliesToDoc_Type       INTEGER,
    SourceDoc_Id            NVARCHAR(40)  COLLATE NOCASE,
    Annulled                INTEGER NOT NULL DEFAULT 0,
    AnnulDescr              NVARCHAR(400) COLLATE NOCASE,
    AnnulDate               DATETIME_TEXT,
    FiscalCheckPrinted      INTEGER NOT NULL DEFAULT 0,
    N_Print_Check           INTEGER NOT NULL DEFAULT 0,
    LastPenaltyDate         DATETIME_TEXT,
    CopiesPrinted           INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    -- What the posted invoice card shows and its annulment reads: a global invoice and the number of the global
    -- invoice that took this one, when the receipt was printed, the open amount and the totals in the document's
    -- and the additional currency, and the header attributes the sale document had at posting.
    IsGlobalInvoice         INTEGER NOT NULL DEFAULT 0,
    GlobalInvoiceNo         NVARCHAR(20)  COLLATE NOCASE,
    FiscalCheckPrintedDate  DATETIME_TEXT,
    Remaining               DECIMAL(18, 2),
    Remaining_ACY           DECIMAL(18, 2),
    TotalValue              DECIMAL(18, 2),
    TotalVAT                DECIMAL(18, 2),
    TotalValue_ACY          DECIMAL(18, 2),
    TotalVAT_ACY            DECIMAL(18, 2),
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    PayTerm_Id              NVARCHAR(20)  COLLATE NOCASE,
    DueDate                 DATETIME_TEXT,
    BankAccount_Id          NVARCHAR(20)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    CntrPostingGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    PurchType163a           INTEGER,
    Absolute_No             NVARCHAR(20)  COLLATE NOCASE,
    SalesPerson_Id          NVARCHAR(20)  COLLATE NOCASE,
    ShippingNo              NVARCHAR(20)  COLLATE NOCASE,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    PostingUser_Id          NVARCHAR(20)  COLLATE NOCASE,
    AnnulUser_Id            NVARCHAR(20)  COLLATE NOCASE,
    ReasonNotCalcVAT        NVARCHAR(100) COLLATE NOCASE,
    LedgerSubjectType       NVARCHAR(20)  COLLATE NOCASE,
    DeliveryAddress_Id      NVARCHAR(40)  COLLATE NOCASE,
    InputStockNumber        NVARCHAR(30)  COLLATE NOCASE,
    DateOfInputStockNumber  DATETIME_TEXT,
    ThirdSideOfDeal         INTEGER NOT NULL DEFAULT 0,
    DealKind                NVARCHAR(10)  COLLATE NOCASE,
    StatProcedure           NVARCHAR(10)  COLLATE NOCASE,
    TermsOfDelivery         NVARCHAR(10)  COLLATE NOCASE,
    TransportType           NVARCHAR(10)  COLLATE NOCASE,
    TransportCountry        NVARCHAR(10)  COLLATE NOCASE,
    Receiver                NVARCHAR(100) COLLATE NOCASE,
    ToContragentOrdeDate    DATETIME_TEXT,
    ToContragentOrdeNo      NVARCHAR(30)  COLLATE NOCASE,
    BillOfLading            NVARCHAR(40)  COLLATE NOCASE,
    BillOfLadingType        INTEGER,
    EcontBOLPrintURLAddress NVARCHAR(400) COLLATE NOCASE,
    CourierWasRequested     INTEGER NOT NULL DEFAULT 0,
    ContragentOrderNo       NVARCHAR(30)  COLLATE NOCASE,
    SourceDocumentNo        NVARCHAR(20)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo),
    UNIQUE (Comp_Id, SourceDoc_Id)
);

CREATE INDEX IX_D_SaleInvoiceHeader_Date ON D_SaleInvoiceHeader (Comp_Id, PostingDate, DocumentNo);

-- The lines of a posted invoice, as the document had them. ReturnedQty: the quantity credit memos took back.
-- TotalValue and VATBaseAmount: the net value and VAT base in the document's currency (the base differs from the
-- net value when it was set by hand); rows written before they were kept have none.
CREATE TABLE D_SaleInvoiceLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_SaleInvoiceHeader (Id),
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    ReturnedQty             DECIMAL(18, 3) NOT NULL DEFAULT 0,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2),
    VATBaseAmount           DECIMAL(18, 2),
    AccountDimension_Id     NVARCHAR(40)  COLLATE NOCASE,
    JobEntry_Id             NVARCHAR(40)  COLLATE NOCASE
);

CREATE INDEX IX_D_SaleInvoiceLine_Master ON D_SaleInvoiceLine (Comp_Id, Master_Id, Line_No);
