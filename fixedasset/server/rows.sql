-- The fixed assets' server rows: the texts of the postings' refusals and of the screens' messages, the accounts of the
-- demo posting group, the series and setups of both companies, the depreciation books (СЧЕТОВОДНА depreciated through
-- the accounting journal, ДАНЪЧНА through the fixed-asset journal), the demo assets with their periods, their
-- acquisition and their past depreciation, and the fixed-asset journal's batches with an open line.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('inf_NoFADataGenerated', 'Няма дълготрайни активи с амортизация за начисляване до избраната дата.',
     'No fixed asset has depreciation due up to the chosen date.'),
    ('err_NoStartDeprDate', 'Не е въведена начална дата на амортизацията!', 'The depreciation start date is missing!'),
    ('err_BlockedFixedAsset', 'Дълготрайният актив е блокиран или неактивен!', 'The fixed asset is blocked or inactive!'),
    ('err_GetLastAmortizDate', 'Грешка при извличане на датата на последната амортизация!',
     'The date of the last depreciation could not be read!'),
    ('err_InvalidPostDate', 'Невалидна дата на осчетоводяване!', 'Invalid posting date!'),
    ('err_GreatPostDate', 'Датата на осчетоводяване е след края на амортизационния период!',
     'The posting date is after the end of the depreciation period!'),
    ('err_AmortizationPeriod', 'Некоректен амортизационен период!', 'Invalid depreciation period!'),
    ('err_NoAmortizationBasis', 'Няма амортизационна база!', 'There is no depreciation basis!'),
    ('err_NoAcquisitionEntry', 'Дълготраен актив "%1" няма стойност на придобиване в книга "%2": няма какво да се амортизира.',
     'Fixed asset "%1" has no acquisition cost in book "%2": there is nothing to depreciate.'),
    ('err_DeprDookNotReplete', 'Амортизационната книга не е попълнена!', 'The depreciation book is not filled in!'),
    ('err_FAEntry_NoAsset', 'Документ %1: редът е без дълготраен актив.', 'Document %1: the line has no fixed asset.'),
    ('err_FAEntry_Type', 'Документ %1: дълготраен актив %2 с непознат вид на операцията (%3).',
     'Document %1: fixed asset %2 with an unknown posting type (%3).'),
    ('err_FAEntry_UnknownAsset', 'Документ %1: фирмата няма дълготраен актив "%2": нищо не е осчетоводено.',
     'Document %1: the company has no fixed asset "%2": nothing was posted.'),
    ('err_FAEntry_Blocked', 'Дълготрайният актив "%1" е блокиран или неактивен: документ %2 не е осчетоводен.',
     'The fixed asset "%1" is blocked or inactive: document %2 was not posted.'),
    ('err_FAEntry_NoBook', 'Документ %1: дълготраен актив "%2" е без амортизационна книга.',
     'Document %1: fixed asset "%2" has no depreciation book.'),
    ('err_FAEntry_NotInBook', 'Документ %1: дълготраен актив "%2" не се води в амортизационна книга "%3".',
     'Document %1: fixed asset "%2" is not kept in depreciation book "%3".'),
    ('err_FAEntry_DeprDate', 'Дълготраен актив "%1" е амортизиран в книга "%2" до %3: амортизация с дата %4 (документ %5) не се осчетоводява.',
     'Fixed asset "%1" is depreciated in book "%2" up to %3: a depreciation dated %4 (document %5) is not posted.'),
    ('err_FAEntry_BelowZero', 'Стойността на дълготраен актив "%1" в книга "%2" е %3: документ %4 я сваля под нула (%5), а книгата не го позволява.',
     'The value of fixed asset "%1" in book "%2" is %3: document %4 takes it below zero (%5), which the book does not allow.'),
    ('err_PayJournal_BookNotInLedger', 'Ред %1/%2 на журнала: амортизационна книга "%3" не осчетоводява този вид операция с дълготраен актив в главната книга; осчетоводете го от дневника за дълготрайни активи.',
     'Line %1/%2: depreciation book "%3" keeps this fixed-asset posting type out of the general ledger; post it from the fixed-asset journal.'),
    ('err_PostFA_NoFinishRight', 'Текущият потребител няма права за осчетоводяване на дневника за дълготрайни активи.',
     'The current user has no right to post the fixed-asset journal.'),
    ('err_PostFA_NoLines', 'Дневникът за дълготрайни активи няма редове за осчетоводяване: нищо не е осчетоводено.',
     'The fixed-asset journal has no lines to post: nothing was posted.'),
    ('err_PostFA_NotFound', 'Фирмата няма %1 от посочените %2 неосчетоводени реда на дневника за дълготрайни активи (осчетоводени вече или изтрити): нищо не е осчетоводено.',
     'The company has no %1 of the %2 unposted fixed-asset journal lines named (posted already or deleted): nothing was posted.'),
    ('err_PostFA_Type', 'Ред %1 на дневника за дълготрайни активи: видът на операцията (%2) не се осчетоводява от дневника (1 придобиване, 2 амортизация, 3 обезценка, 4 увеличение).',
     'Line %1 of the fixed-asset journal: the posting type (%2) is not posted by the journal (1 acquisition, 2 depreciation, 3 write-down, 4 increase).'),
    ('err_PostFA_Amount', 'Ред %1 на дневника за дълготрайни активи е без сума ("%2").', 'Line %1 of the fixed-asset journal has no amount ("%2").'),
    ('err_PostFA_NoDate', 'Ред %1 на дневника за дълготрайни активи е без дата на осчетоводяване.',
     'Line %1 of the fixed-asset journal has no posting date.'),
    ('err_PostFA_NoSeries', 'Ред %1 на дневника за дълготрайни активи е без номер и папката му е без серия за осчетоводени документи.',
     'Line %1 of the fixed-asset journal has no number and its batch no posted series.'),
    ('err_PostFA_NoGroup', 'Документ %1: няма група за осчетоводяване на дълготрайни активи "%2".',
     'Document %1: there is no fixed-asset posting group "%2".'),
    ('err_PostFA_NoAccount', 'Документ %1: групата за осчетоводяване "%2" е без сметка %3.',
     'Document %1: posting group "%2" has no account %3.'),
    ('err_PostFA_NoGroupOfAsset', 'Ред %1: дълготраен актив "%2" е без група за осчетоводяване.',
     'Line %1: fixed asset "%2" has no posting group.'),
    ('err_AnnulFA_NoRight', 'Текущият потребител няма права за анулиране на осчетоводени редове на дневника за дълготрайни активи. "%1" не е анулиран.',
     'The current user has no right to annul posted fixed-asset journal lines. "%1" was not annulled.'),
    ('err_AnnulFA_NotFound', 'Фирмата няма осчетоводен ред на дневника за дълготрайни активи "%1": нищо не е анулирано.',
     'The company has no posted fixed-asset journal line "%1": nothing was annulled.'),
    ('err_AnnulFA_Annulled', 'Документ %1 е анулиран вече: нищо не е анулирано.', 'Document %1 has been annulled already: nothing was annulled.'),
    ('err_AnnulFA_Before', 'Документ %1 е осчетоводен на %2: не може да се анулира с по-ранна дата %3.',
     'Document %1 was posted on %2: it cannot be annulled with an earlier date %3.'),
    ('err_AnnulFA_BelowZero', 'Анулирането на документ %1 сваля стойността на дълготраен актив "%2" в книга "%3" под нула (%4): нищо не е анулирано.',
     'Annulling document %1 takes the value of fixed asset "%2" in book "%3" below zero (%4): nothing was annulled.');

