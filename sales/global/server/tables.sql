-- Global sale invoices: one invoice made of lines of several posted sale invoices of one contragent (the source
-- invoices). A line taken from a source keeps its source line's Id in SrcLine_Id; a line entered by hand has none.
-- Posting (srv_PostGlobalDoc) writes the posted invoice (D_SaleInvoiceHeader/Line) and marks the global document
-- GlobDocIsPosted 1 with the posted invoice's id in PostedDoc_Id; a posted global document is no longer changed.
CREATE TABLE D_GlobalSaleHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    -- Drawn by the server at the first save, from the company setup's transaction and absolute series.
    TransactionNo           NVARCHAR(20)  COLLATE NOCASE,
    Absolute_No             NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PayTypeFisCheck         INTEGER NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    N_Print_Check           INTEGER NOT NULL DEFAULT 0,
    GlobDocIsPosted         INTEGER NOT NULL DEFAULT 0,
    PostedDoc_Id            NVARCHAR(40)  COLLATE NOCASE,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE INDEX IX_D_GlobalSaleHeader_Date ON D_GlobalSaleHeader (Comp_Id, DocumentDate, DocumentNo);

-- The lines: the columns of a posted sale invoice's line that the source picker hands over, in its order, and the
-- figures the document recalculation gives a line (usp_RecalcDocument kind 4, docs/sale-calculations.md).
CREATE TABLE D_GlobalSaleLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_GlobalSaleHeader (Id),
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Description2            NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    PriceIncludingVAT       INTEGER,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    OriginalPrice           DECIMAL(18, 4),
    UnitCost_ACY            DECIMAL(18, 4),
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    OriginalDiscount        DECIMAL(12, 5),
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    ReturnedQty             DECIMAL(18, 3),
    QtyPerUnit              DECIMAL(18, 3),
    Quantity_Base           DECIMAL(18, 3),
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    InventoryPostGroup_Id   NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    vServiceItem_Id         NVARCHAR(40)  COLLATE NOCASE,
    PartNo                  NVARCHAR(40)  COLLATE NOCASE,
    SerialNo                NVARCHAR(40)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    DeprBook_Id             NVARCHAR(20)  COLLATE NOCASE,
    ItemType                INTEGER,
    AccountDimension_Id     NVARCHAR(20)  COLLATE NOCASE,
    VAT0Type                INTEGER,
    ApplToLeasingPlan_Id    NVARCHAR(40)  COLLATE NOCASE,
    LeasingType             INTEGER,
    ApplToItemEntry_Id      NVARCHAR(40)  COLLATE NOCASE,
    VATCalculationType      INTEGER,
    VATLedger               INTEGER,
    MaxDiscount             DECIMAL(9, 2),
    ExpiryDate              DATETIME_TEXT,
    SrcLine_Id              NVARCHAR(40)  COLLATE NOCASE,
    LineDiscountAmount      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    InvDiscAmount           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATBaseAmount           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0
);

CREATE INDEX IX_D_GlobalSaleLine_Master ON D_GlobalSaleLine (Comp_Id, Master_Id, Line_No);
CREATE INDEX IX_D_GlobalSaleLine_Source ON D_GlobalSaleLine (Comp_Id, SrcLine_Id);

-- Global sale credit memos: one credit memo made of lines of several posted sale credit memos of one contragent,
-- recalculated by usp_RecalcDocument kind 6 (the global documents' line rules). Posting (srv_PostGlobalDoc kind 3)
-- writes the posted credit memo (D_SaleCrMemoHeader/Line, IsGlobalCrMemo 1), marks the global credit memo
-- GlobDocIsPosted 1 with the posted memo's id in PostedDoc_Id and stamps its number on the source memos
-- (GlobalCrMemoNo). CurrencyFactor: the local amount of one unit of Currency_Id.
CREATE TABLE D_GlobalSaleCrMemoHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    -- Drawn by the server at the first save, from the company setup's transaction and absolute series.
    TransactionNo           NVARCHAR(20)  COLLATE NOCASE,
    Absolute_No             NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVat                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GlobDocIsPosted         INTEGER NOT NULL DEFAULT 0,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PayTypeFisCheck         INTEGER NOT NULL DEFAULT 0,
    N_Print_Check           INTEGER NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    PostedDoc_Id            NVARCHAR(40)  COLLATE NOCASE,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE INDEX IX_D_GlobalSaleCrMemoHeader_Date ON D_GlobalSaleCrMemoHeader (Comp_Id, DocumentDate, DocumentNo);

CREATE TABLE D_GlobalSaleCrMemoLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_GlobalSaleCrMemoHeader (Id)
                                          ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Description2            NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    PriceIncludingVAT       INTEGER,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnit              DECIMAL(18, 3),
    Quantity_Base           DECIMAL(18, 3),
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(12, 5) NOT NULL DEFAULT 0,
    LineDiscountAmount      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    InvDiscAmount           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_ACY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATBaseAmount           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    InventoryPostGroup_Id   NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    OriginalPrice           DECIMAL(18, 4),
    OriginalDiscount        DECIMAL(12, 5),
    VAT0Type                INTEGER,
    VATCalculationType      INTEGER,
    VATLedger               INTEGER,
    SrcLine_Id              NVARCHAR(40)  COLLATE NOCASE
);

CREATE INDEX IX_D_GlobalSaleCrMemoLine_Master ON D_GlobalSaleCrMemoLine (Comp_Id, Master_Id, Line_No);
CREATE INDEX IX_D_GlobalSaleCrMemoLine_Source ON D_GlobalSaleCrMemoLine (Comp_Id, SrcLine_Id);
