-- The fiscal printers' texts: the command-file names the readers of the makers expect (the MP55 family writes
-- under the name and hands the file over under the name less its last character), the document-number line and
-- the fiscal note of the sales setup, printed by the FP600 driver on a receipt without item rows.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_DatecsFiscalCheckFileName', 'bon<DocNo>.inp_', 'bon<DocNo>.inp_'),
    ('c_DatecsCashInFileName', 'cashin.inp_', 'cashin.inp_'),
    ('c_DatecsCashOutFileName', 'cashout.inp_', 'cashout.inp_'),
    ('c_PF550FiscalCheckFileName', 'accent<DocNo>.txt', 'accent<DocNo>.txt'),
    ('str_DocNo', 'Документ No: %s', 'Document No: %s'),
    ('msg_ConnectingSuccesful', 'Връзката с драйвера е успешна.', 'Connected to the driver.'),
    ('err_ConnectingDriver', 'Грешка при свързване с драйвера на фискалния принтер!', 'Cannot connect to the driver!');

ALTER TABLE C_SalesSetup ADD COLUMN FiscalNoteText NVARCHAR(100);
UPDATE C_SalesSetup SET FiscalNoteText = 'Стоки по сметка' WHERE Id = '1';

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_UploadBonFileToFtp', 'Не може да бъде отпечатан фискален бон!''+#13#10+''Грешка при свързване с FTP сървъра!',
     'The fiscal receipt cannot be printed!''+#13#10+''Cannot connect to the FTP server!');

-- The fiscal printers' settings and report screens, opened by the client settings dialog for a printer slot by
-- the printer's type: the COM printers' settings (116) and period reports (2810), the file-drop printers' settings
-- (117, the Zeka printer's 3750), month and year reports (2812) and the Zeka printer's reports without a period
-- (118).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (116, 'Настройки на фискален принтер (COM)', 'Fiscal printer settings (COM)', NULL, 'TfDatecsFiscalPrinterSettings', NULL, 0),
    (117, 'Настройки на фискален принтер', 'Fiscal printer settings', NULL, 'TfFiscalPrinterSettings', NULL, 0),
    (3750, 'Настройки на фискален принтер Zeka', 'Zeka fiscal printer settings', NULL, 'TfFiscalPrinterSettings', NULL, 0),
    (118, 'Отчети за фискален принтер', 'Fiscal printer reports', NULL, 'TfFiscalPrinterReport', NULL, 0),
    (2810, 'Отчети за фискален принтер (период)', 'Fiscal printer reports (period)', NULL,
     'TfFiscalPrinterReportWithPeriod', NULL, 0),
    (2812, 'Отчети за фискален принтер (месец, година)', 'Fiscal printer reports (month, year)', NULL,
     'TfFiscalPrinterReportDatecsMP55', NULL, 0);
