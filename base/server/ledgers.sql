-- The ledgers and setups the business packages share: one package writes an entry and another reads it, so they
-- are made here once, before any package's own tables (each name has one CREATE in the tree: checks/check_creates.sh).
-- The packages' routines write the entries; the columns are those the routines and screens of today use.

-- Item entries: the stock movements of items (Quantity below 0 goes out). A company's stock of an item is the sum of
-- its entries, a store's the sum of those of its business group (BusinessGroup_Id); the opening stock of the demo
-- items is one entry each in a store (Document_Id 'OPENING', EntryType 2). A posted invoice's entries carry its id
-- as Document_Id and AppliesToDoc_Id (the demo ships from the invoice itself); an annulment adds the reversing
-- entries with Reversal 1.
CREATE TABLE G_LItemEntry (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Document_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT NOT NULL,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Reversal                INTEGER NOT NULL DEFAULT 0,
    -- where and for whom: the business group (store) the stock moved in, the entry's kind (0 purchase, 1 sale,
    -- 2 positive and 3 negative adjustment, 4 transfer; NULL when its writer does not say), the contragent, the
    -- unit of the quantity (the item's base unit) and whether stock of the entry is still open
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    EntryType               INTEGER,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Opened                  INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_G_LItemEntry_Item ON G_LItemEntry (Comp_Id, Item_Id);
CREATE INDEX IX_G_LItemEntry_Document ON G_LItemEntry (Comp_Id, Document_Id);
CREATE INDEX IX_G_LItemEntry_Store ON G_LItemEntry (Comp_Id, BusinessGroup_Id, Item_Id);

-- Value entries: the cost (CostAmount, below 0 when the stock goes out) and the sales amount of an item entry.
CREATE TABLE G_ValueEntry (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    ItemEntry_Id            INTEGER REFERENCES G_LItemEntry (Id),
    Document_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT NOT NULL,
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    CostAmount              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SalesAmount             DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Reversal                INTEGER NOT NULL DEFAULT 0,
    -- the business group, the entry's kind (as its item entry's), the discount given on the sale and the cost
    -- of one unit; an item cost correction rewrites CostAmount and CostPerUnit of outgoing entries
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    EntryType               INTEGER,
    DiscountAmount          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    CostPerUnit             DECIMAL(18, 4) NOT NULL DEFAULT 0
);

CREATE INDEX IX_G_ValueEntry_Item ON G_ValueEntry (Comp_Id, Item_Id, PostingDate);
CREATE INDEX IX_G_ValueEntry_Document ON G_ValueEntry (Comp_Id, Document_Id);

-- General-ledger entries: one account's debit or credit of a posted document. The posting kit also writes the
-- posting's transaction number (TransactionNo: one per posted document, the entries of its reversal keep it), the
-- posting day (DocumentDate) and the document's contragent as the source (SourceType 1, SourceNo), and completes
-- the document kind, the balancing account, the amounts in the document's currency and the VAT groups from what the
-- posting wrote (CompleteGLEntries, docs/ledger-conventions.md); the general posting groups and the VAT amount are
-- for the postings that know them and stay empty otherwise.
-- AccountDimension_Id: the analytic dimension (G_LAccountDimension) the entry is kept under, such as a customer's
-- advance payment; empty for none.
CREATE TABLE G_LEntry (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Document_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT NOT NULL,
    GLAccount_Id            NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    DebitAmount             DECIMAL(18, 2) NOT NULL DEFAULT 0,
    CreditAmount            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Reversal                INTEGER NOT NULL DEFAULT 0,
    DocumentType            INTEGER,
    DocumentDate            DATETIME_TEXT,
    ExternalDocumentNo      NVARCHAR(35)  COLLATE NOCASE,
    Bal_AccountType         INTEGER,
    Bal_AccountNo           NVARCHAR(40)  COLLATE NOCASE,
    VATAmount               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Gen_PostingType         INTEGER,
    Gen_Bus_PostingGroup    NVARCHAR(20)  COLLATE NOCASE,
    Gen_Prod_PostingGroup   NVARCHAR(20)  COLLATE NOCASE,
    VATBus_PostingGroup     NVARCHAR(20)  COLLATE NOCASE,
    VATProd_PostingGroup    NVARCHAR(20)  COLLATE NOCASE,
    TransactionNo           INTEGER,
    SourceType              INTEGER,
    SourceNo                NVARCHAR(40)  COLLATE NOCASE,
    ValueEntry              INTEGER,
    No_Series               NVARCHAR(10)  COLLATE NOCASE,
    Additional_CurrencyAmount DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Add_CurrencyDebitAmount DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Add_CurrencyCreditAmount DECIMAL(18, 2) NOT NULL DEFAULT 0,
    AccountDimension_Id     NVARCHAR(40)  COLLATE NOCASE
);

