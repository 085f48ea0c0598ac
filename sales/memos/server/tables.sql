-- Credit memos (DocumentType 3) and debit memos (4) are written as sale documents (D_SaleHeader / D_SaleLine) and
-- correct a posted sale invoice: AppliesToDoc_Id names it (D_SaleInvoiceHeader.Id). The folder loads after the sale
-- documents' tables (documents/server).
ALTER TABLE D_SaleHeader ADD COLUMN AppliesToDoc_Id NVARCHAR(40) COLLATE NOCASE;

-- Posted sale credit memos: the copy of a credit memo that srv_PostSaleCrMemo writes when it posts it, numbered from
-- the posted series of its sub-document. AppliesToDocID: the posted invoice it corrects; Applied: what of it was
-- applied against that invoice's open amount. IsGlobalCrMemo 1 for a global credit memo, GlobalCrMemoNo the number
-- of the global credit memo that took this one. An annulled memo stays, with Annulled 1, its reason and date; its
-- entries are reversed.
CREATE TABLE D_SaleCrMemoHeader (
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
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    TotalValue              DECIMAL(18, 2),
    TotalVAT                DECIMAL(18, 2),
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Applied                 DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    AppliesToDocID          NVARCHAR(40)  COLLATE NOCASE,
    SourceDoc_Id            NVARCHAR(40)  COLLATE NOCASE,
    SourceDocumentNo        NVARCHAR(20)  COLLATE NOCASE,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    IsGlobalCrMemo          INTEGER NOT NULL DEFAULT 0,
    GlobalCrMemoNo          NVARCHAR(20)  COLLATE NOCASE,
    Annulled                INTEGER NOT NULL DEFAULT 0,
    AnnulDescr              NVARCHAR(400) COLLATE NOCASE,
    AnnulDate               DATETIME_TEXT,
    AnnulUser_Id            NVARCHAR(20)  COLLATE NOCASE,
    CopiesPrinted           INTEGER NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    PostingUser_Id          NVARCHAR(20)  COLLATE NOCASE,
    -- The further pages of a credit memo, as it was posted: payment term and due date, posting groups, art.
    -- 163a, absolute number, user, VAT reason and ledger subject, receiver, foreign trade, the invoice it names.
    Absolute_No             NVARCHAR(20)  COLLATE NOCASE,
    PayTerm_Id              NVARCHAR(20)  COLLATE NOCASE,
    DueDate                 DATETIME_TEXT,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    CntrPostingGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    PurchType163a           INTEGER NOT NULL DEFAULT 0,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    ReasonNotCalcVAT        NVARCHAR(100) COLLATE NOCASE,
    LedgerSubjectType       NVARCHAR(20)  COLLATE NOCASE,
    Receiver                NVARCHAR(100) COLLATE NOCASE,
    ThirdSideOfDeal         INTEGER NOT NULL DEFAULT 0,
    DealKind                NVARCHAR(10)  COLLATE NOCASE,
    StatProcedure           NVARCHAR(10)  COLLATE NOCASE,
    TermsOfDelivery         NVARCHAR(10)  COLLATE NOCASE,
    TransportType           NVARCHAR(10)  COLLATE NOCASE,
    TransportCountry        NVARCHAR(10)  COLLATE NOCASE,
    ToInvoiceNo             NVARCHAR(20)  COLLATE NOCASE,
    ToInvoiceDate           DATETIME_TEXT,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo),
    UNIQUE (Comp_Id, SourceDoc_Id)
);

CREATE INDEX IX_D_SaleCrMemoHeader_Applies ON D_SaleCrMemoHeader (Comp_Id, AppliesToDocID);

-- The lines of a posted credit memo, as the memo had them: the quantities and values it takes back.
CREATE TABLE D_SaleCrMemoLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_SaleCrMemoHeader (Id),
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(9, 2)  NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    TotalValue              DECIMAL(18, 2),
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0
);

CREATE INDEX IX_D_SaleCrMemoLine_Master ON D_SaleCrMemoLine (Comp_Id, Master_Id, Line_No);
