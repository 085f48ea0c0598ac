-- The posting kit's messages (PostingKit.h) and the demo's setups it reads: the sale and purchase VAT accounts of
-- the VAT posting setups, and the one setting of negative stock (C_CompanySetup.AllowNegativeQTY): company 1 keeps
-- no store below 0, company 2 allows it.
INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_Posting_SetupNoAccount', '%1 %2 / %3 няма сметка %4: документ %5 не е осчетоводен.',
     'The %1 %2 / %3 has no account %4: document %5 was not posted.'),
    ('err_Posting_GroupNoAccount', 'Счетоводната група на контрагенти %1 няма сметка %2: документ %3 не е осчетоводен.',
     'The contragent posting group %1 has no account %2: document %3 was not posted.'),
    ('err_Posting_StoreBelowZero',
     'Недостатъчна наличност на артикул %1: налични %2, за продажба %3 в склад %4. Документ %5 не е осчетоводен.',
     'Not enough stock of item %1: %2 in stock, %3 to sell in store %4. Document %5 was not posted.'),
    ('err_Posting_AnnulBelowZero',
     'Недостатъчна наличност на артикул %1: налични %2, за връщане %3 от склад %4. Документ %5 не е анулиран.',
     'Not enough stock of item %1: %2 in stock, %3 to take back out of store %4. Document %5 was not annulled.');

UPDATE G_VATPostingSetup SET SalesVATAccount = '4532' WHERE ifnull(SalesVATAccount, '') = '';
UPDATE G_VATPostingSetup SET PurchaseVATAccount = '4531' WHERE ifnull(PurchaseVATAccount, '') = '';

UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '2';
