-- The posting of sale documents: the numbering series of the posted invoices (ten digits, as invoices are
-- numbered), each company's posting setup, the opening stock of the demo items (one item entry per item with stock
-- on its card) and the texts of the posting routines' refusals.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('SINV', '1', 'Осчетоводени фактури за продажба', '', 10, 2000000001, 1),
    ('SINV2', '2', 'Осчетоводени фактури за продажба', '', 10, 3000000001, 1);

INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('SINV', '1', 2000000041),
    ('SINV2', '1', 3000000007);

-- Company 1 has closed 2023, company 2 nothing (whether a store may go below 0 is C_CompanySetup.AllowNegativeQTY:
-- company 1 keeps no negative stock, company 2 allows it).
INSERT INTO C_PostingSetup (Comp_Id, PostingSeries_Id, ClosedUntil) VALUES
    ('1', 'SINV', '20231231'),
    ('2', 'SINV2', NULL);

-- The opening stock: one entry per item with stock on its card (a positive adjustment, EntryType 2, in the item's
-- base unit, no contragent) in a store of its company. The items the demo documents sell and buy (A-, P-, in the
-- business group 1 of each company, where those documents are) have it there; the generated ones are spread over
-- the company's business groups by their number: company 1's G-items over 1, 2 and 3, company 2's C-items over 1
-- and 2.
INSERT INTO G_LItemEntry (Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, PostingDate, Item_Id, Description, Quantity,
                          BusinessGroup_Id, EntryType, Contragent_Id, Measure_Id)
SELECT Comp_Id, 'OPENING', NULL, 'НС', '20240101', Id, Description, Inventory,
       CASE WHEN Comp_Id = '1' AND Id LIKE 'G-%' THEN CAST(CAST(substr(Id, 3) AS INTEGER) % 3 + 1 AS TEXT)
            WHEN Comp_Id = '2' AND Id LIKE 'C-%' THEN CAST(CAST(substr(Id, 3) AS INTEGER) % 2 + 1 AS TEXT)
            ELSE '1' END,
       2, NULL, Measure_Id
FROM N_Item WHERE Inventory > 0 ORDER BY Comp_Id, Id;

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PostSale_AlreadyPosted', 'Документът е осчетоводен вече: фактура %1.',
     'The document has been posted already: invoice %1.'),
    ('err_PostSale_NoDocument', 'Фирмата няма документ за продажба "%1".', 'The company has no sale document "%1".'),
    ('err_PostSale_NoLines', 'Документ %1 няма редове: няма какво да се осчетоводи.',
     'Document %1 has no lines: there is nothing to post.'),
    ('err_PostSale_NoSeries', 'Фирмата няма серия за номерата на осчетоводените фактури.',
     'The company has no numbering series for posted invoices.'),
    ('err_PostSale_NegativeStock', 'Недостатъчна наличност на артикул %1: налични %2, за продажба %3.',
     'Not enough stock of item %1: %2 in stock, %3 to sell.'),
    ('err_PostSale_Totals', 'Сумите на документ %1 (%2 без ДДС, %3 с ДДС) не отговарят на редовете му (%4 без ДДС, %5 с ДДС): запишете документа отново.',
     'The totals of document %1 (%2 without VAT, %3 with VAT) do not match its lines (%4 without VAT, %5 with VAT): save the document again.'),
    ('err_PostSale_BadPaymentSplit', 'Разпределението на плащането не е списък от редове [начин на плащане, сума, плащане в брой, вид плащане].',
     'The payment split is no list of rows [payment method, amount, cash, payment kind].'),
    ('err_PostSale_PaymentSum', 'Разпределението на плащането (%1) не е равно на сумата на документа (%2).',
     'The payment split (%1) does not equal the document''s amount (%2).'),
    ('err_Annul_NoInvoice', 'Фирмата няма осчетоводена фактура "%1".', 'The company has no posted invoice "%1".'),
    ('err_Annul_AlreadyAnnulled', 'Фактура %1 е анулирана вече.', 'Invoice %1 has been annulled already.'),
    ('err_Receipt_NoInvoice', 'Фирмата няма осчетоводена фактура "%1".', 'The company has no posted invoice "%1".'),
    ('err_Receipt_NoDocument', 'Фирмата няма документ за продажба "%1".', 'The company has no sale document "%1".'),
    ('msg_FiscalReceiptPayment', 'Плащане', 'Payment');
