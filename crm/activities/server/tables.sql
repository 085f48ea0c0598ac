-- The CRM activities: calls, meetings, tasks of a user, about a contragent (RelatedToType 1), a contact (2), an
-- opportunity (3), a job (4) or a sale offer (6), with their schedule: the start and the due date, each with its
-- time (StartDateTime, EndDateTime), a whole day or not, a reminder.
CREATE TABLE D_CRMActivities (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Subject             NVARCHAR(150) NOT NULL COLLATE NOCASE,
    ActivityType        INTEGER NOT NULL DEFAULT 0,
    Status              INTEGER NOT NULL DEFAULT 0,
    Priority            INTEGER NOT NULL DEFAULT 1,
    User_Id             NVARCHAR(20)  COLLATE NOCASE,
    RelatedToType       INTEGER,
    RelatedToType_Id    NVARCHAR(40)  COLLATE NOCASE,
    RelatedToType_Name  NVARCHAR(150) COLLATE NOCASE,
    MeetingLocation     NVARCHAR(150) COLLATE NOCASE,
    DurationHours       INTEGER NOT NULL DEFAULT 0,
    DurationMinutes     INTEGER NOT NULL DEFAULT 0,
    Campaign_Id         NVARCHAR(20)  COLLATE NOCASE,
    ChargeClient        INTEGER NOT NULL DEFAULT 0,
    StartDate           DATETIME_TEXT,
    StartDateTime       DATETIME_TEXT,
    EndDate             DATETIME_TEXT,
    EndDateTime         DATETIME_TEXT,
    Remind              INTEGER NOT NULL DEFAULT 0,
    RemindTime          INTEGER,
    ShowInCalendar      INTEGER NOT NULL DEFAULT 1,
    AllDay              INTEGER NOT NULL DEFAULT 0,
    Description         NVARCHAR(2000) COLLATE NOCASE,
    Solution            NVARCHAR(2000) COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);
CREATE INDEX D_CRMActivities_Related ON D_CRMActivities (Comp_Id, RelatedToType, RelatedToType_Id);
CREATE INDEX D_CRMActivities_Period ON D_CRMActivities (Comp_Id, StartDateTime, EndDateTime);

-- An activity with its user's name, as the lists and the calendar show it.
CREATE VIEW dv_CRMActivities AS
SELECT a.*, e.Name AS User_Name
FROM D_CRMActivities a
LEFT JOIN N_Users u ON u.Comp_Id = a.Comp_Id AND u.Id = a.User_Id
LEFT JOIN N_Employee e ON e.Comp_Id = u.Comp_Id AND e.Id = u.Employee_Id;
