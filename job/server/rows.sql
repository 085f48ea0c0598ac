-- The jobs' server rows: the texts of the job posting's refusals (JobPosting.cpp), the job setup of both companies
-- with its series, the job cost account of the posting setups, and the demo jobs, stages, journal batch and entries.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PostJob_NoFinishRight', 'Текущият потребител няма права за осчетоводяване на записи за проекти. "%1" не е осчетоводен.',
     'The current user has no right to post job entries. "%1" was not posted.'),
    ('err_PostJob_NothingNamed', 'Не е посочено какво да се осчетоводи.', 'Nothing to post was named.'),
    ('err_PostJob_AlreadyPosted', 'Записът за проект "%1" е осчетоводен вече.', 'The job entry "%1" has been posted already.'),
    ('err_PostJob_NotFound', 'Фирмата няма неосчетоводен запис, ред или папка за проекти "%1": нищо не е осчетоводено.',
     'The company has no unposted job entry, line or batch "%1": nothing was posted.'),
    ('err_PostJob_NoLines', 'Папка "%1" на дневника за проекти няма редове: няма какво да се осчетоводи.',
     'Batch "%1" of the job journal has no lines: there is nothing to post.'),
    ('err_PostJob_NoJob', 'Ред %1 няма проект: нищо не е осчетоводено.', 'Line %1 has no job: nothing was posted.'),
    ('err_PostJob_UnknownJob', 'Ред %1: фирмата няма проект "%2": нищо не е осчетоводено.',
     'Line %1: the company has no job "%2": nothing was posted.'),
    ('err_PostJob_JobClosed', 'Ред %1: проект "%2" е блокиран или приключен: нищо не е осчетоводено.',
     'Line %1: job "%2" is blocked or completed: nothing was posted.'),
    ('err_JobZeroQty', 'Ред %1 е с нулево количество: записи за проекти с нулево количество не се осчетоводяват.',
     'Line %1 has a zero quantity: job entries with a zero quantity are not posted.'),
    ('err_PostJob_UnknownType', 'Ред %1 е от непознат вид %2: нищо не е осчетоводено.',
     'Line %1 is of an unknown kind %2: nothing was posted.'),
    ('err_PostJob_UnknownItem', 'Ред %1: фирмата няма артикул "%2": нищо не е осчетоводено.',
     'Line %1: the company has no item "%2": nothing was posted.');

-- The job cost account of the demo posting setups: an item charged to a job moves from stock (304) to the costs of
-- the activity (611).
UPDATE G_LPostingSetup SET JobCostAdjmt_Account = '611' WHERE Comp_Id IN ('1', '2') AND JobCostAdjmt_Account IS NULL;

-- The series of job codes and of the entries' numbers, and the job setup of both companies.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('JOB1', '1', 'Проекти', 'ПР', 8, 1, 1),
    ('JOBE1', '1', 'Записи за проекти', 'ЗП', 10, 1, 1),
    ('JOB2', '2', 'Проекти', 'ПР', 8, 1, 1),
    ('JOBE2', '2', 'Записи за проекти', 'ЗП', 10, 1, 1);
INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('JOB1', '1', 2),
    ('JOBE1', '1', 2),
    ('JOB2', '1', 1),
    ('JOBE2', '1', 1);
INSERT INTO C_JobSetup (Id, JobSeries_Id, JobEntrySeries_Id, ResourceNotifyCondition, ResourceNotifyStatus,
                        ContactNotifyCondition, ContactNotifyStatus, C_User_Id, C_datetime) VALUES
    ('1', 'JOB1', 'JOBE1', 1, 1, 0, 0, 'SYSADMIN', '20240110'),
    ('2', 'JOB2', 'JOBE2', 0, 0, 0, 0, 'SYSADMIN', '20240110');

