-- Sale documents that are still being written (offers 0, orders 1, invoices 2, credit memos 3, debit memos 4 by
-- DocumentType, docs/ledger-conventions.md): the header of a document and its lines. A new header's and a new
-- line's Id are made by the client (a unique id); DocumentNo is drawn from the header's numbering series when the
-- document is first saved. A header's lines go with it when it is deleted.
CREATE TABLE D_SaleHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentType            INTEGER NOT NULL DEFAULT 2,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    DocStatus               INTEGER NOT NULL DEFAULT 0,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    AllowLineDiscount       INTEGER NOT NULL DEFAULT 1,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    PayTerm_Id              NVARCHAR(20)  COLLATE NOCASE,
    DueDate                 DATETIME_TEXT,
    PostingSerie_Id         NVARCHAR(10)  COLLATE NOCASE,
    PostingNo               NVARCHAR(20)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    CheckStatus             INTEGER NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    -- Why a document with a net total charges no VAT (the invoice screen asks for it before posting one without).
    ReasonNotCalcVAT        NVARCHAR(200) COLLATE NOCASE,
    -- Foreign trade: a triangular deal, the kind of deal, the statistical procedure, the terms of delivery, the kind
    -- of transport and the country of the transport (codes of the customs lists), kept by the posted invoice.
    ThirdSideOfDeal         INTEGER NOT NULL DEFAULT 0,
    DealKind                NVARCHAR(10)  COLLATE NOCASE,
    StatProcedure           NVARCHAR(10)  COLLATE NOCASE,
    TermsOfDelivery         NVARCHAR(10)  COLLATE NOCASE,
    TransportType           NVARCHAR(10)  COLLATE NOCASE,
    TransportCountry        NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo)
);

-- The card reads a company's documents by date and number.
CREATE INDEX IX_D_SaleHeader_Date ON D_SaleHeader (Comp_Id, DocumentDate, DocumentNo);

-- The lines of a document: Type 1 an item, 2 a general-ledger account, 4 an item charge. UnitPrice is the price in
-- the document's currency (gross when the line's PriceIncludingVAT is 1), UnitPrice_LCY the same in the local
-- currency; LineDiscount a percent of 0 to 100 and LineDiscountAmount its net amount; UnitCost_ACY / UnitCost_LCY
-- the net unit value after all discounts; TotalValue the net value, VATBaseAmount its VAT base (kept when corrected
-- by hand), VATValue its VAT; the _LCY columns their local-currency twins (docs/sale-calculations.md).
CREATE TABLE D_SaleLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_SaleHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    ItemType                INTEGER,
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
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATBaseAmount           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATCalculationType      INTEGER NOT NULL DEFAULT 0,
    VATLedger               INTEGER NOT NULL DEFAULT 0,
    VAT0Type                INTEGER,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    AccountDimension_Id     NVARCHAR(40)  COLLATE NOCASE,
    DimensionRequired       INTEGER NOT NULL DEFAULT 0,
    Dimension_Id            NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    -- The line-description group the line belongs to (D_ServiceOrderLinesDescription.Id): the group's wanted total
    -- is shared over its lines as a discount.
    LinesDscr_id            NVARCHAR(40)  COLLATE NOCASE,
    -- The unit price with VAT the user wants for the line: typing it gives the line the discount that reaches it.
    Unit_Cost_WithVAT       DECIMAL(18, 4) NOT NULL DEFAULT 0,
    -- The job entry (G_LJobEntry) the line charges to the customer: the posted invoice marks it invoiced.
    JobEntry_Id             NVARCHAR(40)  COLLATE NOCASE
);

CREATE INDEX IX_D_SaleLine_Master ON D_SaleLine (Comp_Id, Master_Id, Line_No);

-- The reasons a sale charges no VAT (the law's articles a document cites in its ReasonNotCalcVAT), chosen on the
-- sale cards by "..." beside the reason (3160).
CREATE TABLE N_ReasonsNotCalcVAT (
    Id                      NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(200) NOT NULL COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);
