-- Calendar events: of a user (Object_Type 1), of a business group (0, Object_ID the group) or of a resource (3,
-- Object_ID the resource). dv_ResourceCalendar is the resources' events with the resource's name.
CREATE TABLE D_CalendarEvents (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Caption             NVARCHAR(200) NOT NULL COLLATE NOCASE,
    Object_Type         INTEGER NOT NULL DEFAULT 1,
    Object_ID           NVARCHAR(40)  COLLATE NOCASE,
    Object_Name         NVARCHAR(200) COLLATE NOCASE,
    Priority            INTEGER NOT NULL DEFAULT 1,
    StartDate           DATETIME_TEXT,
    StartDateTime       DATETIME_TEXT NOT NULL,
    EndDate             DATETIME_TEXT,
    EndDateTime         DATETIME_TEXT NOT NULL,
    Remindme            INTEGER NOT NULL DEFAULT 0,
    RemindTime          INTEGER NOT NULL DEFAULT 15,
    AllDay              INTEGER NOT NULL DEFAULT 0,
    Description         NVARCHAR(2000) COLLATE NOCASE,
    EventType           INTEGER NOT NULL DEFAULT 0,
    LabelColor          INTEGER,
    MeetingLocation     NVARCHAR(200) COLLATE NOCASE,
    Options             INTEGER NOT NULL DEFAULT 0,
    User_Id             NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);
CREATE INDEX IX_D_CalendarEvents_Start ON D_CalendarEvents (Comp_Id, StartDateTime);

CREATE VIEW dv_ResourceCalendar AS
SELECT e.Id, e.Comp_Id, e.Caption, e.Object_Type, e.Object_ID, r.Description AS Object_Name, e.Priority,
       e.StartDate, e.StartDateTime, e.EndDate, e.EndDateTime, e.AllDay, e.Description, e.EventType, e.LabelColor,
       e.MeetingLocation, e.Options, e.User_Id
FROM D_CalendarEvents e
JOIN N_Resource r ON r.Comp_Id = e.Comp_Id AND r.Id = e.Object_ID
WHERE e.Object_Type = 3;