-- Demo jobs: company 1 fits out a warehouse for a customer and builds a showroom; company 2 renews a fleet.
INSERT INTO N_Job (Id, Comp_Id, Series_Id, Description, Contragent_Id, Status, Priority, Blocked,
                   ResponsibleResource_Id, StartDate, EndDate, ExtendedDescription, GenBusPostGroup_Id,
                   VATBusPostGroup_Id, CreationDate, GeneralDetailsValue, Currency_Id, BusinessGroup_Id, C_User_Id,
                   C_datetime) VALUES
    ('ПР000001', '1', 'JOB1', 'Обзавеждане на склад Пловдив', '1', 1, 2, 0, '1', '20240301', '20240630',
     'Монтаж на стелажи и доставка на материали за склада на клиента', 'ВЪТР', 'ВЪТР', '20240301', 4800, 'BGN', '1',
     'SYSADMIN', '20240301'),
    ('ПР000002', '1', 'JOB1', 'Шоурум Варна', '2', 0, 1, 0, '2', '20240701', '20241031', NULL, 'ВЪТР', 'ВЪТР',
     '20240615', 0, 'BGN', '1', 'SYSADMIN', '20240615'),
    ('ПР000001', '2', 'JOB2', 'Обновяване на служебен автопарк', '7', 1, 1, 0, '4', '20240401', '20240930', NULL,
     'ВЪТР', 'ВЪТР', '20240401', 1200, 'BGN', '1', 'SYSADMIN', '20240401');

INSERT INTO N_JobStages (Id, Comp_Id, Master_Id, StepNo, Comment, Status, AssignedToResource_Id, StepStartDate,
                         StepEndDate, GeneralValue, C_User_Id, C_datetime) VALUES
    ('JS-1-1', '1', 'ПР000001', 100, 'Оглед и проект', 2, '1', '20240301', '20240315', 800, 'SYSADMIN', '20240301'),
    ('JS-1-2', '1', 'ПР000001', 200, 'Монтаж на стелажи', 1, '1', '20240316', '20240531', 3000, 'SYSADMIN',
     '20240301'),
    ('JS-1-3', '1', 'ПР000001', 300, 'Предаване', 0, '2', '20240601', '20240630', 1000, 'SYSADMIN', '20240301'),
    ('JS-2-1', '2', 'ПР000001', 100, 'Преглед на автомобилите', 1, '4', '20240401', '20240430', 1200, 'SYSADMIN',
     '20240401');
UPDATE N_JobStages SET WaitingForResource_Id = '2', AgreedAmount = 3000, AgreedCurrency_Id = 'BGN',
                       PromisedEndDate = '20240531', ClientRequirement = 'Стелажи до 6 м височина'
WHERE Id = 'JS-1-2';

INSERT INTO N_JobStagesDetail (Id, Comp_Id, Master_Id, Line_No, Description, Resource_Id, Quantity, Done, C_User_Id,
                               C_datetime) VALUES
    ('JSD-1', '1', 'JS-1-2', 1, 'Разчертаване на пода', '1', 4, 1, 'SYSADMIN', '20240316'),
    ('JSD-2', '1', 'JS-1-2', 2, 'Монтаж на колони', '1', 24, 0, 'SYSADMIN', '20240316'),
    ('JSD-3', '2', 'JS-2-1', 1, 'Диагностика', '4', 5, 1, 'SYSADMIN', '20240401');

INSERT INTO G_LJobJournalBatch (Id, Comp_Id, Batchname, JournalType, IsDefault, Series_Id, C_User_Id, C_datetime) VALUES
    ('ОБЩ', '1', 'Общ дневник', 0, 1, 'JOBE1', 'SYSADMIN', '20240110'),
    ('МОНТАЖ', '1', 'Монтажни екипи', 0, 0, 'JOBE1', 'SYSADMIN', '20240110'),
    ('ОБЩ', '2', 'Общ дневник', 0, 1, 'JOBE2', 'SYSADMIN', '20240110');

