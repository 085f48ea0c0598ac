-- The purchases setup of a company (one row, Id = the company): the account of advance payments to vendors, the
-- transit account of purchase protocols and the numbering series of imported purchase orders.
CREATE TABLE C_PurchasesSetup (
    Id                      NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    AdvancePaymentAccount   NVARCHAR(20)  COLLATE NOCASE,
    ProtocolTransitAccount  NVARCHAR(20)  COLLATE NOCASE,
    PurchOrdImpSeries_id    NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

-- The purchase side of the shared setups: the purchase VAT ledger of a VAT setup (3 puts the VAT into the unit
-- cost) and the posting series of a document sub-type, which a purchase document takes as its series.
ALTER TABLE G_VATPostingSetup ADD COLUMN PurchaseVATLedger INTEGER NOT NULL DEFAULT 1;
ALTER TABLE N_SubDocument ADD COLUMN Post_Series_Id NVARCHAR(10) COLLATE NOCASE;

-- Posted purchase invoices: the copy of a purchase invoice (D_PurchHeader, SourceDoc_Id) that srv_PostPurchase writes
-- when it posts it, under the document's own number. An annulled invoice stays, with Annul 1, its reason, date and
-- user; its entries are reversed. IsGlobalInvoice 0: an invoice of its own (a global purchase invoice is posted by
-- another routine).
CREATE TABLE D_PurchInvoiceHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT NOT NULL,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    VendorInvoiceNo         NVARCHAR(30)  COLLATE NOCASE,
    VendorOrderNo           NVARCHAR(30)  COLLATE NOCASE,
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    PayTerm_Id              NVARCHAR(20)  COLLATE NOCASE,
    DueDate                 DATETIME_TEXT,
    LedgerSubjectType       INTEGER,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    IsGlobalInvoice         INTEGER NOT NULL DEFAULT 0,
    SourceDoc_Id            NVARCHAR(40)  COLLATE NOCASE,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    Annul                   INTEGER NOT NULL DEFAULT 0,
    AnnulDescription        NVARCHAR(400) COLLATE NOCASE,
    AnnulDate               DATETIME_TEXT,
    AnnulUser_Id            NVARCHAR(20)  COLLATE NOCASE,
    PostingUser_Id          NVARCHAR(20)  COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo),
    UNIQUE (Comp_Id, SourceDoc_Id)
);

CREATE INDEX IX_D_PurchInvoiceHeader_Date ON D_PurchInvoiceHeader (Comp_Id, PostingDate, DocumentNo);

-- The lines of a posted purchase invoice, as the document had them (UnitPrice_LCY the net unit cost in local
-- currency).
CREATE TABLE D_PurchInvoiceLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PurchInvoiceHeader (Id),
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    DirectUnitCost_ACY      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(12, 5) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    VATLedger               INTEGER NOT NULL DEFAULT 1,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    GLAccount_Id            NVARCHAR(20)  COLLATE NOCASE
);

CREATE INDEX IX_D_PurchInvoiceLine_Master ON D_PurchInvoiceLine (Comp_Id, Master_Id, Line_No);
