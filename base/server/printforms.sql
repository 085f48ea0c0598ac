-- Print forms and web reports of the screens. A print form belongs to a screen (Form_Id, an even FormID: a card
-- with the odd FormID above it uses its list's forms) and a company; PrintForm holds the report definition (JSON,
-- docs/print-forms.md). PF_Type 0 is a report form; isLabelForm 1 a label form; DefaultPF 1 the form the print
-- command takes without asking; SubDoc_Id, when set, ties a form to one document sub-type.
CREATE TABLE S_AppPrintForms (
    Id                  INTEGER PRIMARY KEY,
    PrintForm_Id        INTEGER NOT NULL,
    PFDescr             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Form_Id             INTEGER NOT NULL,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    SubDoc_Id           NVARCHAR(20)  COLLATE NOCASE,
    PF_Type             INTEGER NOT NULL DEFAULT 0,
    isLabelForm         INTEGER NOT NULL DEFAULT 0,
    DefaultPF           INTEGER NOT NULL DEFAULT 0,
    PrintForm           BLOB,
    UNIQUE (Comp_Id, PrintForm_Id)
);

CREATE INDEX IX_S_AppPrintForms_Form ON S_AppPrintForms (Comp_Id, Form_Id);

-- Web reports: pages of an outside web application, opened at the company's C_CompanySetup.WebReportAddress
-- followed by Code; "<#Field('Name')#>" in the code stands for the current record's value of the field.
CREATE TABLE S_WebReportForms (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Form_Id             INTEGER NOT NULL,
    Code                NVARCHAR(400) NOT NULL COLLATE NOCASE,
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE
);

CREATE INDEX IX_S_WebReportForms_Form ON S_WebReportForms (Comp_Id, Form_Id);

-- Query 155 (dataset index -1): one print form with its definition, filtered by the client; only the session's
-- company's forms.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (155, 155, -1, 'Печатни форми', 'S_AppPrintForms', 'Id',
'SELECT S_AppPrintForms.Id, S_AppPrintForms.PrintForm_Id, S_AppPrintForms.PFDescr, S_AppPrintForms.Form_Id,
       S_AppPrintForms.Comp_Id, S_AppPrintForms.SubDoc_Id, S_AppPrintForms.PF_Type, S_AppPrintForms.isLabelForm,
       S_AppPrintForms.DefaultPF, S_AppPrintForms.PrintForm
FROM S_AppPrintForms WITH(NOLOCK)
WHERE S_AppPrintForms.Comp_Id = @Comp_Id', 'PrintForm_Id');

-- The texts of the report print runs.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_NotFountDefPf', 'Не е дефинирана подразбрана форма за печат.', 'No default print form is defined.'),
    ('err_LoadPrintForm', 'Грешка при зареждане на принт формата!', 'The print form could not be loaded!');

-- Every company has a base address of its web reports.
UPDATE C_CompanySetup SET WebReportAddress = 'http://localhost:8080/reports/'
WHERE WebReportAddress IS NULL OR WebReportAddress = '';
