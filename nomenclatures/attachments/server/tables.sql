-- Files attached to the records of other screens (2990): the record is named by its document type and id. The
-- file travels in FileContent with the screen's ordinary data request and save; IconData is the small icon of the
-- file's type as an icon file's bytes.
CREATE TABLE S_AttachedFiles (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentType            INTEGER NOT NULL,
    Document_id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    FileName                NVARCHAR(255) COLLATE NOCASE,
    FileContent             BLOB,
    IconData                BLOB,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);
CREATE INDEX IX_S_AttachedFiles_Document ON S_AttachedFiles (Comp_Id, DocumentType, Document_id);

-- The attached-files view: the rows with the image indexes of the screen's grid. The screen's image list holds
-- two design-time images (0 preview, 1 save) and then one icon per row in the rows' order, so a row's IconIndex
-- is 2 plus its place among the rows of its record.
CREATE VIEW dv_AttachedFiles AS
SELECT a.Id, a.Comp_Id, a.DocumentType, a.Document_id, a.FileName, a.FileContent, a.IconData,
       2 + ROW_NUMBER() OVER (PARTITION BY a.Comp_Id, a.DocumentType, a.Document_id ORDER BY a.Id) - 1 AS IconIndex,
       0 AS PreviewFile, 1 AS SaveFile, a.C_User_Id, a.C_datetime
FROM S_AttachedFiles a;

-- Comments on a record of another screen (1190, card 1191), named by TableRow_Id, each with one uploaded file.
CREATE TABLE N_CommentLine (
    Id                      NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    TableRow_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Comment                 TEXT,
    SecurityLevel           INTEGER NOT NULL DEFAULT 0,
    UploadedFileName        NVARCHAR(255) COLLATE NOCASE,
    UploadedFile            BLOB,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);
CREATE INDEX IX_N_CommentLine_Row ON N_CommentLine (Comp_Id, TableRow_Id);
