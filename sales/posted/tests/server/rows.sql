-- A posted sale invoice of company 1 for the tests of the posted sale screens (loaded after the packages' own
-- folders), with its two lines: 10 x 9.60 and 2 x 58.00 at 20 % VAT, 212.00 net, 254.40 with VAT. The invoices'
-- tables are the sales posting's; until a database has them they are made here with the columns the screens read.
CREATE TABLE IF NOT EXISTS D_SaleInvoiceHeader (
    Id NVARCHAR(40) NOT NULL PRIMARY KEY COLLATE NOCASE, Comp_Id NVARCHAR(10) NOT NULL COLLATE NOCASE,
    BusinessGroup_Id NVARCHAR(10) COLLATE NOCASE, Series_Id NVARCHAR(10) COLLATE NOCASE,
    DocumentNo NVARCHAR(20) NOT NULL COLLATE NOCASE, DocumentDate DATETIME_TEXT NOT NULL,
    PostingDate DATETIME_TEXT NOT NULL, Contragent_Id NVARCHAR(40) COLLATE NOCASE,
    PayMethod_Id NVARCHAR(20) COLLATE NOCASE, DirectPay INTEGER NOT NULL DEFAULT 0,
    PayTypeFisCheck INTEGER NOT NULL DEFAULT 0, PriceIncludingVAT INTEGER NOT NULL DEFAULT 0,
    Currency_Id NVARCHAR(10) COLLATE NOCASE, TotalValue_LCY DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY DECIMAL(18, 2) NOT NULL DEFAULT 0, DoNotIncInVATLedger INTEGER NOT NULL DEFAULT 0,
    AppliesToDocId NVARCHAR(40) COLLATE NOCASE, AppliesToDoc_Type INTEGER, SourceDoc_Id NVARCHAR(40) COLLATE NOCASE,
    Annulled INTEGER NOT NULL DEFAULT 0, AnnulDescr NVARCHAR(400) COLLATE NOCASE, AnnulDate DATETIME_TEXT,
    FiscalCheckPrinted INTEGER NOT NULL DEFAULT 0, N_Print_Check INTEGER NOT NULL DEFAULT 0,
    C_User_Id NVARCHAR(20) COLLATE NOCASE, C_Datetime DATETIME_TEXT, C_Businessgroup_Id NVARCHAR(10) COLLATE NOCASE);

CREATE TABLE IF NOT EXISTS D_SaleInvoiceLine (
    Id NVARCHAR(40) NOT NULL PRIMARY KEY COLLATE NOCASE, Comp_Id NVARCHAR(10) NOT NULL COLLATE NOCASE,
    Master_Id NVARCHAR(40) NOT NULL COLLATE NOCASE, Line_No INTEGER NOT NULL, Type INTEGER NOT NULL DEFAULT 1,
    Code NVARCHAR(20) COLLATE NOCASE, Description NVARCHAR(100) COLLATE NOCASE, Measure_Id NVARCHAR(10) COLLATE NOCASE,
    Quantity DECIMAL(18, 3) NOT NULL DEFAULT 0, UnitPrice_LCY DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount DECIMAL(9, 2) NOT NULL DEFAULT 0, VATPercent DECIMAL(9, 2) NOT NULL DEFAULT 20,
    TotalValue_LCY DECIMAL(18, 2) NOT NULL DEFAULT 0, UnitCost_LCY DECIMAL(18, 4) NOT NULL DEFAULT 0,
    ReturnedQty DECIMAL(18, 3) NOT NULL DEFAULT 0, VATProdPostGroup_Id NVARCHAR(20) COLLATE NOCASE);

INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, PostingDate,
                                 Contragent_Id, PayMethod_Id, DirectPay, PayTypeFisCheck, PriceIncludingVAT,
                                 Currency_Id, TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, SourceDoc_Id, Annulled,
                                 FiscalCheckPrinted, N_Print_Check, C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('TSI-1-0001', '1', '1', 'SAL', 'ТФ90000001', '20240603', '20240603', '1', 'БАНКА', 0, 0, 0, 'BGN', 212.00,
     254.40, 0, 'TSD-1-9001', 0, 0, 0, 'DEMO', '20240603 10:30:00', '1');

INSERT INTO D_SaleInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice_LCY,
                               LineDiscount, VATPercent, TotalValue_LCY, UnitCost_LCY) VALUES
    ('TSIL-1-0001', '1', 'TSI-1-0001', 1, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 10, 9.60, 0, 20, 96.00, 7.35),
    ('TSIL-1-0002', '1', 'TSI-1-0001', 2, 1, 'A-2001', 'Боя интериорна бяла, 15 л', 2, 58.00, 0, 20, 116.00, 42.10);
