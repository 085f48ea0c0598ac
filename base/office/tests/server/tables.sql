-- A screen of the rich-text field tests: records with a rich-text field that the rich-text editor edits.
CREATE TABLE T_RichTextProbe (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Caption                 NVARCHAR(100) COLLATE NOCASE,
    Memo                    TEXT,
    LockedMemo              TEXT
);
