-- Jobs: a job (a project carried out for a customer) with its stages, the job journal (batches of lines charging
-- time, resources and items to jobs), the job entries the posting writes, and the job setup of a company.

-- A job of the company: its code (Id, numbered from the setup's JobSeries_Id when left empty), customer, status
-- (0 planned, 1 open, 2 completed), priority (0 low, 1 normal, 2 high), responsible resource, dates, posting groups
-- and the store its items leave (BusinessGroup_Id; the posting session's business group when empty).
CREATE TABLE N_Job (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Series_Id               NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    Status                  INTEGER NOT NULL DEFAULT 1,
    Priority                INTEGER NOT NULL DEFAULT 1,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    ResponsibleResource_Id  NVARCHAR(20)  COLLATE NOCASE,
    StartDate               DATETIME_TEXT,
    EndDate                 DATETIME_TEXT,
    ExtendedDescription     TEXT,
    JobPostGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    JobGroup_Id             NVARCHAR(20)  COLLATE NOCASE,
    CreationDate            DATETIME_TEXT,
    CompletionDate          DATETIME_TEXT,
    GeneralDetailsValue     DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(3)   COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- The stages of a job (Master_Id the job), numbered in hundreds (StepNo 100, 200, ...): who the stage is assigned
-- to and who it waits for (resources), the customer's contact, its kind, priority and status (4 done), its dates and
-- what was agreed. Saving a stage may notify the resources and the contact by e-mail (the job setup says when).
CREATE TABLE N_JobStages (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    StepNo                  INTEGER NOT NULL DEFAULT 100,
    Comment                 NVARCHAR(100) COLLATE NOCASE,
    Priority                INTEGER NOT NULL DEFAULT 1,
    StageType               INTEGER NOT NULL DEFAULT 0,
    Status                  INTEGER NOT NULL DEFAULT 0,
    AssignedToResource_Id   NVARCHAR(20)  COLLATE NOCASE,
    WaitingForResource_Id   NVARCHAR(20)  COLLATE NOCASE,
    Contact_Id              NVARCHAR(40)  COLLATE NOCASE,
    StepStartDate           DATETIME_TEXT,
    StepEndDate             DATETIME_TEXT,
    PromisedEndDate         DATETIME_TEXT,
    AgreedAmount            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    AgreedCurrency_Id       NVARCHAR(3)   COLLATE NOCASE,
    PromisedQuantity        DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Chargeable              INTEGER NOT NULL DEFAULT 1,
    GeneralValue            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ClientRequirement       TEXT,
    StepDescription         TEXT,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);

CREATE INDEX IX_N_JobStages_Job ON N_JobStages (Comp_Id, Master_Id);

-- The details of a stage (Master_Id the stage): the tasks it is made of.
CREATE TABLE N_JobStagesDetail (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Description             NVARCHAR(200) COLLATE NOCASE,
    Resource_Id             NVARCHAR(20)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Done                    INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);

CREATE INDEX IX_N_JobStagesDetail_Stage ON N_JobStagesDetail (Comp_Id, Master_Id);

-- The batches ("папки") of the job journal; JournalType 0 the job journal.
CREATE TABLE G_LJobJournalBatch (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Batchname               NVARCHAR(60)  COLLATE NOCASE,
    JournalType             INTEGER NOT NULL DEFAULT 0,
    IsDefault               INTEGER NOT NULL DEFAULT 0,
    Series_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- A job line: what the job journal, the item shipments and the job entry card charge to a job. Type: 0 resource
-- (time worked), 1 item (leaves the store at the item's cost), 2 other cost. The amounts follow the job line rules of
-- the screens (TotalValue without VAT after the discount, VATValue, TotalVAT with VAT); Chargeable 1 is to be invoiced
-- to the job's customer.
CREATE TABLE G_LJobJournalLine (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Batch_Id                NVARCHAR(20)  COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Job_Id                  NVARCHAR(20)  COLLATE NOCASE,
    JobStage_Id             NVARCHAR(40)  COLLATE NOCASE,
    Type                    INTEGER NOT NULL DEFAULT 0,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Resource_Id             NVARCHAR(20)  COLLATE NOCASE,
    WorkType_Id             NVARCHAR(20)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT,
    StartTime               DATETIME_TEXT,
    FinishTime              DATETIME_TEXT,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnit              DECIMAL(18, 6) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Discount                DECIMAL(9, 4)  NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 4)  NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Chargeable              INTEGER NOT NULL DEFAULT 1,
    EntryType               INTEGER NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    JobPostGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(20)  COLLATE NOCASE,
    DetailDescription       TEXT,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);

CREATE INDEX IX_G_LJobJournalLine_Batch ON G_LJobJournalLine (Comp_Id, Batch_Id);

-- Job entries: one job line charged to a job. An entry typed on the entry card waits unposted (Posted 0); the posting
-- (srv_PostJobJournal) marks it posted, or writes a posted entry per journal or shipment line, with its stock and
-- ledger entries (Document_Id of those is the entry's Id). A chargeable posted entry is invoiced once: the posting of
-- the sale invoice whose line names it (D_SaleLine.JobEntry_Id) sets SaleInvoice_Id and Invoiced, its annulment
-- clears them; the triggers below refuse an invoice mark on an entry that is not posted or not chargeable, and a
-- second invoice's mark over the first.
CREATE TABLE G_LJobEntry (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Job_Id                  NVARCHAR(20)  COLLATE NOCASE,
    JobStage_Id             NVARCHAR(40)  COLLATE NOCASE,
    Type                    INTEGER NOT NULL DEFAULT 0,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Resource_Id             NVARCHAR(20)  COLLATE NOCASE,
    WorkType_Id             NVARCHAR(20)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT,
    StartTime               DATETIME_TEXT,
    FinishTime              DATETIME_TEXT,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnit              DECIMAL(18, 6) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Discount                DECIMAL(9, 4)  NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 4)  NOT NULL DEFAULT 0,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Chargeable              INTEGER NOT NULL DEFAULT 1,
    EntryType               INTEGER NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    JobPostGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(20)  COLLATE NOCASE,
    DetailDescription       TEXT,
    Posted                  INTEGER NOT NULL DEFAULT 0,
    PostedDate              DATETIME_TEXT,
    PostingUser_Id          NVARCHAR(20)  COLLATE NOCASE,
    SourceLine_Id           NVARCHAR(40)  COLLATE NOCASE,
    Invoiced                INTEGER NOT NULL DEFAULT 0,
    SaleInvoice_Id          NVARCHAR(40)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);

CREATE INDEX IX_G_LJobEntry_Job ON G_LJobEntry (Comp_Id, Job_Id);
CREATE INDEX IX_G_LJobEntry_Invoice ON G_LJobEntry (Comp_Id, SaleInvoice_Id);

CREATE TRIGGER TR_G_LJobEntry_InvoicedOnce BEFORE UPDATE OF SaleInvoice_Id, Invoiced ON G_LJobEntry
WHEN NEW.SaleInvoice_Id IS NOT NULL AND NEW.SaleInvoice_Id <> ''
 AND ((OLD.SaleInvoice_Id IS NOT NULL AND OLD.SaleInvoice_Id <> '' AND OLD.SaleInvoice_Id <> NEW.SaleInvoice_Id)
      OR OLD.Posted = 0 OR OLD.Chargeable = 0)
BEGIN
    SELECT RAISE(ABORT, 'Записът за проект е фактуриран вече, не е осчетоводен или не е платим: не може да се фактурира.');
END;

-- A posted entry is the books' record: only its invoice mark changes after the posting.
CREATE TRIGGER TR_G_LJobEntry_PostedKept BEFORE UPDATE OF Job_Id, Type, Code, Quantity, Quantity_Base, TotalCost,
    TotalValue, VATValue, TotalVAT, Chargeable, PostingDate ON G_LJobEntry
WHEN OLD.Posted = 1
BEGIN
    SELECT RAISE(ABORT, 'Осчетоводен запис за проект не се променя.');
END;

CREATE TRIGGER TR_G_LJobEntry_PostedNotDeleted BEFORE DELETE ON G_LJobEntry
WHEN OLD.Posted = 1
BEGIN
    SELECT RAISE(ABORT, 'Осчетоводен запис за проект не се изтрива.');
END;

-- What the posting of a job entry moved in the stores: its item entries, by the entry (Master_Id), the lines the
-- entry list shows under an entry.
CREATE VIEW dv_JobEntryItemMoves AS
SELECT e.Id, e.Comp_Id, e.Document_Id AS Master_Id, e.PostingDate, e.Item_Id, e.Description, e.Quantity,
       e.BusinessGroup_Id, e.Reversal
FROM G_LItemEntry e
WHERE e.EntryType = 6;

-- The job setup of a company (Id = the company): the series of the job codes and of the entries' numbers, and when
-- the stages' e-mail notices go to the resource and to the contact.
CREATE TABLE C_JobSetup (
    Id                      NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY REFERENCES N_Company (Id),
    JobSeries_Id            NVARCHAR(20)  COLLATE NOCASE,
    JobEntrySeries_Id       NVARCHAR(20)  COLLATE NOCASE,
    ResourceNotifyCondition INTEGER NOT NULL DEFAULT 0,
    ResourceNotifyStatus    INTEGER NOT NULL DEFAULT 0,
    ContactNotifyCondition  INTEGER NOT NULL DEFAULT 0,
    ContactNotifyStatus     INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);