-- Open journal lines: time to charge to the jobs.
INSERT INTO G_LJobJournalLine (Id, Comp_Id, Batch_Id, Line_No, Job_Id, JobStage_Id, Type, Code, Description,
                               Resource_Id, DocumentDate, PostingDate, Measure_Id, Quantity, QtyPerUnit, Quantity_Base,
                               UnitCost, TotalCost, UnitPrice, TotalPrice, VATPercent, TotalValue, VATValue, TotalVAT,
                               Chargeable, GenBusPostGroup_Id, VATBusPostGroup_Id, C_User_Id, C_datetime) VALUES
    ('JJL-1-1', '1', 'ОБЩ', 1, 'ПР000001', 'JS-1-2', 0, '1', 'Монтаж, Пламен Костов', '1', '20240520', '20240520',
     'ч', 6, 1, 6, 12, 72, 30, 180, 20, 180, 36, 216, 1, 'ВЪТР', 'ВЪТР', 'SYSADMIN', '20240520'),
    ('JJL-2-1', '2', 'ОБЩ', 1, 'ПР000001', 'JS-2-1', 0, '4', 'Преглед, Георги Стоянов', '4', '20240415', '20240415',
     'ч', 3, 1, 3, 18, 54, 60, 180, 20, 180, 36, 216, 1, 'ВЪТР', 'ВЪТР', 'SYSADMIN', '20240415');

-- Posted chargeable entries, not invoiced yet, and one entry typed on the card and not posted.
INSERT INTO G_LJobEntry (Id, Comp_Id, Job_Id, JobStage_Id, Type, Code, Description, Resource_Id, Contragent_Id,
                         DocumentNo, DocumentDate, PostingDate, Measure_Id, Quantity, QtyPerUnit, Quantity_Base,
                         UnitCost, TotalCost, UnitPrice, TotalPrice, VATPercent, TotalValue, VATValue, TotalVAT,
                         Chargeable, GenBusPostGroup_Id, VATBusPostGroup_Id, Posted, PostedDate, PostingUser_Id,
                         C_User_Id, C_datetime) VALUES
    ('JE-1-1', '1', 'ПР000001', 'JS-1-1', 0, '1', 'Оглед на обекта', '1', '1', 'ЗП00000001', '20240305', '20240305',
     'ч', 4, 1, 4, 12, 48, 30, 120, 20, 120, 24, 144, 1, 'ВЪТР', 'ВЪТР', 1, '20240305', 'SYSADMIN', 'SYSADMIN',
     '20240305'),
    ('JE-1-2', '1', 'ПР000001', 'JS-1-1', 0, '2', 'Изготвяне на проект', '2', '1', 'ЗП00000002', '20240312',
     '20240312', 'ч', 8, 1, 8, 12, 96, 30, 240, 20, 240, 48, 288, 1, 'ВЪТР', 'ВЪТР', 1, '20240312', 'SYSADMIN',
     'SYSADMIN', '20240312'),
    ('JE-1-3', '1', 'ПР000001', 'JS-1-2', 0, '1', 'Монтаж на стелажи, ден 1', '1', '1', NULL, '20240520', '20240520',
     'ч', 7.5, 1, 7.5, 12, 90, 30, 225, 20, 225, 45, 270, 1, 'ВЪТР', 'ВЪТР', 0, NULL, NULL, 'SYSADMIN', '20240520'),
    ('JE-2-1', '2', 'ПР000001', 'JS-2-1', 0, '4', 'Диагностика на автомобилите', '4', '7', 'ЗП00000001', '20240410',
     '20240410', 'ч', 5, 1, 5, 18, 90, 60, 300, 20, 300, 60, 360, 1, 'ВЪТР', 'ВЪТР', 1, '20240410', 'SYSADMIN',
     'SYSADMIN', '20240410');
-- The waiting entry's day: 8:00 to 15:30, the 7.5 hours it charges.
UPDATE G_LJobEntry SET StartTime = '20240520 08:00:00', FinishTime = '20240520 15:30:00' WHERE Id = 'JE-1-3';
