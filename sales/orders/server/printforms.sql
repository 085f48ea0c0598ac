-- Print forms of the order buffers' documents: the invoice a buffer posts and prints at once (10124, through the
-- posted invoice's print queries 10124 and 10125) and the posted shipment (10130: the header with its contragent
-- 10817 and the lines 10816 for printing, which a return's form reads too). Both are catalogue rows without a screen
-- of their own: a posting prints them by their FormID. PrintForm is the file in printforms/,
-- which the loader reads (print_form_file, docs/print-forms.md).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10124, 'Фактура от изпълнение на поръчка', 'Sale order buffer invoice', NULL, NULL, 'DocumentNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10816, 10816, -1, 'Редове на експедиционна бележка или бележка за връщане за печат', 'D_ShipmentLine', 'Id',
'SELECT D_ShipmentLine.Id, D_ShipmentLine.Master_Id, D_ShipmentLine.Line_No, D_ShipmentLine.Type,
       D_ShipmentLine.Code, D_ShipmentLine.Description, D_ShipmentLine.Measure_Id, D_ShipmentLine.Quantity,
       D_ShipmentLine.UnitPrice_LCY, D_ShipmentLine.LineDiscount, D_ShipmentLine.TotalValue_LCY
FROM D_ShipmentLine WITH(NOLOCK)
WHERE D_ShipmentLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10817, 10817, -1, 'Експедиционна бележка или бележка за връщане за печат', 'D_ShipmentHeader', 'Id',
'SELECT D_ShipmentHeader.Id, D_ShipmentHeader.DocKind, D_ShipmentHeader.DocumentNo, D_ShipmentHeader.DocumentDate,
       D_ShipmentHeader.PostingDate, D_ShipmentHeader.OrderNo, D_ShipmentHeader.Currency_Id,
       D_ShipmentHeader.TotalValue_LCY, c.Code AS N_Contragent_Code, c.Name AS N_Contragent_Name,
       c.BULSTAT AS N_Contragent_BulStat, c.City_Name AS N_Contragent_City, c.Address AS N_Contragent_Address
FROM D_ShipmentHeader WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = D_ShipmentHeader.Contragent_Id
WHERE D_ShipmentHeader.Comp_Id = @Comp_Id', NULL);

INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (10124, 10124, 'Фактура', 10124, '1', NULL, 0, 0, 1, print_form_file('buffer-invoice.json')),
    (10125, 10125, 'Фактура', 10124, '2', NULL, 0, 0, 1, print_form_file('buffer-invoice.json')),
    (10130, 10130, 'Експедиционна бележка', 10130, '1', NULL, 0, 0, 1, print_form_file('shipment.json')),
    (10131, 10131, 'Експедиционна бележка', 10130, '2', NULL, 0, 0, 1, print_form_file('shipment.json'));

-- The sellers and the administrators print the buffer's invoice; the store reads it.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT r.Comp_Id, r.Role, 10124, 1, 0, 0, 0, 0, r.P, r.P, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id, 'ADMIN' AS Role, 1 AS P UNION ALL SELECT '1', 'SALES', 1 UNION ALL
      SELECT '1', 'STORE', 0 UNION ALL SELECT '2', 'ADMIN', 1 UNION ALL SELECT '2', 'SALES', 1) r;
