-- Text print forms: plain-text templates of a screen (by its FormID) and company, filled with the screen's data
-- and sent as they are to a text printer (dot-matrix and receipt printers). Query 168 lists a screen's forms (the
-- client filters it by Form_Id); query 169 gives a template the session's company (its name and address for a
-- header). The demo forms are those of the contragent list (410) and card (411) of company 1.
CREATE TABLE S_TextPrintForms (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Form_Id             INTEGER NOT NULL,
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE,
    PFDescription       BLOB,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText) VALUES
    (168, 168, -1, 'Текстови печатни форми', 'S_TextPrintForms', 'Comp_Id;Id',
'SELECT t.Id, t.Form_Id, t.Description, t.PFDescription
FROM S_TextPrintForms t WITH(NOLOCK)
WHERE t.Comp_Id = @Comp_Id
ORDER BY t.Description'),
    (169, 169, -1, 'Фирма за текстов печат', 'N_Company', 'Id',
'SELECT c.Id, c.Name, c.Bulstat, c.TaxNo, c.City, c.Address, c.Phone
FROM N_Company c WITH(NOLOCK)
WHERE c.Id = @Comp_Id');

-- The message of a file the client may not write (the output file, the text printer's target); kept when another
-- package's rows brought it first.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_FileAccessDenied', 'Няма достъп до файл %s', 'Access to the file %s is denied');

INSERT INTO S_TextPrintForms (Id, Comp_Id, Form_Id, Description, PFDescription, C_User_Id, C_DateTime) VALUES
    ('4101', '1', 410, 'Списък на контрагентите (матричен принтер)',
CAST('<TAGS>
COMPANY=dscCompany;Name;L
CODE=dscMaster;Code;L
NAME=dscMaster;Name;L
BULSTAT=dscMaster;BULSTAT;L
CITY=dscMaster;City_Name;L
LIMIT=dscMaster;CreditLimit_LCY;R
</TAGS>
<DATASETS>
dscMaster=0
dscCompany=169
</DATASETS>
<PRINT_FORM>
[COMPANY                               ]
СПИСЪК НА КОНТРАГЕНТИТЕ
Отпечатан от: [@SYS_PRINTED_BY] на [@SYS_CURRENT_DATE]
Код    Име                       Булстат    Град            Кр. лимит
------ ------------------------- ---------- --------------- ---------
<DETAIL_BAND;dscMaster>
[CODE] [NAME                   ] [BULSTAT ] [CITY         ] [LIMIT  ]
</DETAIL_BAND>
------ ------------------------- ---------- --------------- ---------
</PRINT_FORM>' AS BLOB), 'SYSADMIN', '20240115'),
    ('4111', '1', 411, 'Картон на контрагент (матричен принтер)',
CAST('<TAGS>
COMPANY=dscCompany;Name;L
CODE=dscMaster;Code;L
NAME=dscMaster;Name;L
BULSTAT=dscMaster;BULSTAT;L
VATNO=dscMaster;VATRegistrationNo;L
CITY=dscMaster;City_Name;L
ADDRESS=dscMaster;Address;L
PHONE=dscMaster;PhoneNo;L
EMAIL=dscMaster;E_Mail;L
LIMIT=dscMaster;CreditLimit_LCY;R
</TAGS>
<DATASETS>
dscMaster=0
dscCompany=169
</DATASETS>
<PRINT_FORM>
[COMPANY                               ]
КАРТОН НА КОНТРАГЕНТ
Код:            [CODE    ]
Име:            [NAME                                  ]
Булстат:        [BULSTAT    ]  ДДС No: [VATNO        ]
Град:           [CITY                ]
Адрес:          [ADDRESS                               ]
Телефон:        [PHONE               ]
e-mail:         [EMAIL                         ]
Кредитен лимит: [LIMIT     ]
Отпечатан от: [@SYS_PRINTED_BY] [@SYS_CURRENT_DATETIME]
</PRINT_FORM>' AS BLOB), 'SYSADMIN', '20240115');