CREATE INDEX IX_G_LEntry_Document ON G_LEntry (Comp_Id, Document_Id);
CREATE INDEX IX_G_LEntry_Dimension ON G_LEntry (Comp_Id, AccountDimension_Id);

-- Fixed-asset entries: what an asset is worth in a depreciation book. One entry per posted fixed-asset line (the
-- fixed-asset journal, the accounting journal's asset lines), written by the posting kit's one writer (WriteFAEntry):
-- the asset (FA_Id), the book, the posting type (1 acquisition, 2 depreciation, 3 write-down, 4 increase, 5 disposal),
-- the amount by which the asset's value in the book moved (a depreciation below 0), the days a depreciation covers,
-- and whether the book put the posting in the general ledger (GLIntegrated). An annulment adds the reversing entry
-- (Reversal 1) of each.
CREATE TABLE G_LFAEntry (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Document_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT NOT NULL,
    DocumentDate            DATETIME_TEXT,
    FA_Id                   NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DepreciationBook_Id     NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    FA_PostingType          INTEGER NOT NULL,
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DeprDays                INTEGER NOT NULL DEFAULT 0,
    FA_PostGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    GLIntegrated            INTEGER NOT NULL DEFAULT 0,
    Reversal                INTEGER NOT NULL DEFAULT 0,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_G_LFAEntry_Book ON G_LFAEntry (Comp_Id, FA_Id, DepreciationBook_Id, FA_PostingType);
CREATE INDEX IX_G_LFAEntry_Document ON G_LFAEntry (Comp_Id, Document_Id);

-- An asset in a book (sLevel 1): its acquisition cost (the depreciation basis; Null without an acquisition entry),
-- its depreciation (below 0), its book value and the day of its last depreciation standing (Null for none).
CREATE VIEW G_LFAEntry_1 AS
SELECT 1 AS sLevel, e.Comp_Id AS fComp_Id, e.FA_Id AS fFA_Id, e.DepreciationBook_Id AS fDepreciationBook_Id,
       CAST(sum(CASE WHEN e.FA_PostingType = 1 THEN e.Amount END) AS decimal(18, 2)) AS sAcquisitionCost,
       CAST(total(CASE WHEN e.FA_PostingType = 2 THEN e.Amount ELSE 0 END) AS decimal(18, 2)) AS sDepreciation,
       CAST(total(e.Amount) AS decimal(18, 2)) AS sBookValue,
       max(CASE WHEN e.FA_PostingType = 2 AND e.Reversal = 0 AND NOT EXISTS (SELECT 1 FROM G_LFAEntry r
                WHERE r.Comp_Id = e.Comp_Id AND r.Document_Id = e.Document_Id AND r.Reversal = 1)
           THEN e.PostingDate END) AS sLastDeprDate
FROM G_LFAEntry e
GROUP BY e.Comp_Id, e.FA_Id, e.DepreciationBook_Id;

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
-- row of its payment split, applying to the invoice, and PostPayJournal one per line of a payment journal's batch
-- (JournalBatch_Id, Line_No, both sides of the line, its amounts in its currency and in local currency, the document
-- it pays with its type and number). FiscalCheckPrinted is 1 once its receipt was printed, FiscalCheckPrintedDate
-- when (the last time) it was; AutoPrintFisCheck is the receipt mode of its payment method. Annul 1: annulled
-- (AnnulJournal), with its reason and date. LastPenaltyDate: the day up to which a penalty was charged for it.
-- AccountDimension_Id / BalAccountDimension_Id: the account dimensions of its two sides, as the journal line had them
-- (an advance's dimension: what is open on it is what its posted lines left, the advance picker 3680).
CREATE TABLE G_LJnlLine_Archive (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    JournalBatch_Id         NVARCHAR(20)  COLLATE NOCASE,
    JournalType             INTEGER,
    Line_No                 INTEGER,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT NOT NULL,
    AccountType             INTEGER,
    Account_Id              NVARCHAR(40)  COLLATE NOCASE,
    Bal_AccountType         INTEGER,
    Bal_Account_Id          NVARCHAR(40)  COLLATE NOCASE,
    Gen_PostingType         INTEGER,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    AppliesToDoc_Type       INTEGER,
    ExternalDocumentNo      NVARCHAR(35)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    PaymentMethod_Id        NVARCHAR(20)  COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PayTypeFisCheck         INTEGER NOT NULL DEFAULT 0,
    AutoPrintFisCheck       INTEGER,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Amount_LCY              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Annul                   INTEGER NOT NULL DEFAULT 0,
    AnnulDescr              NVARCHAR(400) COLLATE NOCASE,
    AnnulDate               DATETIME_TEXT,
    LastPenaltyDate         DATETIME_TEXT,
    FiscalCheckPrinted      INTEGER NOT NULL DEFAULT 0,
    FiscalCheckPrintedDate  DATETIME_TEXT,
    AccountDimension_Id     NVARCHAR(20)  COLLATE NOCASE,
    BalAccountDimension_Id  NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_G_LJnlLine_Archive_Applies ON G_LJnlLine_Archive (Comp_Id, AppliesToDoc_Id);
CREATE INDEX IX_G_LJnlLine_Archive_Batch ON G_LJnlLine_Archive (Comp_Id, JournalBatch_Id);

-- Journal lines: the lines of a journal batch being entered (the payment journals and the accounting journal), until
-- PostPayJournal posts them into G_LJnlLine_Archive and removes them. AccountType / Bal_AccountType: 0 vendor,
-- 1 customer, 2 ledger account, 3 cash or bank, 4 fixed asset; Amount in the line's currency, Amount_LCY in local
-- currency, DebitAmount / CreditAmount the unsigned split; DirectPay 1 settled in cash.
CREATE TABLE G_LJournalLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    JournalBatch_Id         NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    AccountType             INTEGER,
    Account_Id              NVARCHAR(40)  COLLATE NOCASE,
    Bal_AccountType         INTEGER,
    Bal_Account_Id          NVARCHAR(40)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    PostingDate             DATETIME_TEXT,
    DocumentDate            DATETIME_TEXT,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    PaymentTerms_Id         NVARCHAR(20)  COLLATE NOCASE,
    DueDate                 DATETIME_TEXT,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Amount_LCY              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DebitAmount             DECIMAL(18, 2) NOT NULL DEFAULT 0,
    CreditAmount            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATAmount_LCY           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    AppliesToDoc_Type       INTEGER,
    ExternalDocumentNo      NVARCHAR(35)  COLLATE NOCASE,
    Remaining               DECIMAL(18, 2),
    PaymentMethod_Id        NVARCHAR(20)  COLLATE NOCASE,
    Gen_PostingType         INTEGER,
    PostingGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Description_BalAccount  NVARCHAR(100) COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    Post_Series_Id          NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_G_LJournalLine_Batch ON G_LJournalLine (Comp_Id, JournalBatch_Id, Line_No);

-- How a company posts: the numbering series of its posted invoices (PostingSeries_Id); a posting or annulment dated
-- on or before ClosedUntil is in the closed period and is refused (fn_PostingDateClosed, the one rule every posting
-- routine asks). A company without a row, or without a series, posts no sale. Whether a store's stock of an item may
-- go below 0 is the company setup's AllowNegativeQTY (C_CompanySetup), the one setting of it.
CREATE TABLE C_PostingSetup (
    Comp_Id                 NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    PostingSeries_Id        NVARCHAR(10)  COLLATE NOCASE REFERENCES N_Series (Id),
    ClosedUntil             DATETIME_TEXT
);

-- Journal batches: the journal batches of a company, each with its journal type (0 payments of invoices,
-- 1 cash receipts, 4 accounting, 6 Intrastat), the kinds of its default account and balancing account (0 vendor,
-- 1 customer, 2 ledger account, 3 cash or bank) and, for Intrastat, its accounting period "mmyyyy". The journals
-- choose their batch among these rows, opening on the default one (IsDefault 1) of their type.
CREATE TABLE G_LJournalBatch (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Batchname               NVARCHAR(30)  NOT NULL COLLATE NOCASE,
    JournalType             INTEGER NOT NULL DEFAULT 4,
    AccountType             INTEGER NOT NULL DEFAULT 2,
    Account_Id              NVARCHAR(20)  COLLATE NOCASE,
    Bal_AccountType         INTEGER NOT NULL DEFAULT 2,
    Bal_AccountNo           NVARCHAR(20)  COLLATE NOCASE,
    AccPeriod               NVARCHAR(6)   COLLATE NOCASE,
    IsDefault               INTEGER NOT NULL DEFAULT 0,
    Post_Series_Id          NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- Sub-types of documents: the numbering series and payment method a document of the sub-type takes. Code and Name
-- are what the screens show and the sub-type dialog lists; SaleOrPurchase (0 sale, 1 purchase) and DocumentType
-- (the sub-type's kind: docs/ledger-conventions.md, "Document kinds") choose the sub-types a document may take.
CREATE TABLE N_SubDocument (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Name                    NVARCHAR(100) COLLATE NOCASE,
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    SaleOrPurchase          INTEGER NOT NULL DEFAULT 0,
    DocumentType            INTEGER NOT NULL DEFAULT 1,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    PaymentMethod           NVARCHAR(20)  COLLATE NOCASE,
    -- A sub-type whose documents stay out of the VAT ledger (a workshop order posted without one).
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    -- The series of the sub-type's posted documents, else the company's posting setup's.
    Post_Series_Id          NVARCHAR(10)  COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);

-- The VAT of a business and a product posting group: the percent, the way it is computed and the ledger, the
-- reverse-charge and unrealized VAT accounts, the zero-VAT kind of goods and of services on a sale line (its
-- VAT0Type: 0 taxed, 1 intra-Community supply, 2 export, 3 exempt) and the sale and purchase VAT accounts.
CREATE TABLE G_VATPostingSetup (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    VATBus_PostingGroup     NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    VATProd_PostingGroup    NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    VATCalculationType      INTEGER NOT NULL DEFAULT 0,
    SalesVATLedger          INTEGER NOT NULL DEFAULT 1,
    Unrealized_VAT_Type     INTEGER NOT NULL DEFAULT 0,
    Reverse_Chrg_VAT_Acc    NVARCHAR(20)  COLLATE NOCASE,
    Reverse_Chrg_VATUnreal_Acc NVARCHAR(20) COLLATE NOCASE,
    Adjust_for_PaymentDiscount BIT NOT NULL DEFAULT 0,
    VATIdentifier           NVARCHAR(20)  COLLATE NOCASE,
    SalesVATAccount         NVARCHAR(20)  COLLATE NOCASE,
    SalesVATUnreal_Account  NVARCHAR(20)  COLLATE NOCASE,
    GoodsVATType            INTEGER NOT NULL DEFAULT 0,
    ServicesVATType         INTEGER NOT NULL DEFAULT 0,
    PurchaseVATAccount      NVARCHAR(20)  COLLATE NOCASE,
    Purch_VATUnreal_Account NVARCHAR(20)  COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, VATBus_PostingGroup, VATProd_PostingGroup)
);

-- The print forms a document of a sub-type prints after posting.
CREATE TABLE S_PrintDocuments (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    SaleOrPurchase          INTEGER NOT NULL DEFAULT 0,
    SubDoc_Id               NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    PF_Id                   NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Form_id                 INTEGER NOT NULL,
    Copies                  INTEGER NOT NULL DEFAULT 1,
    PF_Type                 INTEGER NOT NULL DEFAULT 0,
    Doc_Type                INTEGER NOT NULL DEFAULT 2
);

-- Payment methods (cash and bank operations) of a company's business group: whether a payment by the method is
-- settled at once (DirectPay 1: cash), the payment kind handed to the fiscal printers (PayTypeFisCheck: 0 cash,
-- 1 card, 3 bank transfer) and whether its receipt is printed after a question (AutoPrintFisCheck 2) or only when
-- the caller prints without asking (0, 1).
CREATE TABLE N_CashBankOperation (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    PaymentMethod_Id        NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PayTypeFisCheck         INTEGER NOT NULL DEFAULT 0,
    AutoPrintFisCheck       INTEGER NOT NULL DEFAULT 0,
    BankAccount_Id          NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, BusinessGroup_Id, PaymentMethod_Id)
);

-- The component methods of a combined payment method, in the order the payment window lists them.
CREATE TABLE N_MultyCashBankOperation (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    PaymentMethod_Id        NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL,
    SubPaymentMethod_Id     NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, BusinessGroup_Id, PaymentMethod_Id, Line_No)
);

-- The contragents' ledger: one entry per posted document that a contragent owes (sale side, Gen_PostingType 1) or is
-- owed (purchase side, Gen_PostingType 0); a payment's entry is of the side of the contragent it pays or is paid by
-- (docs/ledger-conventions.md).
-- DocumentType is the kind of the source document (1 invoice, 2 credit memo, 3 debit memo, 4 payment, 5 refund).
-- Opened stays 1 until the entry is settled: what is left of it (Remaining of dv_ContragentEntry) is its Amount
-- with the applications of G_ContragentEntryDetail added. An entry in a foreign currency (Currency_Id other than the
-- company's) keeps its amount in that currency in Amount_ACY (NULL in the local currency): the currency differences
-- revalue what is left of it in that currency.
CREATE TABLE G_ContragentEntry (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Businessgroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES N_Contragent (Id),
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentType            INTEGER NOT NULL DEFAULT 1,
    ExternalDocNo           NVARCHAR(35)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Gen_PostingType         INTEGER NOT NULL DEFAULT 1,
    PostingDate             DATETIME_TEXT NOT NULL,
    DueDate                 DATETIME_TEXT,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Amount_ACY              DECIMAL(18, 2),
    Opened                  INTEGER NOT NULL DEFAULT 1,
    Annul                   INTEGER NOT NULL DEFAULT 0,
    ClosedByEntry_Id        INTEGER,
    ClosedAtDate            DATETIME_TEXT
);

-- The credit check sums a contragent's open entries.
CREATE INDEX IX_G_ContragentEntry_Contragent ON G_ContragentEntry (Comp_Id, Contragent_Id, Opened);
-- The postings find the entry of the document a payment pays.
CREATE INDEX IX_G_ContragentEntry_Document ON G_ContragentEntry (Comp_Id, Document_Id);

-- The applications of the contragents' entries to each other (EntryType 2): an entry applied against an entry of the
-- opposite sign gets a row of the applied amount with the opposite sign, and so does the other entry; an entry's
-- rows and its Amount sum to what is left of it.
CREATE TABLE G_ContragentEntryDetail (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    ContragentEntry_Id      INTEGER NOT NULL REFERENCES G_ContragentEntry (Id),
    EntryType               INTEGER NOT NULL DEFAULT 2,
    PostingDate             DATETIME_TEXT NOT NULL,
    Contragent_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES N_Contragent (Id),
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    AppliedCntrEntry_Id     INTEGER REFERENCES G_ContragentEntry (Id),
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);

CREATE INDEX IX_G_ContragentEntryDetail_Entry ON G_ContragentEntryDetail (ContragentEntry_Id);

-- Payment terms: the days after the document's date its payment falls due (DueDateCalculation), one row per term
-- for every company; the documents read the days of their term by its Id.
CREATE TABLE N_PaymentTerms (
    Id                      NVARCHAR(20)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    DueDateCalculation      INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

-- The entries as the document chain lists them.
CREATE VIEW dv_ItemEntryAndShipmentHeader AS
SELECT e.Id, e.Comp_Id, e.Document_Id, e.AppliesToDoc_Id, e.DocumentNo, e.PostingDate, e.Item_Id, e.Description,
       e.Quantity
FROM G_LItemEntry e;

CREATE VIEW dv_ItemValueEntry AS
SELECT v.Id, v.Comp_Id, v.Document_Id, v.DocumentNo, v.PostingDate, v.Item_Id, v.Quantity, v.CostAmount,
       v.SalesAmount, v.ItemEntry_Id AS ItemEntryNo, v.BusinessGroup_Id, v.EntryType, v.DiscountAmount,
       v.CostPerUnit, v.Reversal
FROM G_ValueEntry v;

-- The item entries as the item's screens list them.
CREATE VIEW dv_ItemEntry AS
SELECT e.Id, e.Comp_Id, e.Document_Id, e.AppliesToDoc_Id, e.DocumentNo, e.PostingDate, e.Item_Id, e.Description,
       e.Quantity, e.Reversal, e.BusinessGroup_Id, e.EntryType, e.Contragent_Id, e.Measure_Id, e.Opened,
       (SELECT ifnull(sum(v.CostAmount), 0) FROM G_ValueEntry v WHERE v.ItemEntry_Id = e.Id) AS CostAmount,
       (SELECT ifnull(sum(v.SalesAmount), 0) FROM G_ValueEntry v WHERE v.ItemEntry_Id = e.Id) AS SalesAmount
FROM G_LItemEntry e;

-- The stock of items by level, as the screens read it: SLevel 2 a company's whole stock of an item
-- (fBusinessGroup_Id ''), SLevel 3 its stock in one store (the business group of the entries; entries without one
-- under ''). fPostingdate is '17530101' (every date) on both levels; sQuantity is the sum of the entries' quantities.
-- A level has a row only for an item with entries there. Each row stands on the first entry of its item (and store)
-- and sums the others through the indexes, so that a filter on the company, store or item reaches the entries'
-- indexes (SQLite does not take a filter into a grouping of NOCASE columns, which would sum every entry first).
CREATE VIEW G_LItemEntry_0 AS
SELECT 2 AS SLevel, k.Comp_Id AS fComp_Id, '' COLLATE NOCASE AS fBusinessGroup_Id, '17530101' AS fPostingdate,
       k.Item_Id AS fItem_Id,
       (SELECT sum(e.Quantity) FROM G_LItemEntry e WHERE e.Comp_Id = k.Comp_Id AND e.Item_Id = k.Item_Id) AS sQuantity
FROM G_LItemEntry k
WHERE NOT EXISTS (SELECT 1 FROM G_LItemEntry x WHERE x.Comp_Id = k.Comp_Id AND x.Item_Id = k.Item_Id AND x.Id < k.Id)
UNION ALL
SELECT 3, k.Comp_Id, k.BusinessGroup_Id, '17530101', k.Item_Id,
       (SELECT sum(e.Quantity) FROM G_LItemEntry e WHERE e.Comp_Id = k.Comp_Id AND e.BusinessGroup_Id = k.BusinessGroup_Id
        AND e.Item_Id = k.Item_Id)
FROM G_LItemEntry k
WHERE k.BusinessGroup_Id <> ''
  AND NOT EXISTS (SELECT 1 FROM G_LItemEntry x WHERE x.Comp_Id = k.Comp_Id AND x.BusinessGroup_Id = k.BusinessGroup_Id
                  AND x.Item_Id = k.Item_Id AND x.Id < k.Id)
UNION ALL
SELECT 3, k.Comp_Id, '' COLLATE NOCASE, '17530101', k.Item_Id,
       (SELECT sum(e.Quantity) FROM G_LItemEntry e WHERE e.Comp_Id = k.Comp_Id AND ifnull(e.BusinessGroup_Id, '') = ''
        AND e.Item_Id = k.Item_Id)
FROM G_LItemEntry k
WHERE ifnull(k.BusinessGroup_Id, '') = ''
  AND NOT EXISTS (SELECT 1 FROM G_LItemEntry x WHERE x.Comp_Id = k.Comp_Id AND ifnull(x.BusinessGroup_Id, '') = ''
                  AND x.Item_Id = k.Item_Id AND x.Id < k.Id);

CREATE VIEW dv_Entry AS
SELECT g.Id, g.Comp_Id, g.Document_Id, g.DocumentNo, g.PostingDate, g.GLAccount_Id, g.Description, g.DebitAmount,
       g.CreditAmount
FROM G_LEntry g;

CREATE VIEW dv_VATEntry AS
SELECT t.Id, t.Comp_Id, t.Document_Id, t.DocumentNo, t.PostingDate, t.VATBase, t.VATAmount, t.VATPercent
FROM G_VATEntry t;

-- The contragents' ledger with the number of the posted document (its own, else a payment's, else the one its
-- general-ledger entries carry: a posted invoice's; only the shared ledgers are read, so the packages' screens can
-- describe the view before the documents' packages load), the contragent's code and name, and what is left of each
-- entry.
CREATE VIEW dv_ContragentEntry AS
SELECT c.Id, c.Comp_Id, c.Businessgroup_Id, c.Document_Id,
       coalesce(c.DocumentNo, (SELECT p.DocumentNo FROM G_LJnlLine_Archive p WHERE p.Id = c.Document_Id),
                (SELECT g.DocumentNo FROM G_LEntry g WHERE g.Comp_Id = c.Comp_Id AND g.Document_Id = c.Document_Id
                 LIMIT 1)) AS DocumentNo,
       c.DocumentType, c.ExternalDocNo, c.Description, c.Gen_PostingType, c.PostingDate, c.DueDate, c.Contragent_Id,
       n.Code AS Contragent_Code, n.Name AS Contragent_Name, c.Currency_Id, c.Amount,
       round(c.Amount + coalesce((SELECT sum(d.Amount) FROM G_ContragentEntryDetail d
                                  WHERE d.ContragentEntry_Id = c.Id), 0), 2) AS Remaining,
       c.Opened, c.Annul, c.ClosedByEntry_Id, c.ClosedAtDate
FROM G_ContragentEntry c
LEFT JOIN N_Contragent n ON n.Id = c.Contragent_Id;

-- The applications with the entries they belong to and the entries they were applied against.
CREATE VIEW dv_ContragentEntryDetail AS
SELECT d.Id, d.Comp_Id, d.ContragentEntry_Id, d.EntryType, d.PostingDate, d.Contragent_Id, d.Document_Id,
       e.DocumentNo, e.DocumentType, d.AppliedCntrEntry_Id, a.Document_Id AS AppliedDocument_Id,
       a.DocumentNo AS AppliedDocumentNo, d.Amount, d.User_Id, d.C_datetime
FROM G_ContragentEntryDetail d
JOIN G_ContragentEntry e ON e.Id = d.ContragentEntry_Id
LEFT JOIN G_ContragentEntry a ON a.Id = d.AppliedCntrEntry_Id;

-- The open entries of the contragents the payment journals pay: sale entries (dv_SalePayments, Gen_PostingType 1)
-- and purchase entries (dv_PurchPayments, Gen_PostingType 0; what is left of a purchase is below 0). DocumentType in
-- the codes of the payment screens: 0 a payment, 1 a refund, 2 an invoice, 3 a credit memo, 4 a debit memo (the
-- ledger's 4, 5, 1, 2, 3). Remaining_ACY is what is left in the document's currency: its currency amount in the
-- share of its local amount still open (the local amount where the entry has none). Marked and PenaltyAmount are
-- the screen's own columns (0 as read); LastPenaltyDate is the day up to which a penalty was charged (of the payment
-- line, or of the posted invoice).
CREATE VIEW dv_SalePayments AS
SELECT c.Id, c.Comp_Id, c.Businessgroup_Id, c.Document_Id, v.DocumentNo, c.ExternalDocNo,
       CASE c.DocumentType WHEN 1 THEN 2 WHEN 2 THEN 3 WHEN 3 THEN 4 WHEN 4 THEN 0 WHEN 5 THEN 1 ELSE c.DocumentType END
           AS DocumentType,
       1 AS Gen_PostingType, c.PostingDate, c.DueDate, c.Contragent_Id, n.Name AS N_Contragent_Name,
       n.Code AS N_Contragent_Code, n.PostingGroup AS CntrPostingGroup_Id,
       n.PaymentTermsCode AS N_Contragent_PaymentTermsCode, n.PunitiveInterestPerDay,
       coalesce((SELECT p.PaymentMethod_Id FROM G_LJnlLine_Archive p WHERE p.Id = c.Document_Id),
                n.PaymentMethodCode) AS PaymentMethod_Id,
       c.Currency_Id, v.Remaining,
       CASE WHEN c.Amount_ACY IS NULL OR c.Amount = 0 THEN v.Remaining
            ELSE round(c.Amount_ACY * v.Remaining / c.Amount, 2) END AS Remaining_ACY,
       coalesce((SELECT p.LastPenaltyDate FROM G_LJnlLine_Archive p WHERE p.Id = c.Document_Id),
                (SELECT i.LastPenaltyDate FROM D_SaleInvoiceHeader i WHERE i.Id = c.Document_Id)) AS LastPenaltyDate,
       CAST(0 AS DECIMAL(18, 2)) AS PenaltyAmount, 0 AS Marked, c.Opened
FROM G_ContragentEntry c
JOIN dv_ContragentEntry v ON v.Id = c.Id
LEFT JOIN N_Contragent n ON n.Id = c.Contragent_Id
WHERE c.Gen_PostingType = 1 AND c.Annul = 0;

CREATE VIEW dv_PurchPayments AS
SELECT c.Id, c.Comp_Id, c.Businessgroup_Id, c.Document_Id, v.DocumentNo, c.ExternalDocNo,
       CASE c.DocumentType WHEN 1 THEN 2 WHEN 2 THEN 3 WHEN 3 THEN 4 WHEN 4 THEN 0 WHEN 5 THEN 1 ELSE c.DocumentType END
           AS DocumentType,
       0 AS Gen_PostingType, c.PostingDate, c.DueDate, c.Contragent_Id, n.Name AS N_Contragent_Name,
       n.Code AS N_Contragent_Code, n.PostingGroup AS CntrPostingGroup_Id,
       n.PaymentTermsCode AS N_Contragent_PaymentTermsCode, n.PunitiveInterestPerDay,
       coalesce((SELECT p.PaymentMethod_Id FROM G_LJnlLine_Archive p WHERE p.Id = c.Document_Id),
                n.PaymentMethodCode) AS PaymentMethod_Id,
       c.Currency_Id, v.Remaining,
       CASE WHEN c.Amount_ACY IS NULL OR c.Amount = 0 THEN v.Remaining
            ELSE round(c.Amount_ACY * v.Remaining / c.Amount, 2) END AS Remaining_ACY,
       (SELECT p.LastPenaltyDate FROM G_LJnlLine_Archive p WHERE p.Id = c.Document_Id) AS LastPenaltyDate,
       CAST(0 AS DECIMAL(18, 2)) AS PenaltyAmount, 0 AS Marked, c.Opened
FROM G_ContragentEntry c
JOIN dv_ContragentEntry v ON v.Id = c.Id
LEFT JOIN N_Contragent n ON n.Id = c.Contragent_Id
WHERE c.Gen_PostingType = 0 AND c.Annul = 0;

-- The demo rows none of the packages owns: VAT posting setups, payment methods, journal batches and payment terms.
INSERT INTO G_VATPostingSetup (Comp_Id, VATBus_PostingGroup, VATProd_PostingGroup, VATPercent, VATCalculationType,
                               SalesVATLedger) VALUES
    ('1', 'ВЪТР', 'ДДС20', 20, 0, 1),
    ('1', 'ВЪТР', 'ДДС9', 9, 0, 1),
    ('1', 'ЕС', 'ДДС20', 0, 1, 1),
    ('2', 'ВЪТР', 'ДДС20', 20, 0, 1);

-- The demo payment methods in every business group of both companies: cash (asks before its receipt is printed),
-- bank transfer, card, and the combined method that splits a payment between cash and card.
INSERT INTO N_CashBankOperation (Comp_Id, BusinessGroup_Id, PaymentMethod_Id, Description, DirectPay, PayTypeFisCheck,
                                 AutoPrintFisCheck, C_User_Id, C_datetime)
SELECT g.Comp_Id, g.Id, m.Id, m.Description, m.DirectPay, m.PayTypeFisCheck, m.AutoPrintFisCheck, 'SYSADMIN', '20240101'
FROM N_BusinessGroup g
CROSS JOIN (SELECT 'В БРОЙ' AS Id, 'Плащане в брой' AS Description, 1 AS DirectPay, 0 AS PayTypeFisCheck,
                   2 AS AutoPrintFisCheck
            UNION ALL SELECT 'БАНКА', 'Банков превод', 0, 3, 0
            UNION ALL SELECT 'КАРТА', 'Плащане с карта', 0, 1, 0
            UNION ALL SELECT 'КОМБИНИРАНО', 'В брой и с карта', 0, 0, 0) m;

INSERT INTO N_MultyCashBankOperation (Comp_Id, BusinessGroup_Id, PaymentMethod_Id, Line_No, SubPaymentMethod_Id)
SELECT g.Comp_Id, g.Id, 'КОМБИНИРАНО', s.Line_No, s.Id
FROM N_BusinessGroup g
CROSS JOIN (SELECT 1 AS Line_No, 'В БРОЙ' AS Id UNION ALL SELECT 2, 'КАРТА') s;

INSERT INTO G_LJournalBatch (Id, Comp_Id, Batchname, JournalType, AccountType, Account_Id, Bal_AccountType,
                             Bal_AccountNo, AccPeriod, Post_Series_Id, Series_Id, C_User_Id, C_Datetime) VALUES
    ('ПЛАЩ', '1', 'Плащания фактури', 0, 0, NULL, 3, 'БАНКА', NULL, NULL, NULL, 'SYSADMIN', '20240105'),
    ('КАСА', '1', 'Парични постъпления', 1, 3, 'В БРОЙ', 1, NULL, NULL, NULL, NULL, 'SYSADMIN', '20240105'),
    ('ОБЩ', '1', 'Общ журнал', 4, 2, NULL, 2, NULL, NULL, NULL, NULL, 'SYSADMIN', '20240105'),
    ('ИНТР', '1', 'Интрастат', 6, 2, NULL, 2, NULL, '062024', NULL, NULL, 'SYSADMIN', '20240701'),
    ('КАСА', '2', 'Парични постъпления', 1, 3, 'В БРОЙ', 1, NULL, NULL, NULL, NULL, 'SYSADMIN', '20240105'),
    ('ПЛАЩ', '2', 'Плащания фактури', 0, 0, NULL, 3, 'БАНКА', NULL, NULL, NULL, 'SYSADMIN', '20240105');

INSERT INTO N_PaymentTerms (Id, Description, DueDateCalculation, C_User_Id, C_Datetime) VALUES
    ('0Д', 'В деня на документа', 0, 'SYSADMIN', '20240101'),
    ('15Д', '15 дни', 15, 'SYSADMIN', '20240101'),
    ('30Д', '30 дни', 30, 'SYSADMIN', '20240101');

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PostingDateClosed', 'Периодът до %1 е приключен: документ %2 с дата %3 не може да се осчетоводи или анулира.',
     'The period up to %1 is closed: document %2 dated %3 cannot be posted or annulled.'),
    ('err_PostingPeriodClosed', 'Счетоводният период от %1 до %2 е затворен: документ %3 с дата %4 не може да се осчетоводи или анулира.',
     'The accounting period from %1 to %2 is closed: document %3 dated %4 cannot be posted or annulled.'),
    ('err_PostingDateNotAllowed', 'Осчетоводяването е разрешено от %1 до %2: документ %3 с дата %4 не може да се осчетоводи или анулира.',
     'Posting is allowed from %1 to %2: document %3 dated %4 cannot be posted or annulled.');
