-- Print forms of the returns and of the posted global sale credit memos. The return (10580) prints through the
-- shipments' print queries (10817 the header, 10816 the lines, sales/orders). The posted global credit memos (10820,
-- their card 10821) are catalogue rows for now: the list's query (10820) over the posted credit memos a global credit
-- memo wrote and its lines (10821, by Master_Id), the print queries of the same (10818, 10819), the rights the
-- posting with printing asks. PrintForm is the file in printforms/ (print_form_file, docs/print-forms.md).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10820, 'Осчетоводени глобални кредитни известия за продажба', 'Posted global sale credit memos', NULL, NULL,
     NULL, 0),
    (10821, 'Осчетоводено глобално кредитно известие за продажба', 'Posted global sale credit memo', NULL, NULL,
     'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10820, 10820, 0, 'Осчетоводени глобални кредитни известия за продажба', 'D_SaleCrMemoHeader', 'Id',
'SELECT D_SaleCrMemoHeader.Id, D_SaleCrMemoHeader.DocumentNo, D_SaleCrMemoHeader.DocumentDate,
       D_SaleCrMemoHeader.PostingDate, D_SaleCrMemoHeader.PayMethod_Id, D_SaleCrMemoHeader.Currency_Id,
       D_SaleCrMemoHeader.TotalValue_LCY, D_SaleCrMemoHeader.TotalVAT_LCY,
       D_SaleCrMemoHeader.TotalVAT_LCY - D_SaleCrMemoHeader.TotalValue_LCY AS VATAmount_LCY,
       D_SaleCrMemoHeader.Annulled, c.Code AS N_Contragent_Code, c.Name AS N_Contragent_Name,
       c.BULSTAT AS N_Contragent_BulStat, c.City_Name AS N_Contragent_City, c.Address AS N_Contragent_Address
FROM D_SaleCrMemoHeader WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = D_SaleCrMemoHeader.Contragent_Id
WHERE D_SaleCrMemoHeader.Comp_Id = @Comp_Id AND D_SaleCrMemoHeader.IsGlobalCrMemo = 1', 'PostingDate, DocumentNo'),
    (10821, 10820, 1, 'Редове на осчетоводено глобално кредитно известие', 'D_SaleCrMemoLine', 'Id',
'SELECT D_SaleCrMemoLine.Id, D_SaleCrMemoLine.Master_Id, D_SaleCrMemoLine.Line_No, D_SaleCrMemoLine.Code,
       D_SaleCrMemoLine.Description, D_SaleCrMemoLine.Quantity, D_SaleCrMemoLine.UnitPrice_LCY,
       D_SaleCrMemoLine.LineDiscount, D_SaleCrMemoLine.VATPercent, D_SaleCrMemoLine.TotalValue_LCY
FROM D_SaleCrMemoLine WITH(NOLOCK)
WHERE D_SaleCrMemoLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10818, 10818, -1, 'Глобално кредитно известие за печат', 'D_SaleCrMemoHeader', 'Id',
'SELECT D_SaleCrMemoHeader.Id, D_SaleCrMemoHeader.DocumentNo, D_SaleCrMemoHeader.DocumentDate,
       D_SaleCrMemoHeader.PostingDate, D_SaleCrMemoHeader.PayMethod_Id, D_SaleCrMemoHeader.Currency_Id,
       D_SaleCrMemoHeader.TotalValue_LCY, D_SaleCrMemoHeader.TotalVAT_LCY,
       D_SaleCrMemoHeader.TotalVAT_LCY - D_SaleCrMemoHeader.TotalValue_LCY AS VATAmount_LCY,
       D_SaleCrMemoHeader.Annulled, c.Code AS N_Contragent_Code, c.Name AS N_Contragent_Name,
       c.BULSTAT AS N_Contragent_BulStat, c.City_Name AS N_Contragent_City, c.Address AS N_Contragent_Address
FROM D_SaleCrMemoHeader WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = D_SaleCrMemoHeader.Contragent_Id
WHERE D_SaleCrMemoHeader.Comp_Id = @Comp_Id AND D_SaleCrMemoHeader.IsGlobalCrMemo = 1', NULL),
    (10819, 10819, -1, 'Редове на глобално кредитно известие за печат', 'D_SaleCrMemoLine', 'Id',
'SELECT D_SaleCrMemoLine.Id, D_SaleCrMemoLine.Master_Id, D_SaleCrMemoLine.Line_No, D_SaleCrMemoLine.Code,
       D_SaleCrMemoLine.Description, D_SaleCrMemoLine.Quantity, D_SaleCrMemoLine.UnitPrice_LCY,
       D_SaleCrMemoLine.LineDiscount, D_SaleCrMemoLine.VATPercent, D_SaleCrMemoLine.TotalValue_LCY
FROM D_SaleCrMemoLine WITH(NOLOCK)
WHERE D_SaleCrMemoLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (10580, 10580, 'Бележка за връщане', 10580, '1', NULL, 0, 0, 1, print_form_file('return.json')),
    (10581, 10581, 'Бележка за връщане', 10580, '2', NULL, 0, 0, 1, print_form_file('return.json')),
    (10820, 10820, 'Кредитно известие', 10820, '1', NULL, 0, 0, 1, print_form_file('global-credit-memo.json')),
    (10821, 10821, 'Кредитно известие', 10820, '2', NULL, 0, 0, 1, print_form_file('global-credit-memo.json'));

-- The sellers and the administrators read and print the posted global credit memos; the store of company 1 reads.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT r.Comp_Id, r.Role, f.Id, 1, 0, 0, 0, 0, r.P, r.P, 0, r.A, NULL
FROM (SELECT '1' AS Comp_Id, 'ADMIN' AS Role, 1 AS P, 1 AS A UNION ALL SELECT '1', 'SALES', 1, 0 UNION ALL
      SELECT '1', 'STORE', 0, 0 UNION ALL SELECT '2', 'ADMIN', 1, 1 UNION ALL SELECT '2', 'SALES', 1, 0) r,
     (SELECT 10820 AS Id UNION ALL SELECT 10821) f;
