-- The numbering series of purchase documents, one per company: a new document takes its company's (the card looks it
-- up by the prefix of its id, PUR) and its number is drawn from it when the document is first saved.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('PUR', '1', 'Документи за доставка', 'ДП', 10, 1, 1),
    ('PUR2', '2', 'Документи за доставка', 'ДП', 10, 1, 1),
    ('POF', '1', 'Оферти за доставка', 'ОД', 10, 1, 1),
    ('POF2', '2', 'Оферти за доставка', 'ОД', 10, 1, 1),
    ('PORD', '1', 'Поръчки за доставка', 'ПД', 10, 1, 1),
    ('PORD2', '2', 'Поръчки за доставка', 'ПД', 10, 1, 1),
    ('PCM', '1', 'Кредитни известия за доставка', 'КД', 10, 1, 1),
    ('PCM2', '2', 'Кредитни известия за доставка', 'КД', 10, 1, 1),
    ('PDM', '1', 'Дебитни известия за доставка', 'ДД', 10, 1, 1),
    ('PDM2', '2', 'Дебитни известия за доставка', 'ДД', 10, 1, 1);

INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('PUR', '1', 3),
    ('PUR2', '1', 1);

-- The purchase sub-document types of both demo companies, one per kind (N_SubDocument.DocumentType: 0 offer,
-- 1 purchase document, 2 credit memo, 3 debit memo, 4 order; docs/ledger-conventions.md), each with its series.
INSERT INTO N_SubDocument (Id, Comp_Id, Code, Name, Description, SaleOrPurchase, DocumentType, Series_Id,
                           PaymentMethod) VALUES
    ('510', '1', '510', 'Оферта', 'Оферта за доставка', 1, 0, 'POF', NULL),
    ('501', '1', '501', 'Доставка', 'Документ за доставка', 1, 1, 'PUR', NULL),
    ('502', '1', '502', 'Кредитно известие', 'Кредитно известие за доставка', 1, 2, 'PCM', NULL),
    ('503', '1', '503', 'Дебитно известие', 'Дебитно известие за доставка', 1, 3, 'PDM', NULL),
    ('520', '1', '520', 'Поръчка', 'Поръчка за доставка', 1, 4, 'PORD', NULL),
    ('510', '2', '510', 'Оферта', 'Оферта за доставка', 1, 0, 'POF2', NULL),
    ('501', '2', '501', 'Доставка', 'Документ за доставка', 1, 1, 'PUR2', NULL),
    ('502', '2', '502', 'Кредитно известие', 'Кредитно известие за доставка', 1, 2, 'PCM2', NULL),
    ('503', '2', '503', 'Дебитно известие', 'Дебитно известие за доставка', 1, 3, 'PDM2', NULL),
    ('520', '2', '520', 'Поръчка', 'Поръчка за доставка', 1, 4, 'PORD2', NULL);

