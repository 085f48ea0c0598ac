-- The VAT routine's tables: the company's VAT-ledger settings, the sales and purchase VAT ledgers and the monthly
-- VAT return the generation routines build for a tax period, and the VAT protocols with their lines.

-- The VAT-ledger settings of a company (one row): the authorised persons, the declarer of the VIES declaration
-- (VIESPerson...: personal number, name, town, post code, address; VIES_Label 0 representative "R", 1 authorised
-- "A"), the receipts with a fiscal receipt and the line descriptions of the ledgers, the four files' paths and the
-- column layout of the two ledger files (ExportColSettings, XML).
CREATE TABLE G_VATLedgerSetup (
    Comp_Id                 NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    AuthorizedPerson        NVARCHAR(100) COLLATE NOCASE,
    AuthorizedPersonEGN     NVARCHAR(10)  COLLATE NOCASE,
    VATRegistrDate          DATETIME_TEXT,
    RegistrExpireDate       DATETIME_TEXT,
    VIESPersonPIN           NVARCHAR(15)  COLLATE NOCASE,
    VIESPersonName          NVARCHAR(150) COLLATE NOCASE,
    VIESPersonCity          NVARCHAR(50)  COLLATE NOCASE,
    VIESPersonPostCode      NVARCHAR(4)   COLLATE NOCASE,
    VIESPersonAddress       NVARCHAR(150) COLLATE NOCASE,
    VIES_Label              INTEGER NOT NULL DEFAULT 0,
    ShipFiscalCheckType     INTEGER NOT NULL DEFAULT 0,
    ShipFiscalCheckCntrName NVARCHAR(100) COLLATE NOCASE,
    ShipFiscalCheckBulstat  NVARCHAR(15)  COLLATE NOCASE,
    ShipFiscalCheckBG_ID    NVARCHAR(10)  COLLATE NOCASE,
    LedgerSubjectType       INTEGER NOT NULL DEFAULT 0,
    CondemnProtocolDesc     NVARCHAR(100) COLLATE NOCASE,
    LabelFile               NVARCHAR(260) COLLATE NOCASE,
    SalesFile               NVARCHAR(260) COLLATE NOCASE,
    PurchFile               NVARCHAR(260) COLLATE NOCASE,
    VIESFile                NVARCHAR(260) COLLATE NOCASE,
    ExportColSettings       TEXT,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT
);

