-- The Intrastat journal: the lines of a declaration (G_IntrastatDeclaration) in batches of journal type 6
-- (G_LJournalBatch, AccPeriod "mmyyyy"), RowType 1 dispatch, 0 arrival; and the goods movements the selection
-- 11300 offers for a period and flow (G_IntrastatRecord: one row per document line with its Intrastat data; the
-- selection spells the mass column Weigth, as the journal's record generation reads it).
CREATE TABLE G_IntrastatDeclaration (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    JournalBatch_Id         NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    RowNo                   INTEGER NOT NULL DEFAULT 1,
    RowType                 INTEGER NOT NULL DEFAULT 1,
    Item_Id                 NVARCHAR(8)   COLLATE NOCASE,
    Country_Code            NVARCHAR(2)   COLLATE NOCASE,
    CountryOfOrigin         NVARCHAR(2)   COLLATE NOCASE,
    DealKind                NVARCHAR(2)   COLLATE NOCASE,
    StatProcedure           NVARCHAR(5)   COLLATE NOCASE,
    TermsOfDelivery         NVARCHAR(3)   COLLATE NOCASE,
    TransportType           NVARCHAR(1)   COLLATE NOCASE,
    TransportNationality    NVARCHAR(2)   COLLATE NOCASE,
    Region_Code             NVARCHAR(2)   COLLATE NOCASE,
    Weight                  DECIMAL(18, 3),
    Quantity_ExMeasure      DECIMAL(18, 3),
    Value_LCY               DECIMAL(18, 2),
    StatValue_LCY           DECIMAL(18, 2),
    Bal_AccountType         INTEGER,
    Bal_Account_Id          NVARCHAR(20)  COLLATE NOCASE,
    AccountType             INTEGER,
    Account_Id              NVARCHAR(20)  COLLATE NOCASE,
    Post_Series_Id          NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    AccPeriod               NVARCHAR(6)   COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_BusinessGroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE TABLE G_IntrastatRecord (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    RowType                 INTEGER NOT NULL DEFAULT 1,
    Item_Id                 NVARCHAR(8)   COLLATE NOCASE,
    Country_Code            NVARCHAR(2)   COLLATE NOCASE,
    CountryOfOrigin         NVARCHAR(2)   COLLATE NOCASE,
    DealKind                NVARCHAR(2)   COLLATE NOCASE,
    StatProcedure           NVARCHAR(5)   COLLATE NOCASE,
    TermsOfDelivery         NVARCHAR(3)   COLLATE NOCASE,
    TransportType           NVARCHAR(1)   COLLATE NOCASE,
    TransportNationality    NVARCHAR(2)   COLLATE NOCASE,
    Region_Code             NVARCHAR(2)   COLLATE NOCASE,
    Weigth                  DECIMAL(18, 3),
    Quantity_ExMeasure      DECIMAL(18, 3),
    Value_LCY               DECIMAL(18, 2),
    StatValue_LCY           DECIMAL(18, 2)
);

-- A batch holds the lines of one flow: a line of the other flow than the batch's lines is refused, whichever
-- screen or routine writes it.
CREATE TRIGGER TR_G_IntrastatDeclaration_OneFlowInsert BEFORE INSERT ON G_IntrastatDeclaration
WHEN EXISTS (SELECT 1 FROM G_IntrastatDeclaration d WHERE d.Comp_Id = NEW.Comp_Id
                AND d.JournalBatch_Id = NEW.JournalBatch_Id AND d.RowType <> NEW.RowType)
BEGIN
    SELECT RAISE(ABORT, 'Папката е с редове от другия поток: една папка е или за изпращания, или за пристигания. Изберете папка на този поток.');
END;

CREATE TRIGGER TR_G_IntrastatDeclaration_OneFlowUpdate BEFORE UPDATE OF Comp_Id, JournalBatch_Id, RowType
ON G_IntrastatDeclaration
WHEN EXISTS (SELECT 1 FROM G_IntrastatDeclaration d WHERE d.Comp_Id = NEW.Comp_Id
                AND d.JournalBatch_Id = NEW.JournalBatch_Id AND d.RowType <> NEW.RowType AND d.Id <> NEW.Id)
BEGIN
    SELECT RAISE(ABORT, 'Папката е с редове от другия поток: една папка е или за изпращания, или за пристигания. Изберете папка на този поток.');
END;
