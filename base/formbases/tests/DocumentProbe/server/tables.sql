-- The probe document of the document bases' tests: a header with its partner's code, currency and total, and lines
-- of items (the item's code filled through the item list's selector, a quantity and a lot).
CREATE TABLE T_DocProbeHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    DocNo                   NVARCHAR(20)  COLLATE NOCASE,
    N_Contragent_Code       NVARCHAR(40)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 4)
);
CREATE TABLE T_DocProbeLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    LineNo                  INTEGER,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3),
    UnitPrice_LCY           DECIMAL(18, 4),
    PartNo                  NVARCHAR(20)  COLLATE NOCASE
);
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (49960, 'Проба на документ', 'Document probe', NULL, 'TfDocumentProbe', 'DocNo', 0),
    (49964, 'Проба на документ с панел', 'Document panel probe', NULL, 'TfDocumentPanelProbe', 'DocNo', 0),
    (49968, 'Проба на документ без обща стойност', 'Document probe without a total', NULL, 'TfDocumentNoTotalProbe', 'DocNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (49960, 49960, 0, 'Проба на документ', 'T_DocProbeHeader', 'Id',
'SELECT T_DocProbeHeader.*
FROM T_DocProbeHeader WITH(NOLOCK)
WHERE T_DocProbeHeader.Comp_Id = @Comp_Id', 'DocNo'),
    (49962, 49960, 1, 'Редове на документа', 'T_DocProbeLine', 'Id',
'SELECT T_DocProbeLine.*
FROM T_DocProbeLine WITH(NOLOCK)
WHERE T_DocProbeLine.Comp_Id = @Comp_Id', 'LineNo'),
    (49964, 49964, 0, 'Проба на документ с панел', 'T_DocProbeHeader', 'Id',
'SELECT T_DocProbeHeader.*
FROM T_DocProbeHeader WITH(NOLOCK)
WHERE T_DocProbeHeader.Comp_Id = @Comp_Id', 'DocNo'),
    (49966, 49964, 1, 'Редове на документа', 'T_DocProbeLine', 'Id',
'SELECT T_DocProbeLine.*
FROM T_DocProbeLine WITH(NOLOCK)
WHERE T_DocProbeLine.Comp_Id = @Comp_Id', 'LineNo'),
    (49968, 49968, 0, 'Проба на документ без обща стойност', 'T_DocProbeHeader', 'Id',
'SELECT T_DocProbeHeader.Id, T_DocProbeHeader.Comp_Id, T_DocProbeHeader.DocNo, T_DocProbeHeader.Currency_Id
FROM T_DocProbeHeader WITH(NOLOCK)
WHERE T_DocProbeHeader.Comp_Id = @Comp_Id', 'DocNo'),
    (49969, 49968, 1, 'Редове на документа', 'T_DocProbeLine', 'Id',
'SELECT T_DocProbeLine.*
FROM T_DocProbeLine WITH(NOLOCK)
WHERE T_DocProbeLine.Comp_Id = @Comp_Id', 'LineNo');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter, DataSubDetails) VALUES
    ('1', 'SALES', 49960, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL, NULL),
    ('1', 'SALES', 49964, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL, NULL),
    ('1', 'SALES', 49968, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL, NULL),
    ('2', 'SALES', 49960, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL, NULL);

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (49960, 40, 4, 49960, 'Проба на документ', 'Document probe', 30),
    (49964, 40, 4, 49964, 'Проба на документ с панел', 'Document panel probe', 31),
    (49968, 40, 4, 49968, 'Проба на документ без обща стойност', 'Document probe without a total', 32);
