-- Write-off protocols: goods of a store written off (damaged, unusable), with the VAT charged on them per rate. The
-- open protocol (header and lines) is edited until the server posts it; the posted protocol keeps its number, its
-- totals as the server worked them out and its lines, and the open one is gone. A line's TotalValue is Quantity x
-- UnitCost, its VATValue TotalValue x VATPercent / 100, each to the cent; the header's VATValue is the sum of each
-- rate's VAT on the rate's summed value.
CREATE TABLE D_CondemnProtocolHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(250) COLLATE NOCASE,
    CheckStatus             INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE TABLE D_CondemnProtocolLine (
    ID                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_CondemnProtocolHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE
);

CREATE INDEX IX_D_CondemnProtocolLine_Master ON D_CondemnProtocolLine (Comp_Id, Master_Id, Line_No);

CREATE TABLE D_PostCondemnProtocolHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Protocol_Id             NVARCHAR(40)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(250) COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE TABLE D_PostCondemnProtocolLine (
    ID                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PostCondemnProtocolHeader (Id),
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE
);
