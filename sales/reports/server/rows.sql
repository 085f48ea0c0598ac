-- The sales report over the sale documents (10196): one row per document of the company between two dates (the
-- report's parameters, entered in the table filter window before anything is read), with the number of lines and
-- the quantity of its lines beside the document's totals. Large documents and cash sales stand out by their
-- colours. Advance invoices (11050) and the memos (sales/memos) have their own lists.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10196, 'Справка продажби по документи', 'Sales by document', NULL, 'TfBrSaleDocumentsReport', NULL, 1);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy, Comment) VALUES
    (10196, 10196, 0, 'Продажби по документи', 'D_SaleHeader', 'Id',
'SELECT h.Id, h.DocumentNo, h.DocumentDate, h.DocStatus, c.Name AS N_Contragent_Name, h.PayMethod_Id, h.DirectPay,
       (SELECT COUNT(*) FROM D_SaleLine l WITH(NOLOCK) WHERE l.Master_Id = h.Id) AS LineCount,
       (SELECT ISNULL(SUM(l.Quantity), 0) FROM D_SaleLine l WITH(NOLOCK) WHERE l.Master_Id = h.Id) AS Quantity,
       h.TotalValue_LCY, h.TotalVAT_LCY
FROM D_SaleHeader h WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = h.Contragent_Id
WHERE h.Comp_Id = @Comp_Id AND h.DocumentDate >= @DateFrom AND h.DocumentDate <= @DateTo
  AND h.DocumentType = 2
  AND NOT EXISTS (SELECT 1 FROM D_SaleLine l WITH(NOLOCK) WHERE l.Comp_Id = h.Comp_Id AND l.Master_Id = h.Id
                  AND l.Type = 2 AND l.Quantity > 0
                  AND l.Code = (SELECT s.AdvancePaymentAccount FROM C_SalesSetup s WITH(NOLOCK) WHERE s.Id = h.Comp_Id))',
     'h.DocumentDate, h.DocumentNo',
     'Документите за продажба на фирмата в избрания период: брой редове, количество и стойности. Документите в '
     || 'брой са в син текст, документите за 200 лв. и повече - на жълт фон, а тези от 100 до 200 лв. - на розов фон.');

-- Documents of 200 or more on a light yellow background, of 100 to 200 on a light red one (the first background
-- rule that matches wins); cash sales in blue text.
UPDATE S_QueryList SET SingleColorApply = '0', LineColors =
'<ColorOptions><DsIndex>'
 || '<OptionsRow><FieldName>TotalValue_LCY</FieldName><Operator>&gt;=</Operator><Value>200</Value><Type>Фон</Type><Type_Ind>0</Type_Ind><Color>13434879</Color></OptionsRow>'
 || '<OptionsRow><FieldName>TotalValue_LCY</FieldName><Operator>&gt;=</Operator><Value>100</Value><Type>Фон</Type><Type_Ind>0</Type_Ind><Color>12632319</Color></OptionsRow>'
 || '<OptionsRow><FieldName>DirectPay</FieldName><Operator>=</Operator><Value>1</Value><Type>Текст</Type><Type_Ind>1</Type_Ind><Color>16711680</Color></OptionsRow>'
 || '</DsIndex></ColorOptions>'
WHERE Id = 10196;

-- The report's node in the sales folder.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (60, 50, 5, 10196, 'Справка продажби по документи', 'Sales by document', 10);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10196, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10196, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 10196, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10196, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);
