-- Probe samples: the samples a company keeps, and the readings taken of each.
CREATE TABLE N_ProbeSample (
    Id          NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id     NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Code        NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Name        NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Blocked     INTEGER NOT NULL DEFAULT 0,
    UNIQUE (Comp_Id, Code)
);

CREATE TABLE G_ProbeReading (
    Id          INTEGER PRIMARY KEY,
    Comp_Id     NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Sample_Id   NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES N_ProbeSample (Id),
    ReadingDate DATETIME_TEXT NOT NULL,
    Value       DECIMAL(18, 3) NOT NULL DEFAULT 0
);

-- The summary reads one sample's readings.
CREATE INDEX IX_G_ProbeReading_Sample ON G_ProbeReading (Comp_Id, Sample_Id);
