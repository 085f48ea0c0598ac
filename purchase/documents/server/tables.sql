-- Purchase documents that are still being written (offers 0, orders 1, invoices 2, credit memos 3, debit memos 4 by
-- DocumentType, docs/ledger-conventions.md): the header of a document and its lines. A new header's and a new line's
-- Id are made by the client; DocumentNo is drawn from the header's numbering series when the document is first
-- saved. A header's lines go with it when it is deleted. CheckStatus is the warehouse check: 0 none, 1 in progress,
-- 2 done.
CREATE TABLE D_PurchHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentType            INTEGER NOT NULL DEFAULT 2,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    VendorInvoiceNo         NVARCHAR(30)  COLLATE NOCASE,
    VendorOrderNo           NVARCHAR(30)  COLLATE NOCASE,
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
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    CheckStatus             INTEGER NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE INDEX IX_D_PurchHeader_Date ON D_PurchHeader (Comp_Id, DocumentDate, DocumentNo);

-- The lines of a purchase document: Type 1 an item, 2 a general-ledger account (an advance payment when it has an
-- AccountDimension_Id), 3 an item charge, 4 a fixed asset, 5 a service item. DirectUnitCost_ACY is the vendor's
-- price in the document's currency (gross when the line's PriceIncludingVAT is 1); LineDiscount a percent and
-- LineDiscountAmount its net amount for the line; IndirectCostPercent a surcharge on the cost; UnitCost_ACY /
-- UnitCost_LCY the net unit cost after discounts and surcharge; TotalValue the net value, VATBaseAmount its VAT base
-- (kept when typed by hand), VATValue its VAT; the _LCY columns their local-currency twins
-- (docs/purchase-calculations.md).
CREATE TABLE D_PurchaseLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PurchHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL,
    DocumentType            INTEGER,
    Type                    INTEGER NOT NULL DEFAULT 1,
    ItemType                INTEGER,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Description2            NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    DeprBook_Id             NVARCHAR(20)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 5) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    ReceivedQty             DECIMAL(18, 3) NOT NULL DEFAULT 0,
    ReceivedQty_Base        DECIMAL(18, 5) NOT NULL DEFAULT 0,
    QtyToReceive            DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyToReceive_Base       DECIMAL(18, 5) NOT NULL DEFAULT 0,
    InvoicedQty             DECIMAL(18, 3) NOT NULL DEFAULT 0,
    InvoicedQty_Base        DECIMAL(18, 5) NOT NULL DEFAULT 0,
    QtyToInvoice            DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyToInvoice_Base       DECIMAL(18, 5) NOT NULL DEFAULT 0,
    QtyRcdNotInvoiced       DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyRcdNotInvoiced_Base  DECIMAL(18, 5) NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    DirectUnitCost_ACY      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    OriginalPrice           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(12, 5) NOT NULL DEFAULT 0,
    OriginalDiscount        DECIMAL(12, 5) NOT NULL DEFAULT 0,
    LineDiscountAmount      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    AllowInvoiceDisc        INTEGER NOT NULL DEFAULT 1,
    InvDiscAmount           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    IndirectCostPercent     DECIMAL(12, 5) NOT NULL DEFAULT 0,
    UnitCost_ACY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    VATCalculationType      INTEGER NOT NULL DEFAULT 0,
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
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    AccountDimension_Id     NVARCHAR(40)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE INDEX IX_D_PurchaseLine_Master ON D_PurchaseLine (Comp_Id, Master_Id, Line_No);

-- Global purchase documents (DocumentType 0 a global purchase invoice, 1 a global purchase credit memo): one
-- document made of lines of several posted purchase documents of one vendor. A line taken from a source keeps its
-- source line's Id in SrcLine_Id; a line entered by hand has none. Their figures follow the global purchase
-- documents' rules (docs/purchase-calculations.md); the server recalculates them after a save (kinds 3 and 5).
CREATE TABLE D_GlobalPurchHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentType            INTEGER NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    PostingSerie_Id         NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GlobDocIsPosted         INTEGER NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE TABLE D_GlobalPurchLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_GlobalPurchHeader (Id)
                                          ON DELETE CASCADE,
    SrcLine_Id              NVARCHAR(40)  COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    PriceIncludingVat       INTEGER,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnit              DECIMAL(18, 5) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    DirectUnitCost          DECIMAL(18, 4) NOT NULL DEFAULT 0,
    OriginalPrice           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    OriginalDiscount        DECIMAL(12, 5) NOT NULL DEFAULT 0,
    LineDiscount_Percent    DECIMAL(12, 5) NOT NULL DEFAULT 0,
    LineDiscountAmount      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    IndirectCost_percent    DECIMAL(12, 5) NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    VATCalculationType      INTEGER NOT NULL DEFAULT 0,
    VATLedger               INTEGER NOT NULL DEFAULT 1,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATBaseAmount           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_D_GlobalPurchLine_Master ON D_GlobalPurchLine (Comp_Id, Master_Id, Line_No);

-- The invoices' side of the purchase documents: what a credit memo corrects (AppliesToDoc_Id the posted invoice,
-- ToInvoiceNo / InvoiceDate the vendor's number and date of it, VendorCreditMemoNo the vendor's own number of the
-- memo) and whether a memo or invoice stays out of the purchase VAT ledger.
ALTER TABLE D_PurchHeader ADD COLUMN AppliesToDoc_Id NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN ToInvoiceNo NVARCHAR(30) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN InvoiceDate DATETIME_TEXT;
ALTER TABLE D_PurchHeader ADD COLUMN VendorCreditMemoNo NVARCHAR(30) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN DoNotIncInVATLedger INTEGER NOT NULL DEFAULT 0;

-- The card's further data of a document being written, carried by the posting into the posted invoice: the absolute
-- number, the customs declaration and the vendor's shipment number, the user and sales person answerable for it, the
-- counter-party posting group and bank account, the VAT ledger it goes to and the kind of supply under art. 163a, and
-- the foreign-trade data.
ALTER TABLE D_PurchHeader ADD COLUMN AbsoluteNo NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN CustomsDeclarationNo NVARCHAR(30) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN VendorShipmentNo NVARCHAR(30) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN User_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN SalesPerson_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN CntrPostingGroup_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN BankAccount_Id NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN VATLedger INTEGER NOT NULL DEFAULT 1;
ALTER TABLE D_PurchHeader ADD COLUMN PurchType163a INTEGER;
ALTER TABLE D_PurchHeader ADD COLUMN ThirdSideOfDeal INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_PurchHeader ADD COLUMN DealKind NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN StatProcedure NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN TermsOfDelivery NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN TransportType NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE D_PurchHeader ADD COLUMN TransportCountry NVARCHAR(10) COLLATE NOCASE;
