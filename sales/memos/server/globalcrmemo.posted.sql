-- The global credit memo of the demo's wholesale customer in company 1, gathered from its credit memo outside the VAT
-- ledger (CM-1-W003) once that is posted, numbered from a posted series of its own (SGCW, so the global documents'
-- series keep their next numbers) and posted by the posted documents' postings (sales/posted/server/postings.json).
INSERT INTO D_GlobalSaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, DocumentDate, PostingDate,
                                      Contragent_Id, PayMethod_Id, PriceIncludingVAT, Currency_Id, Series_Id, Comment,
                                      C_User_Id, C_Datetime)
SELECT 'GCM-1-W001', m.Comp_Id, m.BusinessGroup_Id, 'ГЛОБ-КИ', '20240628', '20240628', m.Contragent_Id, 'БАНКА', 0,
       'BGN', 'SGCW', 'Глобално кредитно известие за юни', 'DEMO', '20240628 16:00:00'
FROM D_SaleCrMemoHeader m WHERE m.Comp_Id = '1' AND m.SourceDoc_Id = 'CM-1-W003';

INSERT INTO D_GlobalSaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice,
                                    VATPercent, SrcLine_Id)
SELECT 'GCM-1-W001-' || l.Line_No, l.Comp_Id, 'GCM-1-W001', l.Line_No, l.Type, l.Code, l.Description, l.Quantity,
       l.UnitPrice_LCY, l.VATPercent, l.Id
FROM D_SaleCrMemoLine l JOIN D_SaleCrMemoHeader m ON m.Comp_Id = l.Comp_Id AND m.Id = l.Master_Id
WHERE m.Comp_Id = '1' AND m.SourceDoc_Id = 'CM-1-W003';
