-- Sale documents that are still being written: the header of a document and its lines. A new header's and a new
-- line's Id are made by the client (a unique id); DocumentNo is drawn from the header's numbering series when the
-- document is first saved. A header's lines go with it when it is deleted.
CREATE TABLE D_SaleHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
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
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    CheckStatus             INTEGER NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo)
);

-- The card reads a company's documents by date and number.
CREATE INDEX IX_D_SaleHeader_Date ON D_SaleHeader (Comp_Id, DocumentDate, DocumentNo);

-- The lines of a document: Type 1 an item, 2 a general-ledger account, 4 an item charge. TotalValue_LCY is the
-- line's net value after its discount (LineDiscount, a percent of 0 to 100); UnitCost_LCY its unit cost.
CREATE TABLE D_SaleLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_SaleHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(9, 2)  NOT NULL DEFAULT 0 CHECK (LineDiscount BETWEEN 0 AND 100),
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    DimensionRequired       INTEGER NOT NULL DEFAULT 0,
    Dimension_Id            NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE INDEX IX_D_SaleLine_Master ON D_SaleLine (Comp_Id, Master_Id, Line_No);
