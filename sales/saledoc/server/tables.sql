-- The sale documents written and posted on their own screens (the list 10440 and the card 10441) are sale invoices
-- (D_SaleHeader, DocumentType 2) that carry the FormID of the card they are written on: the card and its list read
-- only theirs, the sale document list and card (10110, 10111) only the others, and the posting asks for the right of
-- the screens the document belongs to. The columns the card shows beyond the other sale documents': the receiver,
-- the posting date, the sales person and the supply of goods under the VAT act's article 163a; a fixed-asset line's
-- depreciation book.
ALTER TABLE D_SaleHeader ADD COLUMN DocForm_Id INTEGER;
ALTER TABLE D_SaleHeader ADD COLUMN Receiver NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE D_SaleHeader ADD COLUMN PostingDate DATETIME_TEXT;
ALTER TABLE D_SaleHeader ADD COLUMN SalesPerson_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_SaleHeader ADD COLUMN PurchType163a INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN DeprBook_Id NVARCHAR(20) COLLATE NOCASE;

CREATE INDEX IX_D_SaleHeader_DocForm ON D_SaleHeader (Comp_Id, DocForm_Id);

-- The header attributes the card's other pages carry to the posted invoice: the customer's posting group, the
-- company's bank account the customer pays to, and the absolute number.
ALTER TABLE D_SaleHeader ADD COLUMN CntrPostingGroup_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_SaleHeader ADD COLUMN BankAccount_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_SaleHeader ADD COLUMN AbsoluteNo NVARCHAR(20) COLLATE NOCASE;
