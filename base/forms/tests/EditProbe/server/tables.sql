-- The probe screens of the edit base's tests: a record with a numbered document, a lookup field and lines, and the
-- list its lookup field chooses from. A new record's Id is made by the client (a unique id); a code is the
-- company's only one of its value and a name is required (the server refuses either). A record marked Locked
-- cannot be deleted (the server refuses).
CREATE TABLE T_EditProbe (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Code                    NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Name                    NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Series_Id               INTEGER,
    DocNo                   NVARCHAR(20)  COLLATE NOCASE,
    Lookup_Id               NVARCHAR(20)  COLLATE NOCASE,
    LookupName              NVARCHAR(100) COLLATE NOCASE,
    Amount                  DECIMAL(18, 2),
    Note                    NVARCHAR(100) COLLATE NOCASE,
    Locked                  INTEGER NOT NULL DEFAULT 0,
    UNIQUE (Comp_Id, Code)
);

CREATE TRIGGER T_EditProbe_KeepLocked BEFORE DELETE ON T_EditProbe WHEN OLD.Locked = 1
BEGIN
    SELECT RAISE(ABORT, 'The record is locked');
END;

CREATE TABLE T_EditProbeLine (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Note                    NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 4)
);

CREATE TABLE T_ProbeLookup (
    Id                      NVARCHAR(20)  PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Name                    NVARCHAR(100) COLLATE NOCASE
);