-- The sales VAT ledger of a tax period (yyyymm): one line per document with VAT entries of the sale side, its
-- document kind (01 invoice, 02 debit note, 03 credit note), number and date (dd/mm/yyyy), the partner's VAT
-- number and name, and the bases and VAT: the whole, at 20 %, at 9 %, of intra-Community supplies (VOD, the VIES
-- declaration's lines), at 0 % and exempt. A document of several rates has each rate's base and VAT in that
-- rate's columns.
CREATE TABLE G_VATSalesLedger (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    TaxPeriod               NVARCHAR(6)   NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    DocType                 NVARCHAR(2)   COLLATE NOCASE,
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    DocDate                 NVARCHAR(10)  COLLATE NOCASE,
    Contr_TaxNo             NVARCHAR(15)  COLLATE NOCASE,
    Contr_Name              NVARCHAR(50)  COLLATE NOCASE,
    Subject                 NVARCHAR(30)  COLLATE NOCASE,
    TotalBase               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Base20                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VAT20                   DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Base9                   DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VAT9                    DECIMAL(18, 2) NOT NULL DEFAULT 0,
    BaseVOD                 DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Base0                   DECIMAL(18, 2) NOT NULL DEFAULT 0,
    BaseExempt              DECIMAL(18, 2) NOT NULL DEFAULT 0
);

CREATE INDEX IX_G_VATSalesLedger_Period ON G_VATSalesLedger (Comp_Id, TaxPeriod);

-- The purchase VAT ledger of a tax period: the documents of the purchase side with the bases and VAT without tax
-- credit, with full credit and with partial credit.
CREATE TABLE G_VATPurchLedger (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    TaxPeriod               NVARCHAR(6)   NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    DocType                 NVARCHAR(2)   COLLATE NOCASE,
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    DocDate                 NVARCHAR(10)  COLLATE NOCASE,
    Contr_TaxNo             NVARCHAR(15)  COLLATE NOCASE,
    Contr_Name              NVARCHAR(50)  COLLATE NOCASE,
    Subject                 NVARCHAR(30)  COLLATE NOCASE,
    BaseNoCredit            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    BaseFullCredit          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATFullCredit           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    BasePartCredit          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPartCredit           DECIMAL(18, 2) NOT NULL DEFAULT 0
);

CREATE INDEX IX_G_VATPurchLedger_Period ON G_VATPurchLedger (Comp_Id, TaxPeriod);

-- The monthly VAT return of a company and period (Id yyyymm): the return's cells (the amount columns, named as
-- the return file's columns) and the counts of the ledgers' lines.
CREATE TABLE G_VATMonthLedger (
    Comp_Id                         NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Id                              NVARCHAR(6)   NOT NULL COLLATE NOCASE,
    AuthorizedPerson                NVARCHAR(100) COLLATE NOCASE,
    VATSalesLedgerCount             INTEGER NOT NULL DEFAULT 0,
    VATPurchLedgerCount             INTEGER NOT NULL DEFAULT 0,
    SaleVATBaseAmount               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATAmount                   DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATBaseAmount20             DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATAmount20                 DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATBaseAmountVOPCH82        DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATAmountVOPiCH82           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATAmount20Other            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATBaseAmount7              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATAmount7                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATBaseAmount0              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATBaseAmount0VOP           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATBaseAmount0140           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATBaseAmountCH21           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATBaseAmountCH69           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SaleVATBaseAmountFreeVopiPurch  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    PurchVATBaseWithoutTaxCredit    DECIMAL(18, 2) NOT NULL DEFAULT 0,
    PurchVATBaseFullTaxCredit       DECIMAL(18, 2) NOT NULL DEFAULT 0,
    PurchVATAmountFullTaxCredit     DECIMAL(18, 2) NOT NULL DEFAULT 0,
    PurchVATBasePartTaxCredit       DECIMAL(18, 2) NOT NULL DEFAULT 0,
    PurchVATAmountPartTaxCredit     DECIMAL(18, 2) NOT NULL DEFAULT 0,
    PurchYearlyCorrection           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ResultKoeficientPoCH73          DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    ResultALLVATAmount              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ResultVATAmountForImport        DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ResultVATAmountForGet           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ResultVATAmountWithoutCH92      DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ResultVATAmountEffectiv         DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ResultVATAmountForGet45         DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ResultVATAmountForGet30A3       DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ResultVATAmountForGet30A4       DECIMAL(18, 2) NOT NULL DEFAULT 0,
    C_User_Id                       NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime                      DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- The documents the ledgers are built from: one row per posted document of a side (0 purchase, 1 sale, -1 below) whose VAT
-- entries (G_VATEntry, by Document_Id) it describes: kind, number, date, partner, and how its base counts
-- (VATKind: 20, VOD intra-Community supply, 0, EXEMPT; purchases FULL, PART, NOCREDIT). On the sale side each
-- entry counts by its own rate (20 %, 9 %) and VATKind tells what the 0 % entries are (VOD, EXEMPT, else 0 %).
-- Posted VAT protocols add theirs, and so do the sale and purchase invoices' postings; an annulment keeps the row
-- (its reversing entries count in the annulment's period). Side -1: a sale invoice whose VAT a posted global invoice
-- carries, kept out of every ledger until that global invoice is annulled.
CREATE TABLE G_VATDocument (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Document_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Side                    INTEGER NOT NULL DEFAULT 1,
    DocType                 NVARCHAR(2)   NOT NULL DEFAULT '01' COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    Contr_TaxNo             NVARCHAR(15)  COLLATE NOCASE,
    Contr_Name              NVARCHAR(100) COLLATE NOCASE,
    Subject                 NVARCHAR(30)  COLLATE NOCASE,
    VATKind                 NVARCHAR(10)  NOT NULL DEFAULT '20' COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Document_Id)
);

-- VAT protocols (margin scheme): the header of a protocol tied to a purchase invoice, its purchase and sale values
-- with VAT, the margin, its base, rate and VAT. Posted 1 once PostProtocol posted it (PostingDate, PostingUser_Id);
-- Annul 1 once AnnulProtocol annulled it (AnnulDate, AnnulDescription, AnnulUser_Id).
CREATE TABLE D_VATProtocol (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Businessgroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    ProtocolNo              NVARCHAR(20)  COLLATE NOCASE,
    ProtocolDate            DATETIME_TEXT,
    ProtocolSubDoc_Code     NVARCHAR(20)  COLLATE NOCASE,
    D_PurchInvHeader_DocNo  NVARCHAR(20)  COLLATE NOCASE,
    D_PurchInvHeader_DocDate DATETIME_TEXT,
    D_PurchInvHeader_VendorInvNo NVARCHAR(30) COLLATE NOCASE,
    N_Contragent_Name       NVARCHAR(100) COLLATE NOCASE,
    N_Contragent_Bulstat    NVARCHAR(15)  COLLATE NOCASE,
    Purch_TotalVAT          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Sale_TotalVAT           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Marge                   DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATBus_PostingGroup     NVARCHAR(20)  COLLATE NOCASE,
    VATProd_PostingGroup    NVARCHAR(20)  COLLATE NOCASE,
    GLAccount_Id            NVARCHAR(20)  COLLATE NOCASE,
    PurchType163a           INTEGER NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(250) COLLATE NOCASE,
    ReasonNotCalcVAT        NVARCHAR(250) COLLATE NOCASE,
    GoodsCountAndKind       NVARCHAR(250) COLLATE NOCASE,
    Posted                  INTEGER NOT NULL DEFAULT 0,
    PostingDate             DATETIME_TEXT,
    PostingUser_Id          NVARCHAR(20)  COLLATE NOCASE,
    Annul                   INTEGER NOT NULL DEFAULT 0,
    AnnulDate               DATETIME_TEXT,
    AnnulDescription        NVARCHAR(250) COLLATE NOCASE,
    AnnulUser_Id            NVARCHAR(20)  COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE TABLE D_VATProtocolLine (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Protocol_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_VATProtocol (Id),
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Sale_TotalVAT           DECIMAL(18, 2) NOT NULL DEFAULT 0
);