-- The demo posting group's remaining accounts: depreciation is a cost (603), a write-down lowers the asset (204).
UPDATE G_FAPostingGroup SET DeprCostAccount_Id = '603', WriteDownAccount_Id = '204', AcqusAccountRealized_Id = '204',
                            DeprAccountRealized_Id = '241', IncreaseAccountRealized_Id = '204', LossAccount_Id = '603'
WHERE Comp_Id IN ('1', '2') AND Id = 'ТРАНСП';

-- The series of asset codes and of the posted fixed-asset documents.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('FA1', '1', 'Дълготрайни активи', 'ДМА-', 8, 1, 1),
    ('FAP1', '1', 'Документи за дълготрайни активи', 'ДА', 10, 1, 1),
    ('FA2', '2', 'Дълготрайни активи', 'ДМА-', 8, 1, 1),
    ('FAP2', '2', 'Документи за дълготрайни активи', 'ДА', 10, 1, 1);
INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('FA1', '', 3),
    ('FAP1', '', 2),
    ('FA2', '', 2),
    ('FAP2', '', 1);

INSERT INTO C_FASetup (Id, FA_Series_Id, DefaultDeprBook_Id, FirstOrLastDay, C_User_Id, C_datetime) VALUES
    ('1', 'FA1', 'СЧЕТОВОДНА', 1, 'SYSADMIN', '20240105'),
    ('2', 'FA2', 'СЧЕТОВОДНА', 2, 'SYSADMIN', '20240105');

