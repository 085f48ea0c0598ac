-- Posted sale invoices: the copy of a sale document (D_SaleHeader, SourceDoc_Id) that srv_PostSale writes
-- when it posts it, with the number drawn from the company's posting series. An annulled invoice stays, with
-- Annulled 1, its reason and date; its entries are reversed. FiscalCheckPrinted is 1 once a receipt was printed for
-- it (N_Print_Check receipts so far).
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
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo),
    UNIQUE (Comp_Id, SourceDoc_Id)
);

CREATE INDEX IX_D_SaleInvoiceHeader_Date ON D_SaleInvoiceHeader (Comp_Id, PostingDate, DocumentNo);

-- The lines of a posted invoice, as the document had them. ReturnedQty: the quantity credit memos took back.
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
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE
);

CREATE INDEX IX_D_SaleInvoiceLine_Master ON D_SaleInvoiceLine (Comp_Id, Master_Id, Line_No);

-- Item entries: the stock movements of items (Quantity below 0 goes out). A company's stock of an item is the sum of
-- its entries; the opening stock of the demo items is one entry each (Document_Id 'OPENING'). A posted invoice's
-- entries carry its id as Document_Id and AppliesToDoc_Id (the demo ships from the invoice itself); an annulment
-- adds the reversing entries with Reversal 1.
CREATE TABLE G_ItemEntry (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Document_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT NOT NULL,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Reversal                INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_G_ItemEntry_Item ON G_ItemEntry (Comp_Id, Item_Id);
CREATE INDEX IX_G_ItemEntry_Document ON G_ItemEntry (Comp_Id, Document_Id);

-- Value entries: the cost (CostAmount, below 0 when the stock goes out) and the sales amount of an item entry.
CREATE TABLE G_ValueEntry (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    ItemEntry_Id            INTEGER REFERENCES G_ItemEntry (Id),
    Document_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT NOT NULL,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    CostAmount              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SalesAmount             DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Reversal                INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_G_ValueEntry_Document ON G_ValueEntry (Comp_Id, Document_Id);

-- General-ledger entries: one account's debit or credit of a posted document.
CREATE TABLE G_GLEntry (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Document_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT NOT NULL,
    GLAccount_Id            NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    DebitAmount             DECIMAL(18, 2) NOT NULL DEFAULT 0,
    CreditAmount            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Reversal                INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_G_GLEntry_Document ON G_GLEntry (Comp_Id, Document_Id);

-- VAT entries: one per VAT rate of a posted document, its base and VAT amount.
CREATE TABLE G_VATEntry (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Document_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT NOT NULL,
    VATBase                 DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATAmount               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    Reversal                INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_G_VATEntry_Document ON G_VATEntry (Comp_Id, Document_Id);

-- Payment documents (cash and bank journal lines, posted): the posting of a sale paid at once writes one per cash
-- row of its payment split, applying to the invoice; FiscalCheckPrinted is 1 once its receipt was printed.
CREATE TABLE G_LJnlLine_Archive (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT NOT NULL,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    PaymentMethod_Id        NVARCHAR(20)  COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PayTypeFisCheck         INTEGER NOT NULL DEFAULT 0,
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Annulled                INTEGER NOT NULL DEFAULT 0,
    FiscalCheckPrinted      INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_G_LJnlLine_Archive_Applies ON G_LJnlLine_Archive (Comp_Id, AppliesToDoc_Id);

-- How a company posts: the numbering series of its posted invoices (PostingSeries_Id); AllowNegativeStock 0 refuses
-- an item line whose quantity is above the company's stock of the item (services, product class 'УСЛ', keep no
-- stock); a document dated on or before ClosedUntil is in a closed period and is not posted. A company without a
-- row, or without a series, posts nothing.
CREATE TABLE C_PostingSetup (
    Comp_Id                 NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    PostingSeries_Id        NVARCHAR(10)  COLLATE NOCASE REFERENCES N_Series (Id),
    AllowNegativeStock      INTEGER NOT NULL DEFAULT 0,
    ClosedUntil             DATETIME_TEXT
);

-- The entries as the document chain lists them.
CREATE VIEW dv_ItemEntryAndShipmentHeader AS
SELECT e.Id, e.Comp_Id, e.Document_Id, e.AppliesToDoc_Id, e.DocumentNo, e.PostingDate, e.Item_Id, e.Description,
       e.Quantity
FROM G_ItemEntry e;

CREATE VIEW dv_ItemValueEntry AS
SELECT v.Id, v.Comp_Id, v.Document_Id, v.DocumentNo, v.PostingDate, v.Item_Id, v.Quantity, v.CostAmount,
       v.SalesAmount
FROM G_ValueEntry v;

CREATE VIEW dv_Entry AS
SELECT g.Id, g.Comp_Id, g.Document_Id, g.DocumentNo, g.PostingDate, g.GLAccount_Id, g.Description, g.DebitAmount,
       g.CreditAmount
FROM G_GLEntry g;

CREATE VIEW dv_VATEntry AS
SELECT t.Id, t.Comp_Id, t.Document_Id, t.DocumentNo, t.PostingDate, t.VATBase, t.VATAmount, t.VATPercent
FROM G_VATEntry t;

-- The contragents' ledger (G_ContragentEntry, nomenclatures/contragents) with the number of the posted document.
CREATE VIEW dv_ContragentEntry AS
SELECT c.Id, c.Comp_Id, c.Document_Id,
       coalesce((SELECT h.DocumentNo FROM D_SaleInvoiceHeader h WHERE h.Id = c.Document_Id),
                (SELECT p.DocumentNo FROM G_LJnlLine_Archive p WHERE p.Id = c.Document_Id)) AS DocumentNo,
       c.PostingDate, c.Contragent_Id, c.Amount
FROM G_ContragentEntry c;
