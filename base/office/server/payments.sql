-- The payment journals: cash receipts (830) and payments of invoices (1040) over the journal lines of their batches
-- (G_LJournalLine, base/server/ledgers.sql), and their posted lines (960, 1100, and 2100 of the periodic operations)
-- over G_LJnlLine_Archive, the open entries to pay (980 sales, 982 purchases), and the contragent entries the
-- apply-entries command opens (1170: catalogued, no screen class yet); their catalogue rows, menu nodes (the base area's ids 1 to 9) and the
-- messages of their posting. The rights of the demo groups are with the routines' rows (base/server/payments.sql).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (830, 'Парични постъпления', 'Cash receipts', NULL, 'TfPaymentJournal', NULL, 0),
    (1040, 'Плащания фактури', 'Payments of invoices', NULL, 'TfPaymentJournal', NULL, 0),
    (960, 'Осчетоводени парични постъпления', 'Posted cash receipts', NULL, 'TfPostPaymentJournal', NULL, 0),
    (1100, 'Осчетоводени плащания фактури', 'Posted payments of invoices', NULL, 'TfPostPaymentJournal', NULL, 0),
    (2100, 'Осчетоводени периодични операции', 'Posted periodic operations', NULL, 'TfPostPaymentJournal', NULL,
     0),
    (980, 'Неплатени документи за продажба', 'Open sale entries', NULL, 'TfEdGeneratePayments', NULL, 0),
    (982, 'Неплатени документи за покупка', 'Open purchase entries', NULL, 'TfEdGeneratePayments', NULL, 0),
    (1170, 'Записи на контрагенти', 'Contragent entries', NULL, NULL, NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (830, 830, 0, 'Парични постъпления', 'G_LJournalLine', 'Id',
'SELECT G_LJournalLine.*
FROM G_LJournalLine WITH(NOLOCK)
WHERE G_LJournalLine.Comp_Id = @Comp_Id
  AND EXISTS (SELECT 1 FROM G_LJournalBatch b WITH(NOLOCK) WHERE b.Comp_Id = G_LJournalLine.Comp_Id
              AND b.Id = G_LJournalLine.JournalBatch_Id AND b.JournalType = 1)', 'G_LJournalLine.JournalBatch_Id, G_LJournalLine.Line_No'),
    (1040, 1040, 0, 'Плащания фактури', 'G_LJournalLine', 'Id',
'SELECT G_LJournalLine.*
FROM G_LJournalLine WITH(NOLOCK)
WHERE G_LJournalLine.Comp_Id = @Comp_Id
  AND EXISTS (SELECT 1 FROM G_LJournalBatch b WITH(NOLOCK) WHERE b.Comp_Id = G_LJournalLine.Comp_Id
              AND b.Id = G_LJournalLine.JournalBatch_Id AND b.JournalType = 0)', 'G_LJournalLine.JournalBatch_Id, G_LJournalLine.Line_No'),
    (960, 960, 0, 'Осчетоводени парични постъпления', 'G_LJnlLine_Archive', 'Id',
'SELECT G_LJnlLine_Archive.*
FROM G_LJnlLine_Archive WITH(NOLOCK)
WHERE G_LJnlLine_Archive.Comp_Id = @Comp_Id AND G_LJnlLine_Archive.JournalType = 1', 'G_LJnlLine_Archive.JournalBatch_Id, G_LJnlLine_Archive.PostingDate, G_LJnlLine_Archive.Line_No'),
    (1100, 1100, 0, 'Осчетоводени плащания фактури', 'G_LJnlLine_Archive', 'Id',
'SELECT G_LJnlLine_Archive.*
FROM G_LJnlLine_Archive WITH(NOLOCK)
WHERE G_LJnlLine_Archive.Comp_Id = @Comp_Id AND G_LJnlLine_Archive.JournalType = 0', 'G_LJnlLine_Archive.JournalBatch_Id, G_LJnlLine_Archive.PostingDate, G_LJnlLine_Archive.Line_No'),
    (2100, 2100, 0, 'Осчетоводени периодични операции', 'G_LJnlLine_Archive', 'Id',
'SELECT G_LJnlLine_Archive.*
FROM G_LJnlLine_Archive WITH(NOLOCK)
WHERE G_LJnlLine_Archive.Comp_Id = @Comp_Id AND G_LJnlLine_Archive.JournalType = 4', 'G_LJnlLine_Archive.JournalBatch_Id, G_LJnlLine_Archive.PostingDate, G_LJnlLine_Archive.Line_No'),
    (980, 980, 0, 'Неплатени документи за продажба', 'dv_SalePayments', 'Id',
'SELECT dv_SalePayments.*
FROM dv_SalePayments WITH(NOLOCK)
WHERE dv_SalePayments.Comp_Id = @Comp_Id AND dv_SalePayments.Opened = 1', 'dv_SalePayments.DueDate'),
    (982, 982, 0, 'Неплатени документи за покупка', 'dv_PurchPayments', 'Id',
'SELECT dv_PurchPayments.*
FROM dv_PurchPayments WITH(NOLOCK)
WHERE dv_PurchPayments.Comp_Id = @Comp_Id AND dv_PurchPayments.Opened = 1', 'dv_PurchPayments.DueDate'),
    (1170, 1170, 0, 'Записи на контрагенти', 'dv_ContragentEntry', 'Id',
'SELECT dv_ContragentEntry.*
FROM dv_ContragentEntry WITH(NOLOCK)
WHERE dv_ContragentEntry.Comp_Id = @Comp_Id', 'dv_ContragentEntry.PostingDate');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (1, 0, 3, 0, 'Плащания', 'Payments', 20),
    (2, 1, 3, 830, 'Парични постъпления', 'Cash receipts', 0),
    (3, 1, 3, 1040, 'Плащания фактури', 'Payments of invoices', 1),
    (4, 1, 3, 960, 'Осчетоводени парични постъпления', 'Posted cash receipts', 2),
    (5, 1, 3, 1100, 'Осчетоводени плащания фактури', 'Posted payments of invoices', 3),
    (6, 1, 3, 2100, 'Осчетоводени периодични операции', 'Posted periodic operations', 4);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_PaymentJurnalNoAmount', 'Има записи със сума нула.''+#13#10+''Желаете ли да продължите?',
     'There are lines with a zero amount.''+#13#10+''Do you want to go on?'),
    ('que_DocumentOverPayed',
     'ВНИМАНИЕ !''+#13#10+''Сумата на плащанията по документ No : "%s", е по-голяма от остатъчната му стойност!''+#13#10+''Желаете ли да продължите?',
     'ATTENTION!''+#13#10+''The payments of document No "%s" exceed what is left of it!''+#13#10+''Do you want to go on?'),
    ('que_PrintFiscalCheck', 'Желаете ли да отпечатате фискален бон? ', 'Do you want to print a fiscal receipt? '),
    ('inf_TemplateDocumentsPaid', 'Редовете на шаблона за %s не са добавени: журналът вече плаща тези документи.',
     'The template''s lines for %s were not added: the journal pays these documents already.'),
    ('inf_remainingPaymentValue', 'Имате неразпределена сума %f лева!', 'You have an undistributed sum of %f leva!'),
    ('que_AnnulDocument', 'Желаете ли да анулирате документа?', 'Do you want to annul the document?'),
    ('err_AnnulAndNew', 'Грешка при създаване на нов журнал!', 'The new journal could not be made!'),
    ('que_FiscCheckAlreadyPrinted',
     'За документ N: %s - вече има издаден фискален бон!''+#13#10+''Желаете ли да издадете фискален бон?',
     'A fiscal receipt was issued for document No %s already!''+#13#10+''Do you want to issue one?'),
    ('que_FiscCheckAlreadyPrintedNoAnother',
     'За документ N: %s - вече има издаден фискален бон!''+#13#10+''Нямате права да пускате повторно фискален бон!',
     'A fiscal receipt was issued for document No %s already!''+#13#10+''You may not issue another one!'),
    ('que_AskPayMethod',
     'Паричното средство за документ N: %s, не предполага издаване на фискален бон.''+#13#10+''Желаете ли да издадете фискален бон?',
     'The payment means of document No %s calls for no fiscal receipt.''+#13#10+''Do you want to issue one?');
