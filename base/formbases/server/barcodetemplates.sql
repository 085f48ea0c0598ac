-- The weight-barcode templates: the stored template parts the template dialog (4100) offers, the codes inside
-- weight barcodes with their template (4101, "Шаблони за теглови баркод") and the password dialog (10860), which
-- the users list opens for the chosen user. A template marks where the five weight digits stand ("W"), the digits
-- of a length ("L") and the check digit ("C"), counted after the prefix and the code.
CREATE TABLE IF NOT EXISTS N_BarcodeTemplate (
    Id                      INTEGER PRIMARY KEY,
    Template                NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Caption                 NVARCHAR(100) NOT NULL COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS N_ComplianceItems (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Code                    NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    BarCodeTemplate         NVARCHAR(40)  COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (4100, 'Шаблон за теглови баркод', 'Weight barcode template', NULL, 'TfBaseCreatTemplate', NULL, 0),
    (4101, 'Шаблони за теглови баркод', 'Weight barcode templates', NULL, 'TfComplianceItems', NULL, 0),
    (10860, 'Смяна на парола', 'Password change', NULL, 'TfChangePass', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (4101, 4101, 0, 'Шаблони за теглови баркод', 'N_ComplianceItems', 'Comp_Id;Id',
'SELECT N_ComplianceItems.Id, N_ComplianceItems.Comp_Id, N_ComplianceItems.Code, N_ComplianceItems.Description,
       N_ComplianceItems.BarCodeTemplate
FROM N_ComplianceItems WITH(NOLOCK)
WHERE N_ComplianceItems.Comp_Id = @Comp_Id', 'Code');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, FieldFilter, DefaultValue, DefaultColumn) VALUES
    (4101, 'Id', 'Номер', '0', '1', '1', '0', '0', '0', '0', 'N_ComplianceItems.Id', 0, 'N_ComplianceItems.Id',
     '<#AUTOGENERATE_ID#>', '0'),
    (4101, 'Comp_Id', 'Фирма', '0', '1', '1', '0', '0', '0', '0', 'N_ComplianceItems.Comp_Id', 1,
     'N_ComplianceItems.Comp_Id', '<#CURRENTCOMPANY#>', '0'),
    (4101, 'Code', 'Код в баркода', '0', '1', '1', '1', '1', '0', '1', 'N_ComplianceItems.Code', 2,
     'N_ComplianceItems.Code', NULL, '1'),
    (4101, 'Description', 'Описание', '0', '0', '1', '1', '1', '0', '1', 'N_ComplianceItems.Description', 3,
     'N_ComplianceItems.Description', NULL, '1'),
    (4101, 'BarCodeTemplate', 'Шаблон за теглови баркод', '0', '0', '1', '1', '1', '0', '1',
     'N_ComplianceItems.BarCodeTemplate', 4, 'N_ComplianceItems.BarCodeTemplate', NULL, '1');

-- The codes' screen under "Артикули и цени"; the template dialog it opens has no node and runs under its rights.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (10, 40, 4, 4101, 'Шаблони за теглови баркод', 'Weight barcode templates', 7);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 4101, 1, 1, 1, 1, 0, 1, 1, 1, 0, NULL),
    ('1', 'SALES', 4101, 1, 1, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 4101, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 4101, 1, 1, 1, 1, 0, 1, 1, 1, 0, NULL),
    ('1', 'ADMIN', 10860, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10860, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL);

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_BadPass', 'Невалидна парола', 'Invalid password'),
    ('err_PassDif', 'Паролата не съвпада с полето "Нова парола (проверка)"!',
     'The password differs from the field "Нова парола (проверка)"!'),
    ('err_ChangePass', 'Грешка при опит за промяна на парола!', 'The password could not be changed!');

INSERT INTO N_BarcodeTemplate (Id, Template, Caption) VALUES
    (1, 'WWWWW', 'Тегло (5 цифри)'),
    (2, 'LLL', 'Дължина (3 цифри)'),
    (3, 'C', 'Контролна цифра'),
    (4, '0', 'Запълваща цифра');

INSERT INTO N_ComplianceItems (Id, Comp_Id, Code, Description, BarCodeTemplate) VALUES
    ('CI-1', '1', '10001', 'Арматура Ф10 на тегло, с дължина', 'WWWWWLLLC'),
    ('CI-2', '1', '10002', 'Лепило за плочки на тегло', 'WWWWWC'),
    ('CI-3', '1', '10003', 'Пирони на тегло', NULL),
    ('CI-4', '2', '20001', 'Грес на тегло', 'WWWWWC');
