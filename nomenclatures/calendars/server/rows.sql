-- The three calendars (472 the user's, 473 the business groups', 474 the resources') and the event card under the
-- three FormIDs they open (3021, 3031, 3041); their menu nodes under "Услуги и ресурси", the rights and demo
-- events of May 2024.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (472, 'Моят календар', 'My calendar', NULL, 'TfEdCalendarUser', NULL, 0),
    (473, 'Календар на обектите', 'Business group calendar', NULL, 'TfEdCalendarBusinessGroup', NULL, 0),
    (474, 'Календар на ресурсите', 'Resource calendar', NULL, 'TfEdCalendarResource', NULL, 0),
    (3021, 'Събитие', 'Event', NULL, 'TfEdAddCalendarEvents', NULL, 0),
    (3031, 'Събитие на обект', 'Business group event', NULL, 'TfEdAddCalendarEvents', NULL, 0),
    (3041, 'Събитие на ресурс', 'Resource event', NULL, 'TfEdAddCalendarEvents', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (472, 472, 0, 'Моят календар', 'D_CalendarEvents', 'Id',
'SELECT D_CalendarEvents.Id, D_CalendarEvents.Caption, D_CalendarEvents.StartDateTime, D_CalendarEvents.EndDateTime,
       D_CalendarEvents.EventType, D_CalendarEvents.LabelColor, D_CalendarEvents.MeetingLocation,
       D_CalendarEvents.Description, D_CalendarEvents.Options, D_CalendarEvents.User_Id, D_CalendarEvents.Priority,
       D_CalendarEvents.AllDay
FROM D_CalendarEvents WITH(NOLOCK)
WHERE D_CalendarEvents.Comp_Id = @Comp_Id AND D_CalendarEvents.Object_Type = 1
  AND D_CalendarEvents.User_Id = @User_Id', 'StartDateTime'),
    (473, 473, 0, 'Календар на обектите', 'D_CalendarEvents', 'Id',
'SELECT D_CalendarEvents.Id, D_CalendarEvents.Caption, D_CalendarEvents.StartDateTime, D_CalendarEvents.EndDateTime,
       D_CalendarEvents.EventType, D_CalendarEvents.LabelColor, D_CalendarEvents.MeetingLocation,
       D_CalendarEvents.Description, D_CalendarEvents.Options, D_CalendarEvents.Object_ID AS User_Id,
       D_CalendarEvents.Priority, D_CalendarEvents.AllDay
FROM D_CalendarEvents WITH(NOLOCK)
WHERE D_CalendarEvents.Comp_Id = @Comp_Id AND D_CalendarEvents.Object_Type = 0', 'StartDateTime'),
    (474, 474, 0, 'Календар на ресурсите', 'dv_ResourceCalendar', 'Id',
'SELECT dv_ResourceCalendar.*
FROM dv_ResourceCalendar WITH(NOLOCK)
WHERE dv_ResourceCalendar.Comp_Id = @Comp_Id', 'StartDateTime'),
    (3021, 3021, 0, 'Събитие', 'D_CalendarEvents', 'Id',
'SELECT D_CalendarEvents.*
FROM D_CalendarEvents WITH(NOLOCK)
WHERE D_CalendarEvents.Comp_Id = @Comp_Id', 'StartDateTime'),
    (3031, 3031, 0, 'Събитие на обект', 'D_CalendarEvents', 'Id',
'SELECT D_CalendarEvents.*
FROM D_CalendarEvents WITH(NOLOCK)
WHERE D_CalendarEvents.Comp_Id = @Comp_Id', 'StartDateTime'),
    (3041, 3041, 0, 'Събитие на ресурс', 'D_CalendarEvents', 'Id',
'SELECT D_CalendarEvents.*
FROM D_CalendarEvents WITH(NOLOCK)
WHERE D_CalendarEvents.Comp_Id = @Comp_Id', 'StartDateTime');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4520, 4500, 4, 472, 'Моят календар', 'My calendar', 20),
    (4521, 4500, 4, 473, 'Календар на обектите', 'Business group calendar', 21),
    (4522, 4500, 4, 474, 'Календар на ресурсите', 'Resource calendar', 22),
    (4523, 4500, 4, 3021, 'Събитие', 'Event', 23),
    (4524, 4500, 4, 3031, 'Събитие на обект', 'Business group event', 24),
    (4525, 4500, 4, 3041, 'Събитие на ресурс', 'Resource event', 25);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, g.Role, f.Id, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') g,
     (SELECT Id FROM S_FormList WHERE Id IN (472, 473, 474, 3021, 3031, 3041)) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '1', 'STORE', f.Id, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL
FROM (SELECT Id FROM S_FormList WHERE Id IN (472, 3021)) f;

-- The week of 13 to 19 May 2024. Company 2's workshop: DEMO's own events, the business groups' (1 and 2) and the
-- mechanics' (resources 4, 7, 47). Three events of resource 4 overlap on the 15th; one has no length, one ends
-- before it starts; one spans the whole week and is not requested for a day inside it.
INSERT INTO D_CalendarEvents (Id, Comp_Id, Caption, Object_Type, Object_ID, Object_Name, Priority, StartDate,
                              StartDateTime, EndDate, EndDateTime, AllDay, Description, User_Id, C_User_Id,
                              C_datetime) VALUES
    ('CE-0001', '2', 'Среща с доставчик на гуми', 1, NULL, NULL, 1, '20240515', '20240515 10:00:00', '20240515',
     '20240515 11:00:00', 0, NULL, 'DEMO', 'DEMO', '20240510'),
    ('CE-0002', '2', 'Обучение по безопасност', 1, NULL, NULL, 2, '20240516', '20240516 00:00:00', '20240516',
     '20240516 23:59:00', 1, NULL, 'DEMO', 'DEMO', '20240510'),
    ('CE-0003', '2', 'Отчет на сервиза', 1, NULL, NULL, 1, '20240520', '20240520 09:00:00', '20240520',
     '20240520 10:00:00', 0, NULL, 'DEMO', 'DEMO', '20240510'),
    ('CE-0004', '2', 'Инвентаризация', 0, '1', 'Централен офис', 1, '20240514', '20240514 09:00:00', '20240514',
     '20240514 17:00:00', 0, NULL, 'SYSADMIN', 'SYSADMIN', '20240510'),
    ('CE-0005', '2', 'Ден на отворените врати', 0, '2', 'Сервиз', 1, '20240517', '20240517 10:00:00', '20240517',
     '20240517 16:00:00', 0, NULL, 'SYSADMIN', 'SYSADMIN', '20240510'),
    ('CE-0006', '2', 'Смяна на ангренажен ремък - CA 1234 AB', 3, '4', 'Георги Стоянов', 1, '20240515',
     '20240515 09:00:00', '20240515', '20240515 12:00:00', 0, NULL, 'DEMO', 'DEMO', '20240510'),
    ('CE-0007', '2', 'Диагностика - CB 7788 KK', 3, '4', 'Георги Стоянов', 1, '20240515', '20240515 10:00:00',
     '20240515', '20240515 11:00:00', 0, NULL, 'DEMO', 'DEMO', '20240510'),
    ('CE-0008', '2', 'Реглаж - PB 1122 TT', 3, '4', 'Георги Стоянов', 1, '20240515', '20240515 10:30:00',
     '20240515', '20240515 11:30:00', 0, NULL, 'DEMO', 'DEMO', '20240510'),
    ('CE-0009', '2', 'Смяна на масло - CA 5566 PP', 3, '7', 'Димитър Колев', 1, '20240515', '20240515 13:00:00',
     '20240515', '20240515 13:30:00', 0, NULL, 'DEMO', 'DEMO', '20240510'),
    ('CE-0010', '2', 'Оглед без продължителност', 3, '7', 'Димитър Колев', 1, '20240516', '20240516 15:00:00',
     '20240516', '20240516 15:00:00', 0, NULL, 'DEMO', 'DEMO', '20240510'),
    ('CE-0011', '2', 'Грешно въведен край', 3, '47', 'Стефан Ангелов', 1, '20240517', '20240517 14:00:00',
     '20240517', '20240517 12:00:00', 0, NULL, 'DEMO', 'DEMO', '20240510'),
    ('CE-0012', '2', 'Командировка', 3, '47', 'Стефан Ангелов', 1, '20240512', '20240512 08:00:00', '20240521',
     '20240521 18:00:00', 0, NULL, 'DEMO', 'DEMO', '20240510');
