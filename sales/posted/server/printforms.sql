-- The print form of a posted sale invoice, the default form of the posted sale list (10120) and so of its card
-- (10121) and of the posting with printing of a sale document, for both demo companies. PrintForm is the file
-- printforms/sale-invoice.json, which the loader reads (print_form_file, docs/print-forms.md); it reads the invoice's header and lines through
-- the queries 10124 and 10125, filtered by the printed invoice's id.
INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (10120, 10120, 'Фактура', 10120, '1', NULL, 0, 0, 1, print_form_file('sale-invoice.json')),
    (10121, 10121, 'Фактура', 10120, '2', NULL, 0, 0, 1, print_form_file('sale-invoice.json'));
