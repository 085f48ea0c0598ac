-- The record of every export of a screen's data (usp_ExportLogInfo): who exported which screen's rows, which
-- columns, how many rows and under which filter. Written only by the server's routine.
CREATE TABLE S_ExportLog (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    User_Id             NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Form_Id             INTEGER NOT NULL,
    FormCaption         NVARCHAR(200) COLLATE NOCASE,
    MasterFields        NVARCHAR(4000) COLLATE NOCASE,
    DetailFields        NVARCHAR(4000) COLLATE NOCASE,
    RecordCount         INTEGER NOT NULL DEFAULT 0,
    FilterText          NVARCHAR(4000) COLLATE NOCASE,
    ExportDate          DATETIME_TEXT NOT NULL
);