INSERT INTO N_DepreciationBook (Id, Comp_Id, Description, G_LIntegr_AcqCost, G_LIntegr_Increase, G_LIntegr_Decrease,
                                G_LIntegr_Depr, G_LIntegr_Realize, AllowDeprBelowZero, C_User_Id, C_datetime)
SELECT b.Id, c.Comp_Id, b.Description, b.Acq, b.Acq, b.Acq, b.Depr, b.Acq, 0, 'SYSADMIN', '20240105'
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'СЧЕТОВОДНА' AS Id, 'Счетоводна амортизация' AS Description, 1 AS Acq, 1 AS Depr
      UNION ALL SELECT 'ДАНЪЧНА', 'Данъчна амортизация', 0, 0) b;

INSERT INTO N_FixedAsset (Id, Comp_Id, Series_Id, Description, SerialNo, FixedAssetClass_Id, ContactPerson,
                          BusinessGroup_Id, FirstOrLastDay, FA_PostGroup_Id, Blocked, Inactive, CountryofOrigin,
                          C_User_Id, C_datetime) VALUES
    ('ДМА-0001', '1', 'FA1', 'Лек автомобил Шкода Октавия', 'TMBJJ7NE5L0123456', 'МПС', 'Иван Петров', '1', 1,
     'ТРАНСП', 0, 0, 'CZ', 'SYSADMIN', '20240102'),
    ('ДМА-0002', '1', 'FA1', 'Товарен бус Форд Транзит', 'WF0XXXTTGXKA12345', 'МПС', 'Георги Димитров', '1', 1,
     'ТРАНСП', 0, 0, 'TR', 'SYSADMIN', '20240301'),
    ('ДМА-0003', '1', 'FA1', 'Мотокар Линде H25', 'H2X350R01234', 'МПС', NULL, '1', 1, 'ТРАНСП', 0, 1, 'DE',
     'SYSADMIN', '20240110'),
    ('ДМА-0001', '2', 'FA2', 'Сервизен подемник Равалия', 'RAV-4400-2024', 'ОБОР', 'Петър Колев', '1', 2, 'ТРАНСП',
     0, 0, 'IT', 'SYSADMIN', '20240201'),
    ('ДМА-0002', '2', 'FA2', 'Диагностичен стенд Бош', 'BOSCH-KTS-560', 'ОБОР', NULL, '1', 2, 'ТРАНСП', 0, 0, 'DE',
     'SYSADMIN', '20240201');

-- The periods of the assets in their books (the default book kept by the accounting rows) and the books they lack.
INSERT INTO N_FADeprBookLine (Comp_Id, Master_Id, DeprBook_Id, DefaultBook) VALUES
    ('1', 'ДМА-0002', 'СЧЕТОВОДНА', 1),
    ('1', 'ДМА-0002', 'ДАНЪЧНА', 0),
    ('1', 'ДМА-0003', 'ДАНЪЧНА', 1),
    ('2', 'ДМА-0001', 'ДАНЪЧНА', 0),
    ('2', 'ДМА-0002', 'СЧЕТОВОДНА', 1);
