-- Sale documents as a sales package keeps them, for the tests of the server's sale checks.
CREATE TABLE D_SaleHeader (
    Id                      NVARCHAR(40)  PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE REFERENCES N_Contragent (Id),
    PayMethod_id            NVARCHAR(20)  COLLATE NOCASE,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE D_SaleLine (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_SaleHeader (Id),
    Line_No                 INTEGER NOT NULL,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    DimensionRequired       INTEGER NOT NULL DEFAULT 0,
    Dimension_Id            NVARCHAR(20)  COLLATE NOCASE
);
