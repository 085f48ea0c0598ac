-- The payment journals: cash receipts (830) and payments of invoices (1040) over the journal lines of their batches
-- (G_LJournalLine, base/server/ledgers.sql); their catalogue rows, menu nodes (the base area's ids 1 to 9) and the
-- messages of their posting. The rights of the demo groups are with the routines' rows (base/server/payments.sql).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (830, 'Парични постъпления', 'Cash receipts', NULL, 'TfPaymentJournal', NULL, 0),
    (1040, 'Плащания фактури', 'Payments of invoices', NULL, 'TfPaymentJournal', NULL, 0);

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
              AND b.Id = G_LJournalLine.JournalBatch_Id AND b.JournalType = 0)', 'G_LJournalLine.JournalBatch_Id, G_LJournalLine.Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (1, 0, 3, 0, 'Плащания', 'Payments', 20),
    (2, 1, 3, 830, 'Парични постъпления', 'Cash receipts', 0),
    (3, 1, 3, 1040, 'Плащания фактури', 'Payments of invoices', 1);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_PaymentJurnalNoAmount', 'Има записи със сума нула.''+#13#10+''Желаете ли да продължите?',
     'There are lines with a zero amount.''+#13#10+''Do you want to go on?'),
    ('que_DocumentOverPayed',
     'ВНИМАНИЕ !''+#13#10+''Сумата на плащанията по документ No : "%s", е по-голяма от остатъчната му стойност!''+#13#10+''Желаете ли да продължите?',
     'ATTENTION!''+#13#10+''The payments of document No "%s" exceed what is left of it!''+#13#10+''Do you want to go on?'),
    ('que_PrintFiscalCheck', 'Желаете ли да отпечатате фискален бон? ', 'Do you want to print a fiscal receipt? ');