UPDATE N_FADeprBookLine SET StartDate = '20240101', DeprMonths = 60, EndDate = '20281231', DeprYears = 5,
                            StraightLine_Rate = 20
WHERE Comp_Id = '1' AND Master_Id = 'ДМА-0001';
UPDATE N_FADeprBookLine SET StartDate = '20240301', DeprMonths = 48, EndDate = '20280229', DeprYears = 4,
                            StraightLine_Rate = 25
WHERE Comp_Id = '1' AND Master_Id = 'ДМА-0002';
UPDATE N_FADeprBookLine SET StartDate = '20240101', DeprMonths = 120, EndDate = '20331231', DeprYears = 10,
                            StraightLine_Rate = 10
WHERE Comp_Id = '1' AND Master_Id = 'ДМА-0003';
UPDATE N_FADeprBookLine SET StartDate = '20240201', DeprMonths = 36, EndDate = '20270131', DeprYears = 3,
                            StraightLine_Rate = 33.33
WHERE Comp_Id = '2' AND Master_Id IN ('ДМА-0001', 'ДМА-0002');

-- Their acquisition (through purchases, kept in the books only) and their past depreciation: company 1's car for
-- January in both books (594.00 in the tax book: 36000 x 0.00055 x 30 days; 600.00 in the accounting book: 36000 / 60
-- months, through the ledger), company 2's lift for February in the tax book (24000 x 0.00091 x 28 days = 611.52).
INSERT INTO G_LFAEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, DocumentDate, FA_Id, DepreciationBook_Id,
                        FA_PostingType, Amount, DeprDays, FA_PostGroup_Id, Description, BusinessGroup_Id, GLIntegrated,
                        User_Id, C_Datetime) VALUES
    ('1', 'FA-ACQ-1-1', 'ПФ-0001', '20240101', '20240101', 'ДМА-0001', 'СЧЕТОВОДНА', 1, 36000, 0, 'ТРАНСП', 'Придобиване', '1', 0, 'SYSADMIN', '20240101'),
    ('1', 'FA-ACQ-1-1', 'ПФ-0001', '20240101', '20240101', 'ДМА-0001', 'ДАНЪЧНА', 1, 36000, 0, 'ТРАНСП', 'Придобиване', '1', 0, 'SYSADMIN', '20240101'),
    ('1', 'FA-ACQ-1-2', 'ПФ-0002', '20240301', '20240301', 'ДМА-0002', 'СЧЕТОВОДНА', 1, 48000, 0, 'ТРАНСП', 'Придобиване', '1', 0, 'SYSADMIN', '20240301'),
    ('1', 'FA-ACQ-1-2', 'ПФ-0002', '20240301', '20240301', 'ДМА-0002', 'ДАНЪЧНА', 1, 48000, 0, 'ТРАНСП', 'Придобиване', '1', 0, 'SYSADMIN', '20240301'),
    ('1', 'FA-ACQ-1-3', 'ПФ-0003', '20240101', '20240101', 'ДМА-0003', 'ДАНЪЧНА', 1, 6000, 0, 'ТРАНСП', 'Придобиване', '1', 0, 'SYSADMIN', '20240101'),
    ('2', 'FA-ACQ-2-1', 'ПФ-0001', '20240201', '20240201', 'ДМА-0001', 'СЧЕТОВОДНА', 1, 24000, 0, 'ТРАНСП', 'Придобиване', '1', 0, 'SYSADMIN', '20240201'),
    ('2', 'FA-ACQ-2-1', 'ПФ-0001', '20240201', '20240201', 'ДМА-0001', 'ДАНЪЧНА', 1, 24000, 0, 'ТРАНСП', 'Придобиване', '1', 0, 'SYSADMIN', '20240201'),
    ('2', 'FA-ACQ-2-2', 'ПФ-0002', '20240201', '20240201', 'ДМА-0002', 'СЧЕТОВОДНА', 1, 15000, 0, 'ТРАНСП', 'Придобиване', '1', 0, 'SYSADMIN', '20240201'),
    ('1', 'FAD-1-1', 'ДА00000001', '20240131', '20240131', 'ДМА-0001', 'ДАНЪЧНА', 2, -594, 30, 'ТРАНСП', 'Амортизация януари', '1', 0, 'SYSADMIN', '20240131'),
    ('1', 'FAD-1-2', 'ДА00000002', '20240131', '20240131', 'ДМА-0001', 'СЧЕТОВОДНА', 2, -600, 30, 'ТРАНСП', 'Амортизация януари', '1', 1, 'SYSADMIN', '20240131'),
    ('2', 'FAD-2-1', 'ДА00000001', '20240229', '20240229', 'ДМА-0001', 'ДАНЪЧНА', 2, -611.52, 28, 'ТРАНСП', 'Амортизация февруари', '1', 0, 'SYSADMIN', '20240229');

INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, Description, DebitAmount,
                      CreditAmount, DocumentDate, TransactionNo)
SELECT '1', 'FAD-1-2', 'ДА00000002', '20240131', a.Account, 'Амортизация януари', a.Debit, a.Credit, '20240131',
       (SELECT ifnull(max(TransactionNo), 0) + 1 FROM G_LEntry WHERE Comp_Id = '1')
FROM (SELECT '603' AS Account, 600 AS Debit, 0 AS Credit UNION ALL SELECT '241', 0, 600) a;

INSERT INTO G_FAJournalBatch (Id, Comp_Id, Batchname, JournalType, IsDefault, Series_Id, Post_Series_Id, C_User_Id,
                              C_datetime) VALUES
    ('ОБЩ', '1', 'Общ дневник', 0, 1, NULL, 'FAP1', 'SYSADMIN', '20240105'),
    ('АМОРТ', '1', 'Месечни амортизации', 0, 0, NULL, 'FAP1', 'SYSADMIN', '20240105'),
    ('ОБЩ', '2', 'Общ дневник', 0, 1, NULL, 'FAP2', 'SYSADMIN', '20240105');

INSERT INTO G_FAJnlLine_Archive (Id, Comp_Id, Batch_Id, Line_No, DocumentNo, Account_Id, DeprBook_Id, FA_PostingType,
                                 Amount, PostingDate, DocumentDate, Description, BusinessGroup_Id, DeprDays,
                                 FA_PostGroup_Id, GLIntegrated, PostingUser_Id, C_User_Id, C_Datetime) VALUES
    ('FAD-1-1', '1', 'ОБЩ', 1, 'ДА00000001', 'ДМА-0001', 'ДАНЪЧНА', 2, 594, '20240131', '20240131',
     'Амортизация януари', '1', 30, 'ТРАНСП', 0, 'SYSADMIN', 'SYSADMIN', '20240131'),
    ('FAD-1-2', '1', 'ОБЩ', 2, 'ДА00000002', 'ДМА-0001', 'СЧЕТОВОДНА', 2, 600, '20240131', '20240131',
     'Амортизация януари', '1', 30, 'ТРАНСП', 1, 'SYSADMIN', 'SYSADMIN', '20240131'),
    ('FAD-2-1', '2', 'ОБЩ', 1, 'ДА00000001', 'ДМА-0001', 'ДАНЪЧНА', 2, 611.52, '20240229', '20240229',
     'Амортизация февруари', '1', 28, 'ТРАНСП', 0, 'SYSADMIN', 'SYSADMIN', '20240229');

-- An open line: the van's March depreciation in the tax book (48000 x 0.00068 x 30 days = 979.20).
INSERT INTO G_FAJournalLine (Id, Comp_Id, Batch_Id, Line_No, Account_Id, DeprBook_Id, FA_PostingType, Amount,
                             PostingDate, DocumentDate, Description, BusinessGroup_Id, DeprDays, FA_PostGroup_Id,
                             Post_Series_Id, C_User_Id, C_Datetime) VALUES
    ('FAJ-1-1', '1', 'ОБЩ', 1, 'ДМА-0002', 'ДАНЪЧНА', 2, 979.2, '20240331', '20240331', 'Амортизация март', '1', 30,
     'ТРАНСП', 'FAP1', 'SYSADMIN', '20240401');
