-- The probe screens of the edit base's tests: a record with a numbered document, a lookup field and lines, and the
-- list its lookup field chooses from. A record marked Locked cannot be deleted (the server refuses).
CREATE TABLE T_EditProbe (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Name                    NVARCHAR(100) COLLATE NOCASE,
    Series_Id               INTEGER,
    DocNo                   NVARCHAR(20)  COLLATE NOCASE,
    Lookup_Id               NVARCHAR(20)  COLLATE NOCASE,
    LookupName              NVARCHAR(100) COLLATE NOCASE,
    Locked                  INTEGER NOT NULL DEFAULT 0
);

CREATE TRIGGER T_EditProbe_KeepLocked BEFORE DELETE ON T_EditProbe WHEN OLD.Locked = 1
BEGIN
    SELECT RAISE(ABORT, 'The record is locked');
END;

CREATE TABLE T_EditProbeLine (
    Id                      INTEGER PRIMARY KEY,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Master_Id               INTEGER NOT NULL,
    Note                    NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 4)
);

CREATE TABLE T_ProbeLookup (
    Id                      NVARCHAR(20)  PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Name                    NVARCHAR(100) COLLATE NOCASE
);
