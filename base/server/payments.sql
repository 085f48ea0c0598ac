-- The payment journals: the numbering series of the posted payments, the demo rights of the journals' screens and
-- the messages of the payment routines (PaymentPosting.cpp).
--   830 cash receipts, 1040 payments of invoices (the journals: posting needs the finish right),
--   960, 1100, 2100 their posted lines (annulment needs the annul right),
--   980, 982 the open sale and purchase entries to pay.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('ПКО', '1', 'Приходни касови ордери', 'ПКО', 10, 1, 1),
    ('РКО', '1', 'Разходни касови ордери', 'РКО', 10, 1, 1),
    ('ПКО2', '2', 'Приходни касови ордери', 'ПКО', 10, 1, 1),
    ('РКО2', '2', 'Разходни касови ордери', 'РКО', 10, 1, 1);

UPDATE G_LJournalBatch SET IsDefault = 1 WHERE Id IN ('КАСА', 'ПЛАЩ');
UPDATE G_LJournalBatch SET Post_Series_Id = 'ПКО' WHERE Comp_Id = '1' AND Id = 'КАСА';
UPDATE G_LJournalBatch SET Post_Series_Id = 'РКО' WHERE Comp_Id = '1' AND Id = 'ПЛАЩ';
UPDATE G_LJournalBatch SET Post_Series_Id = 'ПКО2' WHERE Comp_Id = '2' AND Id = 'КАСА';
UPDATE G_LJournalBatch SET Post_Series_Id = 'РКО2' WHERE Comp_Id = '2' AND Id = 'ПЛАЩ';

-- The administrators hold every right; the sales groups enter and post payments and may not annul them.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter,
                                DataSubDetails)
SELECT c.Comp_Id, c.Master_Id, f.Form_Id, 1, f.Edit, f.Edit, f.Edit, f.Finish, 1, 1, 0, c.Annul, NULL, NULL
FROM (SELECT '1' AS Comp_Id, 'ADMIN' AS Master_Id, 1 AS Annul UNION ALL SELECT '1', 'SALES', 0
      UNION ALL SELECT '2', 'ADMIN', 1 UNION ALL SELECT '2', 'SALES', 0) c
CROSS JOIN (SELECT 830 AS Form_Id, 1 AS Edit, 1 AS Finish UNION ALL SELECT 1040, 1, 1 UNION ALL SELECT 960, 0, 0
            UNION ALL SELECT 1100, 0, 0 UNION ALL SELECT 2100, 0, 0 UNION ALL SELECT 980, 1, 0
            UNION ALL SELECT 982, 1, 0) f;

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PayJournal_Kind', 'Ред %1 на журнала: видът на сметката (%2) не се осчетоводява от журнала за плащания.',
     'Journal line %1: the account kind (%2) is not posted by the payment journal.'),
    ('err_PayJournal_NoAccount', 'Ред %1 на журнала е без сметка или без кореспондираща сметка.',
     'Journal line %1 has no account or no balancing account.'),
    ('err_PayJournal_NoAssetAccount', 'Ред %1 на журнала: дълготрайният актив е без група за осчетоводяване със сметка за стойността на актива ("%2").',
     'Journal line %1: the fixed asset has no posting group with an acquisition cost account ("%2").'),
    ('err_PayJournal_NoContragent', 'Ред %1 на журнала е без контрагент.', 'Journal line %1 has no contragent.'),
    ('err_PayJournal_UnknownMethod', 'Ред %1 на журнала: няма парично средство "%2".',
     'Journal line %1: there is no payment method "%2".'),
    ('err_PayJournal_NoRate', 'Ред %1 на журнала: валутата %2 е без курс.',
     'Journal line %1: the currency %2 has no rate.'),
    ('err_PayJournal_ZeroAmount', 'Ред %1 на журнала е със сума нула.', 'Journal line %1 has a zero amount.'),
    ('err_PayJournal_NoDate', 'Ред %1 на журнала е без дата на осчетоводяване.', 'Journal line %1 has no posting date.'),
    ('err_PayJournal_NoOpenEntry', 'Документ %1 няма неплатен остатък: плащането не е осчетоводено.',
     'Document %1 has nothing left to pay: the payment was not posted.'),
    ('err_PayJournal_OverPaid',
     'Сумата на плащанията по документ No : "%1" (%2) е по-голяма от остатъчната му стойност (%3): нищо не е осчетоводено.',
     'The payments of document No "%1" (%2) exceed what is left of it (%3): nothing was posted.'),
    ('err_PayJournal_NoNumber', 'Ред %1/%2 на журнала е без номер на документ и журналът е без серия.',
     'Journal line %1/%2 has no document number and the journal has no series.'),
    ('err_PayJournal_NoFinishRight', 'Текущият потребител няма права за приключване на документи от текущия тип за форма с код : %1',
     'The current user may not post documents of the screen %1.'),
    ('err_PayJournal_NoAnnulRight', 'Текущият потребител няма права за анулиране на документи от текущия тип за форма с код : %1',
     'The current user may not annul documents of the screen %1.'),
    ('err_AnnulJournal_NoLine', 'Фирмата няма осчетоводен ред на журнал "%1".',
     'The company has no posted journal line "%1".'),
    ('err_AnnulJournal_Annulled', 'Плащане %1 е анулирано вече.', 'Payment %1 has been annulled already.');
