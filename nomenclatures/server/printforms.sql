-- The print forms of the contragent list and card (the card's odd FormID 411 uses those of the list, 410): the
-- card of the current contragent with its code as a barcode (the default form), the list grouped by city with the
-- credit limits summed, and a label sheet; for both demo companies. Each PrintForm is the file printforms/<name>.json,
-- which the loader reads (print_form_file; docs/print-forms.md describes the format). Query 412 reads the list for the
-- print forms, by city; it takes no record filter from a card.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (412, 412, -1, 'Контрагенти за печат', 'N_Contragent', 'Id',
'SELECT /*NOIDFILTER*/ c.Id, c.Code, c.Name, c.City_Name, c.BULSTAT, c.CreditLimit_LCY
FROM N_Contragent c WITH(NOLOCK)
WHERE c.Comp_Id = @Comp_Id
ORDER BY c.City_Name, c.Name', NULL);

INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (4101, 4101, 'Карта на контрагент', 410, '1', NULL, 0, 0, 1, print_form_file('contragent-card.json')),
    (4102, 4102, 'Контрагенти по градове', 410, '1', NULL, 0, 0, 0, print_form_file('contragent-list.json')),
    (4103, 4103, 'Етикети на контрагенти', 410, '1', NULL, 0, 1, 1, print_form_file('contragent-labels.json')),
    (4111, 4111, 'Карта на контрагент', 410, '2', NULL, 0, 0, 1, print_form_file('contragent-card.json')),
    (4112, 4112, 'Контрагенти по градове', 410, '2', NULL, 0, 0, 0, print_form_file('contragent-list.json')),
    (4113, 4113, 'Етикети на контрагенти', 410, '2', NULL, 0, 1, 1, print_form_file('contragent-labels.json'));

-- A web report of the contragents: the turnover of the current contragent in the company's web application.
INSERT INTO S_WebReportForms (Id, Comp_Id, Form_Id, Code, Description) VALUES
    (4101, '1', 410, 'contragent-turnover?id=<#Field(''Id'')#>&code=<#Field(''Code'')#>', 'Оборот на контрагента (уеб)');
