-- The journal types screen (930): its catalogue rows, menu node, rights and messages. Its table, G_LJournalBatch, and
-- the demo batches are the shared ledgers' (base/server/ledgers.sql).

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (930, 'Видове журнали', 'Journal types', NULL, 'TfEdJournalType', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (930, 930, 0, 'Видове журнали', 'G_LJournalBatch', 'Comp_Id;Id',
'SELECT G_LJournalBatch.Id, G_LJournalBatch.Comp_Id, G_LJournalBatch.Batchname, G_LJournalBatch.JournalType,
       G_LJournalBatch.AccountType, G_LJournalBatch.Account_Id, G_LJournalBatch.Bal_AccountType,
       G_LJournalBatch.Bal_AccountNo, G_LJournalBatch.AccPeriod, G_LJournalBatch.Post_Series_Id,
       G_LJournalBatch.Series_Id, G_LJournalBatch.C_User_Id, G_LJournalBatch.C_Datetime
FROM G_LJournalBatch WITH(NOLOCK)
WHERE G_LJournalBatch.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, FieldFilter, DefaultValue, DefaultColumn) VALUES
    (930, 'Id', 'Код', '0', '1', '1', '1', '1', '0', '1', 'G_LJournalBatch.Id', 0, 'G_LJournalBatch.Id', NULL, '1'),
    (930, 'Comp_Id', 'Фирма', '0', '1', '1', '0', '0', '0', '0', 'G_LJournalBatch.Comp_Id', 1, 'G_LJournalBatch.Comp_Id',
     '<#CURRENTCOMPANY#>', '0'),
    (930, 'Batchname', 'Наименование', '0', '1', '1', '1', '1', '0', '1', 'G_LJournalBatch.Batchname', 2,
     'G_LJournalBatch.Batchname', NULL, '1'),
    (930, 'JournalType', 'Вид журнал', '0', '1', '1', '1', '1', '0', '1', 'G_LJournalBatch.JournalType', 3,
     'G_LJournalBatch.JournalType', '4', '1'),
    (930, 'AccountType', 'Вид с-ка', '0', '1', '1', '1', '1', '0', '1', 'G_LJournalBatch.AccountType', 4,
     'G_LJournalBatch.AccountType', '2', '1'),
    (930, 'Account_Id', 'Сметка', '0', '0', '1', '1', '1', '0', '1', 'G_LJournalBatch.Account_Id', 5,
     'G_LJournalBatch.Account_Id', NULL, '1'),
    (930, 'Bal_AccountType', 'Вид кореспондираща с-ка', '0', '1', '1', '1', '1', '0', '1',
     'G_LJournalBatch.Bal_AccountType', 6, 'G_LJournalBatch.Bal_AccountType', '2', '1'),
    (930, 'Bal_AccountNo', 'Кореспондираща сметка', '0', '0', '1', '1', '1', '0', '1', 'G_LJournalBatch.Bal_AccountNo',
     7, 'G_LJournalBatch.Bal_AccountNo', NULL, '1'),
    (930, 'AccPeriod', 'Период (ммгггг)', '0', '0', '1', '1', '1', '0', '1', 'G_LJournalBatch.AccPeriod', 8,
     'G_LJournalBatch.AccPeriod', NULL, '1'),
    (930, 'Post_Series_Id', 'Серия при осчетоводяване', '0', '0', '1', '1', '1', '0', '1',
     'G_LJournalBatch.Post_Series_Id', 9, 'G_LJournalBatch.Post_Series_Id', NULL, '0'),
    (930, 'Series_Id', 'Серия', '0', '0', '1', '1', '1', '0', '1', 'G_LJournalBatch.Series_Id', 10,
     'G_LJournalBatch.Series_Id', NULL, '0'),
    (930, 'C_User_Id', 'Потребител', '0', '0', '1', '1', '1', '1', '0', 'G_LJournalBatch.C_User_Id', 11,
     'G_LJournalBatch.C_User_Id', NULL, '0'),
    (930, 'C_Datetime', 'Последна промяна', '0', '0', '1', '1', '1', '1', '0', 'G_LJournalBatch.C_Datetime', 12,
     'G_LJournalBatch.C_Datetime', NULL, '0');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (25, 0, 3, 930, 'Видове журнали', 'Journal types', 25);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 930, 1, 1, 1, 1, 0, 1, 1, 1, 0, NULL),
    ('1', 'SALES', 930, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 930, 1, 1, 1, 1, 0, 1, 1, 1, 0, NULL);

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_AccountAndBanAccountNotContr',
     'Вид с-ка или вид кореспондираща с-ка тряба да бъдат счетоводна с-ка или парични средства ',
     'The account kind or the balancing account kind must be a ledger account or cash '),
    ('err_WrongAccPeriod', 'Въвели сте некоректна стойност за период!''+#13#10+''Въведете периода във формат "ммгггг".',
     'The period is wrong!''+#13#10+''Enter the period as "mmyyyy".');
