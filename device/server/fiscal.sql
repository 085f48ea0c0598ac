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
