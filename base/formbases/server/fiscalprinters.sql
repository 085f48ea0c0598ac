-- The payment methods' fiscal printers (11970): the company's payment methods (the nomenclatures package's
-- N_CashBankOperation, one row a method whatever its business groups) with the printer number the settings dialog
-- fills in; opened by that dialog, so no menu node. Every demo role reads it on every workstation.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (11970, 'Фискални принтери по метод на плащане', 'Fiscal printers by payment method', NULL,
     'TfFiscalPrinterByMethod', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11970, 11970, 0, 'Методи на плащане и фискални принтери', 'N_CashBankOperation', 'Id',
'SELECT o.PaymentMethod_Id AS Id, MIN(o.Description) AS Description, 1 AS PrinterIdx
FROM N_CashBankOperation o WITH(NOLOCK)
WHERE o.Comp_Id = @Comp_Id
GROUP BY o.PaymentMethod_Id', 'Id');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly,
                         CopyField, DisplayFormat, Origin, FieldIndex, FieldFilter, DefaultValue, DefaultColumn) VALUES
    (11970, 'Id', 'Метод на плащане', '0', '0', '0', '1', '1', '1', '0', NULL, 'o.PaymentMethod_Id', 0,
     'o.PaymentMethod_Id', NULL, '1'),
    (11970, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'o.Description', 1, 'o.Description',
     NULL, '1'),
    (11970, 'PrinterIdx', 'Фискален принтер', '0', '0', '0', '1', '0', '0', '0', NULL, NULL, 2, NULL, NULL, '1');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 11970, 1, 1, 0, 0, 0, 0, 0, 1, 0, NULL),
    ('1', 'SALES', 11970, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 11970, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 11970, 1, 1, 0, 0, 0, 0, 0, 1, 0, NULL),
    ('2', 'SALES', 11970, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL);

-- The texts of the payment dialogs and the cash receipt (another part may bring the same keys: the first wins).
INSERT OR IGNORE INTO S_Constants (Id, Caption) VALUES
    ('err_PaymentDistrib', 'Разпределената сума трябва да е равна на сумата по документа. (разлика: %sлв)'),
    ('err_CashLessThenTotal', 'Въведеното количество е по-малко от количеството по фактура!'),
    ('err_GetAutoPrintFisCheck', 'Грешка при извличане на настройка за метод на плащане'),
    ('que_PrintFiscalCheck', 'Желаете ли да отпечатате фискален бон? ');
