-- The central credit register: the setup 4060 (its settings as dataset 0, the four registers as datasets 1 to 4,
-- whose visible fields are the choices of the files' columns), the register lists 4010 to 4040 (TfBrCCRCheck), the
-- menu nodes, the demo roles' rights, the message texts, company 1's settings with the demo layout and the demo
-- month's registers (March 2024: two borrowers, their two contracts, the month's state of both and one
-- correction). Only company 1 keeps registers: the marking statements of the export name the company.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (4060, 'Централен кредитен регистър', 'Central credit register', NULL, 'TfCCRSetup', NULL, 0),
    (4010, 'ЦКР - Кредитополучатели', 'Credit register BORR', NULL, 'TfBrCCRCheck', NULL, 0),
    (4020, 'ЦКР - Договори', 'Credit register CRED', NULL, 'TfBrCCRCheck', NULL, 0),
    (4030, 'ЦКР - Месечен отчет', 'Credit register CUCR', NULL, 'TfBrCCRCheck', NULL, 0),
    (4040, 'ЦКР - Корекция на месечен отчет', 'Credit register CREV', NULL, 'TfBrCCRCheck', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (4060, 4060, 0, 'Настройки ЦКР', 'C_CCRSetup', 'Comp_Id',
'SELECT C_CCRSetup.*
FROM C_CCRSetup WITH(NOLOCK)
WHERE C_CCRSetup.Comp_Id = @Comp_Id', 'C_CCRSetup.Comp_Id'),
    (4061, 4060, 1, 'Кредитополучатели', 'G_BORR', 'Id',
'SELECT G_BORR.*
FROM G_BORR WITH(NOLOCK)
WHERE G_BORR.Comp_Id = @Comp_Id', 'G_BORR.BORR_DATE, G_BORR.Id'),
    (4062, 4060, 2, 'Договори', 'G_CRED', 'Id',
'SELECT G_CRED.*
FROM G_CRED WITH(NOLOCK)
WHERE G_CRED.Comp_Id = @Comp_Id', 'G_CRED.CRED_DATE, G_CRED.Id'),
    (4063, 4060, 3, 'Месечен отчет', 'G_CUCR', 'Id',
'SELECT G_CUCR.*
FROM G_CUCR WITH(NOLOCK)
WHERE G_CUCR.Comp_Id = @Comp_Id', 'G_CUCR.CUCR_DATE, G_CUCR.Id'),
    (4064, 4060, 4, 'Корекция на месечен отчет', 'G_CREV', 'Id',
'SELECT G_CREV.*
FROM G_CREV WITH(NOLOCK)
WHERE G_CREV.Comp_Id = @Comp_Id', 'G_CREV.CREV_DATE, G_CREV.Id'),
    (4010, 4010, 0, 'Кредитополучатели', 'G_BORR', 'Id',
'SELECT G_BORR.*
FROM G_BORR WITH(NOLOCK)
WHERE G_BORR.Comp_Id = @Comp_Id', 'G_BORR.BORR_DATE, G_BORR.Id'),
    (4020, 4020, 0, 'Договори', 'G_CRED', 'Id',
'SELECT G_CRED.*
FROM G_CRED WITH(NOLOCK)
WHERE G_CRED.Comp_Id = @Comp_Id', 'G_CRED.CRED_DATE, G_CRED.Id'),
    (4030, 4030, 0, 'Месечен отчет', 'G_CUCR', 'Id',
'SELECT G_CUCR.*
FROM G_CUCR WITH(NOLOCK)
WHERE G_CUCR.Comp_Id = @Comp_Id', 'G_CUCR.CUCR_DATE, G_CUCR.Id'),
    (4040, 4040, 0, 'Корекция на месечен отчет', 'G_CREV', 'Id',
'SELECT G_CREV.*
FROM G_CREV WITH(NOLOCK)
WHERE G_CREV.Comp_Id = @Comp_Id', 'G_CREV.CREV_DATE, G_CREV.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (189, 150, 3, 4060, 'Централен кредитен регистър', 'Central credit register', 44),
    (190, 150, 3, 4010, 'ЦКР - Кредитополучатели', 'Credit register borrowers', 45),
    (191, 150, 3, 4020, 'ЦКР - Договори', 'Credit register contracts', 46),
    (195, 150, 3, 4030, 'ЦКР - Месечен отчет', 'Credit register monthly report', 47),
    (196, 150, 3, 4040, 'ЦКР - Корекция на месечен отчет', 'Credit register monthly corrections', 48);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 4060, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 4010, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 4020, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 4030, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 4040, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 4060, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 4010, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 4020, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 4030, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 4040, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_LeftBG', 'Ляво', 'Left'),
    ('c_RightBG', 'Дясно', 'Right'),
    ('err_NoLittleBAE', 'Няма въведен код на отчетната единица!', 'The reporting unit has no code!'),
    ('msg_NoExportRecord', 'Няма записи за експорт.', 'There are no records to export.'),
    ('msg_AddInBORR', 'Грешка при генериране на данните за ЦКР.', 'The credit register data could not be generated.'),
    ('err_NoExistingDirForFile', 'Не е въведен коректен път за файл : %s', 'No valid folder for the file: %s'),
    ('str_CCRBORRFileName', 'BORR.txt', 'BORR.txt'),
    ('err_FileNotFound', 'Файлът %s не е открит !', 'The file %s is not found!'),
    ('inf_CCRExported', 'Записани архиви:', 'Archives written:');

INSERT INTO C_CCRSetup (Comp_Id, BAE, Little_BAE, BORRFile, NumOfCurr, NumOfMonthCurr, ExportColSettings, C_User_Id,
                        C_DateTime) VALUES
    ('1', '1234567890', '12345', NULL, 0, 3,
     '<?xml version="1.0" encoding="UTF-8"?><VATLedgerExport><DsIndex><LedgerRow><FieldName>BORR_BULSTAT</FieldName><FieldSize>13</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>BORR_NAME</FieldName><FieldSize>30</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>BORR_TYPE</FieldName><FieldSize>2</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>BORR_DATE</FieldName><FieldSize>8</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>0</FieldType></LedgerRow></DsIndex><DsIndex><LedgerRow><FieldName>CRED_NO</FieldName><FieldSize>20</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>BORR_BULSTAT</FieldName><FieldSize>13</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>CRED_AMNT</FieldName><FieldSize>12</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>CRED_CURR</FieldName><FieldSize>3</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>CRED_INTR</FieldName><FieldSize>6</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>CRED_TERM</FieldName><FieldSize>8</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>CRED_DATE</FieldName><FieldSize>8</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>1</FieldType></LedgerRow></DsIndex><DsIndex><LedgerRow><FieldName>CRED_NO</FieldName><FieldSize>20</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>2</FieldType></LedgerRow><LedgerRow><FieldName>CUCR_PRINC</FieldName><FieldSize>12</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>2</FieldType></LedgerRow><LedgerRow><FieldName>CUCR_OVERDUE</FieldName><FieldSize>10</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>2</FieldType></LedgerRow><LedgerRow><FieldName>CUCR_INTR</FieldName><FieldSize>6</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>2</FieldType></LedgerRow><LedgerRow><FieldName>CUCR_DATE</FieldName><FieldSize>8</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>2</FieldType></LedgerRow></DsIndex><DsIndex><LedgerRow><FieldName>CRED_NO</FieldName><FieldSize>20</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>3</FieldType></LedgerRow><LedgerRow><FieldName>CREV_PRINC</FieldName><FieldSize>12</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>3</FieldType></LedgerRow><LedgerRow><FieldName>CREV_REASON</FieldName><FieldSize>20</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>3</FieldType></LedgerRow><LedgerRow><FieldName>CREV_DATE</FieldName><FieldSize>8</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>3</FieldType></LedgerRow></DsIndex></VATLedgerExport>', 'SYSADMIN', '20240401');

INSERT INTO G_BORR (Id, Comp_Id, BORR_DATE, BORR_BULSTAT, BORR_NAME, BORR_TYPE, SentToCCR, ChangeLeasing, ReceivedInCCR) VALUES
    ('Б-1', '1', '20240331', '131234567', 'Лизинг Клиент ЕООД', 1, 0, 0, 0),
    ('Б-2', '1', '20240331', '8001011234', 'Иван Иванов Петров', 2, 0, 0, 0);

INSERT INTO G_CRED (Id, Comp_Id, CRED_DATE, CRED_NO, BORR_BULSTAT, CRED_AMNT, CRED_CURR, CRED_INTR, CRED_TERM, SentToCCR, ChangeLeasing, ReceivedInCCR) VALUES
    ('К-1', '1', '20240331', 'Л-2024-0017', '131234567', 58400.5, 'BGN', 7.5, '20290331', 0, 0, 0),
    ('К-2', '1', '20240331', 'Л-2024-0018', '8001011234', 1234.56, 'EUR', 6.25, '20270305', 0, 0, 0);

INSERT INTO G_CUCR (Id, Comp_Id, CUCR_DATE, CRED_NO, CUCR_PRINC, CUCR_OVERDUE, CUCR_INTR, SentToCCR) VALUES
    ('М-1', '1', '20240331', 'Л-2024-0017', 56210.49, 0, 7.5, 0),
    ('М-2', '1', '20240331', 'Л-2024-0018', 1180.5, 54.2, 6.25, 0);

INSERT INTO G_CREV (Id, Comp_Id, CREV_DATE, CRED_NO, CREV_PRINC, CREV_REASON, SentToCCR) VALUES
    ('Р-1', '1', '20240331', 'Л-2024-0017', 56110.49, 'Корекция вноска', 0);