-- The demo purchase invoices being written (DocumentType 2), priced and totalled as the purchase document screens
-- compute them (the server's recalculation gives the same figures):
--   PD-1-0001  K-0002, local currency: 100 x A-1001 at 7.35 and 6 x A-2001 at 42.10, VAT 20 %: 987.60 net, 197.52
--              VAT, 1185.12 in all.
--   PD-1-0002  K-0005 in euro at 1.95583: 50 x A-1003 at 5.22 less 2.5 % (6.525, at the price's decimals) and
--              12 x A-2002 at 11.70: 394.88 EUR net, 772.32 BGN; 926.79 BGN in all.
--   PD-1-0003  K-0005, prices with VAT: A-1002 at 120.00 less 10 % (net 100.00, unit cost 90.00, VAT 18.00) and
--              3 x A-2001 at 39.00 with 5 % indirect cost: 187.50 net, 225.00 in all, paid in cash.
--   PD-2-0001  the second company's, its K-0001: 20 x P-0101 at 9.80 and 4 x P-0103 at 25.50: 357.60 in all.
INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocumentNo, DocumentDate, DueDate,
                           Contragent_Id, VendorInvoiceNo, PayMethod_Id, PriceIncludingVAT, Currency_Id, CurrencyFactor,
                           VATBusPostGroup_Id, TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY,
                           TotalVAT_LCY, CheckStatus, Comment, C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('PD-1-0001', '1', 2, '1', 'ДП00000001', '20240612', '20240712', '2', '0000004711', 'БАНКА', 0, 'BGN', 1, 'ВЪТР',
     987.60, 197.52, 1185.12, 987.60, 197.52, 1185.12, 0, 'Зареждане на склада', 'DEMO', '20240612 09:40:00', '1'),
    ('PD-1-0002', '1', 2, '1', 'ДП00000002', '20240618', '20240718', '5', '0000002231', 'БАНКА', 0, 'EUR', 1.95583,
     'ВЪТР', 394.88, 78.98, 473.86, 772.32, 154.47, 926.79, 0, 'Доставка в евро', 'DEMO', '20240618 11:05:00', '1'),
    ('PD-1-0003', '1', 2, '1', 'ДП00000003', '20240620', '20240620', '5', '0000002260', 'В БРОЙ', 1, 'BGN', 1, 'ВЪТР',
     187.50, 37.50, 225.00, 187.50, 37.50, 225.00, 0, 'Цени с ДДС; транспорт 5 % към боята', 'DEMO',
     '20240620 16:20:00', '1'),
    ('PD-2-0001', '2', 2, '1', 'ДП00000001', '20240614', '20240714', '7', '0000000918', 'БАНКА', 0, 'BGN', 1, 'ВЪТР',
     298.00, 59.60, 357.60, 298.00, 59.60, 357.60, 0, NULL, 'DEMO', '20240614 15:10:00', '1');

INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, ItemType, Code, Description, Quantity,
                            Quantity_Base, QtyPerUnitOfMeasure, DirectUnitCost_ACY, OriginalPrice, LineDiscount,
                            IndirectCostPercent, LineDiscountAmount, UnitCost_ACY, UnitCost_LCY, TotalPrice,
                            VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY,
                            TotalVAT_LCY, PriceIncludingVAT, Currency_Id, VATBusPostGroup_Id, VATProdPostGroup_Id,
                            BusinessGroup_Id) VALUES
    ('PL-1-0001-1', '1', 'PD-1-0001', 1, 2, 1, 0, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 100, 100, 1, 7.35,
     7.35, 0, 0, 0.00, 7.35, 7.35, 735.00, 20, 735.00, 735.00, 147.00, 882.00, 735.00, 147.00, 882.00, 0, 'BGN', 'ВЪТР',
     'ДДС20', '1'),
    ('PL-1-0001-2', '1', 'PD-1-0001', 2, 2, 1, 0, 'A-2001', 'Боя интериорна бяла, 15 л', 6, 6, 1, 42.10, 42.10, 0, 0,
     0.00, 42.10, 42.10, 252.60, 20, 252.60, 252.60, 50.52, 303.12, 252.60, 50.52, 303.12, 0, 'BGN', 'ВЪТР', 'ДДС20',
     '1'),
    ('PL-1-0002-1', '1', 'PD-1-0002', 1, 2, 1, 0, 'A-1003', 'Лепило за плочки С1Т, 25 кг', 50, 50, 1, 5.22, 5.22, 2.5,
     0, 6.525, 5.09, 9.96, 254.48, 20, 254.48, 254.48, 50.90, 305.38, 497.72, 99.54, 597.26, 0, 'EUR', 'ВЪТР', 'ДДС20',
     '1'),
    ('PL-1-0002-2', '1', 'PD-1-0002', 2, 2, 1, 0, 'A-2002', 'Грунд дълбокопроникващ, 10 л', 12, 12, 1, 11.70, 11.70, 0,
     0, 0.00, 11.70, 22.88, 140.40, 20, 140.40, 140.40, 28.08, 168.48, 274.60, 54.92, 329.52, 0, 'EUR', 'ВЪТР', 'ДДС20',
     '1'),
    ('PL-1-0003-1', '1', 'PD-1-0003', 1, 2, 1, 0, 'A-1002', 'Цимент CEM I 52,5 N, чувал 25 кг', 1, 1, 1, 120.00, 120.00,
     10, 0, 10.00, 90.00, 90.00, 108.00, 20, 90.00, 90.00, 18.00, 108.00, 90.00, 18.00, 108.00, 1, 'BGN', 'ВЪТР',
     'ДДС20', '1'),
    ('PL-1-0003-2', '1', 'PD-1-0003', 2, 2, 1, 0, 'A-2001', 'Боя интериорна бяла, 15 л', 3, 3, 1, 39.00, 39.00, 0, 5,
     0.00, 34.13, 34.13, 117.00, 20, 97.50, 97.50, 19.50, 117.00, 97.50, 19.50, 117.00, 1, 'BGN', 'ВЪТР', 'ДДС20', '1'),
    ('PL-2-0001-1', '2', 'PD-2-0001', 1, 2, 1, 0, 'P-0101', 'Маслен филтър W 712/95', 20, 20, 1, 9.80, 9.80, 0, 0, 0.00,
     9.80, 9.80, 196.00, 20, 196.00, 196.00, 39.20, 235.20, 196.00, 39.20, 235.20, 0, 'BGN', 'ВЪТР', 'ДДС20', '1'),
    ('PL-2-0001-2', '2', 'PD-2-0001', 2, 2, 1, 0, 'P-0103', 'Моторно масло 5W-30, 5 л', 4, 4, 1, 25.50, 25.50, 0, 0,
     0.00, 25.50, 25.50, 102.00, 20, 102.00, 102.00, 20.40, 122.40, 102.00, 20.40, 122.40, 0, 'BGN', 'ВЪТР', 'ДДС20',
     '1');

-- The demo offers, credit memos and debit memos of both companies, being written (the credit memos correct the
-- vendors' invoices by the vendor's number only: no posted invoice is named, so they are posted without being
-- applied):
--   PD-1-0101  offer of K-0002: 10 x A-1001 at 7.35: 73.50 net, 88.20 in all (the vendor's number of the invoice it
--              becomes: 0000004802; the second company's 0000000960).
--   PD-1-0201  credit memo of K-0002 on its invoice 0000004711: 2 x A-1001 at 7.35: 14.70 net, 17.64 in all.
--   PD-1-0301  debit memo of K-0005 on its invoice 0000002231: 1 x A-2002 at 11.70: 11.70 net, 14.04 in all.
--   PD-2-0101, PD-2-0201, PD-2-0301  the second company's, of its K-0001: 5 x P-0101 at 9.80 (49.00 net, 58.80 in
--              all), 1 x P-0101 (9.80 net, 11.76 in all) and 1 x P-0103 at 25.50 (25.50 net, 30.60 in all) on the
--              vendor's invoice 0000000918.
INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocSubType_Id, DocumentNo,
                           DocumentDate, DueDate, Contragent_Id, VendorInvoiceNo, VendorCreditMemoNo, ToInvoiceNo,
                           InvoiceDate, PayMethod_Id, PriceIncludingVAT, Currency_Id, CurrencyFactor,
                           VATBusPostGroup_Id, TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY,
                           TotalVAT_LCY, CheckStatus, Comment, C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('PD-1-0101', '1', 0, '1', 'POF', '510', 'ОД00000001', '20240621', '20240721', '2', '0000004802', NULL, NULL, NULL,
     'БАНКА', 0, 'BGN', 1, 'ВЪТР', 73.50, 14.70, 88.20, 73.50, 14.70, 88.20, 0, 'Оферта за цимент', 'DEMO',
     '20240621 10:00:00', '1'),
    ('PD-1-0201', '1', 3, '1', 'PCM', '502', 'КД00000001', '20240622', '20240622', '2', NULL, '0000004790',
     '0000004711', '20240612', 'БАНКА', 0, 'BGN', 1, 'ВЪТР', 14.70, 2.94, 17.64, 14.70, 2.94, 17.64, 0,
     'Два скъсани чувала', 'DEMO', '20240622 10:00:00', '1'),
    ('PD-1-0301', '1', 4, '1', 'PDM', '503', 'ДД00000001', '20240623', '20240723', '5', '0000002301', NULL,
     '0000002231', '20240618', 'БАНКА', 0, 'BGN', 1, 'ВЪТР', 11.70, 2.34, 14.04, 11.70, 2.34, 14.04, 0, 'Недофактуриран грунд', 'DEMO',
     '20240623 10:00:00', '1'),
    ('PD-2-0101', '2', 0, '1', 'POF2', '510', 'ОД00000001', '20240621', '20240721', '7', '0000000960', NULL, NULL, NULL,
     'БАНКА', 0, 'BGN', 1, 'ВЪТР', 49.00, 9.80, 58.80, 49.00, 9.80, 58.80, 0, NULL, 'DEMO', '20240621 10:00:00', '1'),
    ('PD-2-0201', '2', 3, '1', 'PCM2', '502', 'КД00000001', '20240622', '20240622', '7', NULL, '0000000925',
     '0000000918', '20240614', 'БАНКА', 0, 'BGN', 1, 'ВЪТР', 9.80, 1.96, 11.76, 9.80, 1.96, 11.76, 0, NULL, 'DEMO',
     '20240622 10:00:00', '1'),
    ('PD-2-0301', '2', 4, '1', 'PDM2', '503', 'ДД00000001', '20240623', '20240723', '7', '0000000931', NULL,
     '0000000918', '20240614', 'БАНКА', 0, 'BGN', 1, 'ВЪТР', 25.50, 5.10, 30.60, 25.50, 5.10, 30.60, 0, NULL, 'DEMO',
     '20240623 10:00:00', '1');

INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, ItemType, Code, Description, Quantity,
                            Quantity_Base, QtyPerUnitOfMeasure, DirectUnitCost_ACY, OriginalPrice, LineDiscount,
                            IndirectCostPercent, LineDiscountAmount, UnitCost_ACY, UnitCost_LCY, TotalPrice,
                            VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY,
                            TotalVAT_LCY, PriceIncludingVAT, Currency_Id, VATBusPostGroup_Id, VATProdPostGroup_Id,
                            BusinessGroup_Id) VALUES
    ('PL-1-0101-1', '1', 'PD-1-0101', 1, 0, 1, 0, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 10, 10, 1, 7.35, 7.35,
     0, 0, 0.00, 7.35, 7.35, 73.50, 20, 73.50, 73.50, 14.70, 88.20, 73.50, 14.70, 88.20, 0, 'BGN', 'ВЪТР', 'ДДС20', '1'),
    ('PL-1-0201-1', '1', 'PD-1-0201', 1, 3, 1, 0, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 2, 2, 1, 7.35, 7.35, 0,
     0, 0.00, 7.35, 7.35, 14.70, 20, 14.70, 14.70, 2.94, 17.64, 14.70, 2.94, 17.64, 0, 'BGN', 'ВЪТР', 'ДДС20', '1'),
    ('PL-1-0301-1', '1', 'PD-1-0301', 1, 4, 1, 0, 'A-2002', 'Грунд дълбокопроникващ, 10 л', 1, 1, 1, 11.70, 11.70, 0,
     0, 0.00, 11.70, 11.70, 11.70, 20, 11.70, 11.70, 2.34, 14.04, 11.70, 2.34, 14.04, 0, 'BGN', 'ВЪТР', 'ДДС20', '1'),
    ('PL-2-0101-1', '2', 'PD-2-0101', 1, 0, 1, 0, 'P-0101', 'Маслен филтър W 712/95', 5, 5, 1, 9.80, 9.80, 0, 0, 0.00,
     9.80, 9.80, 49.00, 20, 49.00, 49.00, 9.80, 58.80, 49.00, 9.80, 58.80, 0, 'BGN', 'ВЪТР', 'ДДС20', '1'),
    ('PL-2-0201-1', '2', 'PD-2-0201', 1, 3, 1, 0, 'P-0101', 'Маслен филтър W 712/95', 1, 1, 1, 9.80, 9.80, 0, 0, 0.00,
     9.80, 9.80, 9.80, 20, 9.80, 9.80, 1.96, 11.76, 9.80, 1.96, 11.76, 0, 'BGN', 'ВЪТР', 'ДДС20', '1'),
    ('PL-2-0301-1', '2', 'PD-2-0301', 1, 4, 1, 0, 'P-0103', 'Моторно масло 5W-30, 5 л', 1, 1, 1, 25.50, 25.50, 0, 0,
     0.00, 25.50, 25.50, 25.50, 20, 25.50, 25.50, 5.10, 30.60, 25.50, 5.10, 30.60, 0, 'BGN', 'ВЪТР', 'ДДС20', '1');

INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('POF', '1', 1), ('POF2', '1', 1), ('PCM', '1', 1), ('PCM2', '1', 1), ('PDM', '1', 1), ('PDM2', '1', 1);
