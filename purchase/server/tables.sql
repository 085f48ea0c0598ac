-- The purchases setup of a company (one row, Id = the company): the account of advance payments to vendors, the
-- transit account of purchase protocols and the numbering series of imported purchase orders.
CREATE TABLE C_PurchasesSetup (
    Id                      NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    AdvancePaymentAccount   NVARCHAR(20)  COLLATE NOCASE,
    ProtocolTransitAccount  NVARCHAR(20)  COLLATE NOCASE,
    PurchOrdImpSeries_id    NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

-- The purchase side of the shared setups: the purchase VAT ledger of a VAT setup (3 puts the VAT into the unit
-- cost) and the posting series of a document sub-type, which a purchase document takes as its series.
ALTER TABLE G_VATPostingSetup ADD COLUMN PurchaseVATLedger INTEGER NOT NULL DEFAULT 1;
ALTER TABLE N_SubDocument ADD COLUMN Post_Series_Id NVARCHAR(10) COLLATE NOCASE;
