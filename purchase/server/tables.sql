-- The purchases setup of a company (one row, Id = the company): the account of advance payments to vendors, the
-- transit account of purchase protocols, whether a posting updates the items' last direct cost and average unit
-- cost ("False" / "True", as the setup screen stores them) and the numbering series of each kind of purchase
-- document, its posted form included (an offer converted to an invoice draws from Invoice_Series_Id, a posted credit
-- memo keeps its own number).
CREATE TABLE C_PurchasesSetup (
    Id                      NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    AdvancePaymentAccount   NVARCHAR(20)  COLLATE NOCASE,
    ProtocolTransitAccount  NVARCHAR(20)  COLLATE NOCASE,
    PurchOrdImpSeries_id    NVARCHAR(10)  COLLATE NOCASE,
    Update_ItemDirectCost   NVARCHAR(5)   COLLATE NOCASE,
    UpdateAVGUnitCost       NVARCHAR(5)   COLLATE NOCASE,
    PostedReturnShpt_Series_Id NVARCHAR(10) COLLATE NOCASE,
    Offer_Series_Id         NVARCHAR(10)  COLLATE NOCASE,
    Order_Series_Id         NVARCHAR(10)  COLLATE NOCASE,
    Invoice_Series_Id       NVARCHAR(10)  COLLATE NOCASE,
    PostedInvoice_Series_Id NVARCHAR(10)  COLLATE NOCASE,
    CreditMemo_Series_Id    NVARCHAR(10)  COLLATE NOCASE,
    PostedCrMemo_Series_Id  NVARCHAR(10)  COLLATE NOCASE,
    PostedReceipt_Series_Id NVARCHAR(10)  COLLATE NOCASE,
    PostRejectOrderSeries_Id NVARCHAR(10) COLLATE NOCASE,
    PostOrderSeries_Id      NVARCHAR(10)  COLLATE NOCASE,
    PurchProtocol_Series_Id NVARCHAR(10)  COLLATE NOCASE,
    PostPurchProtocol_Series_Id NVARCHAR(10) COLLATE NOCASE,
    PurchCrMemoProtocol_Series_Id NVARCHAR(10) COLLATE NOCASE,
    PostPurchCrMemoProt_Series_Id NVARCHAR(10) COLLATE NOCASE,
    PurchOrdSegg_Series_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

-- The purchase side of the shared setups: the purchase VAT ledger of a VAT setup (3 puts the VAT into the unit
-- cost). A purchase document takes its sub-type's posting series (N_SubDocument.Post_Series_Id) as its series.
ALTER TABLE G_VATPostingSetup ADD COLUMN PurchaseVATLedger INTEGER NOT NULL DEFAULT 1;

-- Posted purchase invoices: the copy of a purchase invoice (D_PurchHeader, SourceDoc_Id) that srv_PostPurchase writes
-- when it posts it, under the document's own number. An annulled invoice stays, with Annul 1, its reason, date and
-- user; its entries are reversed. DocumentType 2 an invoice, 4 a debit memo (posted alike, listed apart in the
-- purchase VAT ledger). IsGlobalInvoice 0: an invoice of its own (a global purchase invoice is posted by
-- another routine). The posting copies the order's number (OrderNo, an invoice of an order buffer) and what a debit
-- memo corrects (ToInvoiceNo, InvoiceDate); the global invoice's numbers, the protocol's, the absolute number, the
-- sales person, the kind of supply under art. 163a and the foreign-trade data (ThirdSideOfDeal, DealKind,
-- StatProcedure, TermsOfDelivery, TransportType, TransportCountry) are the posted invoice's own, kept for the
-- routines that write them.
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
    LedgerSubjectType       NVARCHAR(20)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    IsGlobalInvoice         INTEGER NOT NULL DEFAULT 0,
    DocumentType            INTEGER NOT NULL DEFAULT 2,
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
    OrderNo                 NVARCHAR(20)  COLLATE NOCASE,
    ToInvoiceNo             NVARCHAR(30)  COLLATE NOCASE,
    InvoiceDate             DATETIME_TEXT,
    SalesPerson_Id          NVARCHAR(20)  COLLATE NOCASE,
    GlobalInvoiceNo         NVARCHAR(20)  COLLATE NOCASE,
    VendorGlobalInvoiceNo   NVARCHAR(30)  COLLATE NOCASE,
    AbsoluteNo              NVARCHAR(20)  COLLATE NOCASE,
    ProtocolNo              NVARCHAR(20)  COLLATE NOCASE,
    PurchType163a           INTEGER,
    ThirdSideOfDeal         INTEGER NOT NULL DEFAULT 0,
    DealKind                NVARCHAR(10)  COLLATE NOCASE,
    StatProcedure           NVARCHAR(10)  COLLATE NOCASE,
    TermsOfDelivery         NVARCHAR(10)  COLLATE NOCASE,
    TransportType           NVARCHAR(10)  COLLATE NOCASE,
    TransportCountry        NVARCHAR(10)  COLLATE NOCASE,
    CustomsDeclarationNo    NVARCHAR(30)  COLLATE NOCASE,
    VendorShipmentNo        NVARCHAR(30)  COLLATE NOCASE,
    CntrPostingGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    BankAccount_Id          NVARCHAR(40)  COLLATE NOCASE,
    VATLedger               INTEGER NOT NULL DEFAULT 1,
    UNIQUE (Comp_Id, DocumentNo),
    UNIQUE (Comp_Id, SourceDoc_Id)
);

CREATE INDEX IX_D_PurchInvoiceHeader_Date ON D_PurchInvoiceHeader (Comp_Id, PostingDate, DocumentNo);

-- The lines of a posted purchase invoice, as the document had them (UnitPrice_LCY the net unit cost in local
-- currency; VATBaseAmount the line's VAT base in the invoice's currency, its net value unless typed by hand, none on
-- lines posted without it).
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
    VATBaseAmount           DECIMAL(18, 2),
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

-- Posted purchase credit memos: the copy of a credit memo (D_PurchHeader DocumentType 3, SourceDoc_Id) that
-- srv_PostPurchCrMemo writes under the memo's own number; AppliesToDoc_Id the posted invoice it corrects (the memo's
-- credit is applied to that invoice's payable when the posting is asked to). Annul as on the posted invoices.
CREATE TABLE D_PurchCrMemoHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT NOT NULL,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    VendorCreditMemoNo      NVARCHAR(30)  COLLATE NOCASE,
    ToInvoiceNo             NVARCHAR(30)  COLLATE NOCASE,
    InvoiceDate             DATETIME_TEXT,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    Applied                 INTEGER NOT NULL DEFAULT 0,
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    LedgerSubjectType       NVARCHAR(20)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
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

CREATE INDEX IX_D_PurchCrMemoHeader_Applies ON D_PurchCrMemoHeader (Comp_Id, AppliesToDoc_Id);

-- The lines of a posted purchase credit memo, as the memo had them.
CREATE TABLE D_PurchCrMemoLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PurchCrMemoHeader (Id),
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    DirectUnitCost_ACY      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    VATLedger               INTEGER NOT NULL DEFAULT 1,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE
);

CREATE INDEX IX_D_PurchCrMemoLine_Master ON D_PurchCrMemoLine (Comp_Id, Master_Id, Line_No);
