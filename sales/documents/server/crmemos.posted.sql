-- The credit memos on the posted wholesale invoices, written once their invoices are posted (each names its posted
-- invoice) and posted by the memos' own postings (sales/memos/server/postings.json): CM-1-W001 takes back 2 of the
-- 10 G-00012 and is applied to its invoice, CM-1-W002 takes back 5 of the 20 G-00015 and is annulled, CM-2-W001
-- takes back 1 of the 4 C-00012 of company 2's invoice; CM-1-W003 takes back 1 of the 3 G-00018 of the invoice
-- outside the VAT ledger, and stays out of it as its invoice does (the source of a global credit memo).
INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                          Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, DocSubType_Id,
                          AppliesToDoc_Id, TotalValue_LCY, TotalVAT_LCY, Comment, C_User_Id, C_Datetime,
                          C_Businessgroup_Id)
SELECT m.Id, i.Comp_Id, 3, i.BusinessGroup_Id, s.Series_Id, m.DocumentNo, m.DocumentDate, 0, i.Contragent_Id,
       i.PayMethod_Id, 0, 0, i.Currency_Id, '108', i.Id, 0, 0, m.Comment, 'DEMO', m.DocumentDate || ' 09:00:00', '1'
FROM (SELECT 'CM-1-W001' AS Id, 'SD-1-W001' AS Source, 'ЕД00000002' AS DocumentNo, '20240617' AS DocumentDate,
             'Върнати повредени опаковки' AS Comment
      UNION ALL SELECT 'CM-1-W002', 'SD-1-W001', 'ЕД00000003', '20240618', 'Върнати по грешка, анулирано'
      UNION ALL SELECT 'CM-1-W003', 'SD-1-W002', 'ЕД00000005', '20240624', 'За глобално кредитно известие'
      UNION ALL SELECT 'CM-2-W001', 'SD-2-W001', 'ЕД00000002', '20240619', 'Рекламация') AS m
JOIN D_SaleInvoiceHeader i ON i.SourceDoc_Id = m.Source
JOIN N_SubDocument s ON s.Comp_Id = i.Comp_Id AND s.Id = '108';

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice, UnitPrice_LCY,
                        LineDiscount, VATPercent, TotalValue_LCY, DimensionRequired)
SELECT m.Id, h.Comp_Id, h.Id, 1, 1, l.Code, l.Description, m.Quantity, l.UnitPrice_LCY, l.UnitPrice_LCY, 0,
       l.VATPercent, round(m.Quantity * l.UnitPrice_LCY, 2), 0
FROM (SELECT 'SL-1-W101' AS Id, 'CM-1-W001' AS Memo, 'G-00012' AS Item, 2 AS Quantity
      UNION ALL SELECT 'SL-1-W102', 'CM-1-W002', 'G-00015', 5
      UNION ALL SELECT 'SL-1-W103', 'CM-1-W003', 'G-00018', 1
      UNION ALL SELECT 'SL-2-W101', 'CM-2-W001', 'C-00012', 1) AS m
JOIN D_SaleHeader h ON h.Id = m.Memo
JOIN D_SaleInvoiceLine l ON l.Comp_Id = h.Comp_Id AND l.Master_Id = h.AppliesToDoc_Id AND l.Code = m.Item;

UPDATE N_SeriesNo SET LastNo = CASE Serie_Id WHEN 'SWH' THEN 5 ELSE 2 END
WHERE Serie_Id IN ('SWH', 'SWH2') AND BusinessGroup_Id = '1';
UPDATE D_SaleHeader SET DoNotIncInVATLedger = 1 WHERE Comp_Id = '1' AND Id = 'CM-1-W003';
