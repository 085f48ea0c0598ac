-- The Intrastat journal under its two FormIDs (11160 dispatches, 11230 arrivals), the selection of goods movements
-- 11300, the menu nodes, the demo roles' rights, the dialog's list texts and messages, and the demo month (March
-- 2024) of company 1: a batch of dispatches with two lines, an empty batch of arrivals, the movements of the month.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (11160, 'Интрастат - изпращания', 'Intrastat dispatches', NULL, 'TfEdIntrastatJournal', NULL, 0),
    (11230, 'Интрастат - пристигания', 'Intrastat arrivals', NULL, 'TfEdIntrastatJournal', NULL, 0),
    (11300, 'Записи за интрастат', 'Intrastat records', NULL, 'TfBaseBrowse', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11160, 11160, 0, 'Интрастат - изпращания', 'G_IntrastatDeclaration', 'Id',
'SELECT G_IntrastatDeclaration.*
FROM G_IntrastatDeclaration WITH(NOLOCK)
WHERE G_IntrastatDeclaration.Comp_Id = @Comp_Id', 'G_IntrastatDeclaration.RowNo'),
    (11230, 11230, 0, 'Интрастат - пристигания', 'G_IntrastatDeclaration', 'Id',
'SELECT G_IntrastatDeclaration.*
FROM G_IntrastatDeclaration WITH(NOLOCK)
WHERE G_IntrastatDeclaration.Comp_Id = @Comp_Id', 'G_IntrastatDeclaration.RowNo'),
    (11300, 11300, 0, 'Записи за интрастат', 'G_IntrastatRecord', 'Id',
'SELECT G_IntrastatRecord.*
FROM G_IntrastatRecord WITH(NOLOCK)
WHERE G_IntrastatRecord.Comp_Id = @Comp_Id AND G_IntrastatRecord.DocumentDate >= @pStartPeriod
  AND G_IntrastatRecord.DocumentDate <= @pEndPeriod AND G_IntrastatRecord.RowType = @pRowType',
     'G_IntrastatRecord.DocumentDate, G_IntrastatRecord.DocumentNo');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (187, 150, 3, 11160, 'Интрастат - изпращания', 'Intrastat dispatches', 42),
    (188, 150, 3, 11230, 'Интрастат - пристигания', 'Intrastat arrivals', 43);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 11160, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 11230, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 11300, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11160, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11230, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11300, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('cb_CompeEIKtype_Items', 'ЕИК по БУЛСТАТ,ЕГН,Личен номер на чужденец,Служебен номер',
     'BULSTAT,Personal number,Foreigner number,Official number'),
    ('cb_Function_Items', 'Редовна,Коригираща', 'Regular,Corrective'),
    ('cb_FlowCode_Items', 'Пристигания,Изпращания', 'Arrivals,Dispatches'),
    ('err_IntrastatDeclarationFields', 'Попълнете полетата, отбелязани в червено.',
     'Fill in the fields marked in red.'),
    ('err_NoJournalBatchDate', 'Няма въведен Период(ммгггг) в папката!', 'The batch has no period (mmyyyy)!'),
    ('err_WrongAccPeriod', 'Въвели сте некоректна стойност за период!''+#13#10+''Въведете периода във вид ммгггг.',
     'The period is not valid!''+#13#10+''Enter it as mmyyyy.'),
    ('inf_IntrastatFileWritten', 'Файлът е записан: %s', 'The file is written: %s');

INSERT INTO G_LJournalBatch (Id, Comp_Id, Batchname, JournalType, AccountType, Account_Id, Bal_AccountType,
                             Bal_AccountNo, AccPeriod, IsDefault, C_User_Id, C_Datetime) VALUES
    ('ИНТР-И-0324', '1', 'Изпращания 03.2024', 6, 2, NULL, 2, NULL, '032024', 1, 'SYSADMIN', '20240402'),
    ('ИНТР-П-0324', '1', 'Пристигания 03.2024', 6, 2, NULL, 2, NULL, '032024', 1, 'SYSADMIN', '20240402'),
    ('ИНТР-БЕЗ', '1', 'Без период', 6, 2, NULL, 2, NULL, NULL, 0, 'SYSADMIN', '20240402');

INSERT INTO G_IntrastatDeclaration (Comp_Id, JournalBatch_Id, RowNo, RowType, Item_Id, Country_Code, CountryOfOrigin,
                                    DealKind, StatProcedure, TermsOfDelivery, TransportType, TransportNationality,
                                    Region_Code, Weight, Quantity_ExMeasure, Value_LCY, StatValue_LCY, AccPeriod,
                                    C_User_Id, C_Datetime) VALUES
    ('1', 'ИНТР-И-0324', 1, 1, '87032310', 'RO', 'DE', '11', '1', 'FCA', '3', 'BG', '22', 1250.5, 1, 45000,
     45600.25, '032024', 'SYSADMIN', '20240402'),
    ('1', 'ИНТР-И-0324', 2, 1, '40111000', 'GR', 'FR', '1', '1', 'DAP', '3', 'BG', '22', 320, 40, 12800.4, 12950,
     '032024', 'SYSADMIN', '20240402');

INSERT INTO G_IntrastatRecord (Id, Comp_Id, DocumentNo, DocumentDate, RowType, Item_Id, Country_Code, CountryOfOrigin,
                               DealKind, StatProcedure, TermsOfDelivery, TransportType, TransportNationality,
                               Region_Code, Weigth, Quantity_ExMeasure, Value_LCY, StatValue_LCY) VALUES
    ('IR-1', '1', '0000001042', '20240307', 1, '87032310', 'RO', 'DE', '11', '1', 'FCA', '3', 'BG', '22', 1250.5, 1,
     45000, 45600.25),
    ('IR-2', '1', '0000001057', '20240319', 1, '40111000', 'GR', 'FR', '1', '1', 'DAP', '3', 'BG', '22', 320, 40,
     12800.4, 12950),
    ('IR-3', '1', '0000001063', '20240329', 1, '87089935', 'AT', 'AT', '11', '1', 'CPT', '3', 'BG', '22', 85.25, 12,
     3120, 3200),
    ('IR-4', '1', '0000002011', '20240312', 0, '40111000', 'IT', 'IT', '11', '1', 'EXW', '3', 'IT', '22', 960, 120,
     38400, 39100),
    ('IR-5', '1', '0000001099', '20240402', 1, '87032310', 'RO', 'DE', '11', '1', 'FCA', '3', 'BG', '22', 1300, 1,
     47000, 47500);
