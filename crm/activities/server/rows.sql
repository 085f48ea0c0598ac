-- The CRM activities: their list (2920) and card (2921), menu nodes of the folder "CRM", the rights of the demo
-- roles and a month of several users' activities in both companies.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2920, 'Дейности', 'Activities', NULL, 'TfBrActivities', NULL, 0),
    (2921, 'Дейност', 'Activity', NULL, 'TfEdActivities', 'Subject', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2920, 2920, 0, 'Дейности', 'D_CRMActivities', 'Id',
'SELECT D_CRMActivities.Id, D_CRMActivities.Comp_Id, D_CRMActivities.Subject, D_CRMActivities.ActivityType,
       D_CRMActivities.Status, D_CRMActivities.Priority, D_CRMActivities.User_Id, N_Employee.Name AS User_Name,
       D_CRMActivities.RelatedToType, D_CRMActivities.RelatedToType_Id, D_CRMActivities.RelatedToType_Name,
       D_CRMActivities.StartDateTime, D_CRMActivities.EndDateTime, D_CRMActivities.AllDay,
       D_CRMActivities.MeetingLocation
FROM D_CRMActivities WITH(NOLOCK)
LEFT JOIN N_Users WITH(NOLOCK) ON N_Users.Comp_Id = D_CRMActivities.Comp_Id AND N_Users.Id = D_CRMActivities.User_Id
LEFT JOIN N_Employee WITH(NOLOCK) ON N_Employee.Comp_Id = N_Users.Comp_Id AND N_Employee.Id = N_Users.Employee_Id
WHERE D_CRMActivities.Comp_Id = @Comp_Id', 'StartDateTime'),
    (2921, 2921, 0, 'Дейност', 'D_CRMActivities', 'Id',
'SELECT D_CRMActivities.*
FROM D_CRMActivities WITH(NOLOCK)
WHERE D_CRMActivities.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (323, 320, 11, 2920, 'Дейности', 'Activities', 2),
    (324, 320, 11, 2921, 'Дейност', 'Activity', 3);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 1, 1,
       CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT Id FROM S_FormList WHERE Id IN (2920, 2921)) f;

-- March 2024: calls, meetings and tasks of the sales people about their contacts and contragents.
INSERT INTO D_CRMActivities (Id, Comp_Id, Subject, ActivityType, Status, Priority, User_Id, RelatedToType,
                             RelatedToType_Id, RelatedToType_Name, MeetingLocation, StartDate, StartDateTime, EndDate,
                             EndDateTime, AllDay, Remind, RemindTime, Description, C_User_Id, C_datetime) VALUES
    ('ACT-1-0001', '1', 'Обаждане за нова оферта', 0, 1, 1, 'IVAN', 2, 'КТ000001', 'Николай Петров Стоянов', NULL,
     '20240304', '20240304 10:00:00', '20240304', '20240304 10:30:00', 0, 1, 1, 'Оферта за стелажи', 'IVAN',
     '20240301'),
    ('ACT-1-0002', '1', 'Среща в офиса на клиента', 1, 0, 2, 'IVAN', 2, 'КТ000002', 'Елена Маринова',
     'ул. Девня 24, Варна', '20240312', '20240312 14:00:00', '20240312', '20240312 16:00:00', 0, 0, NULL, NULL,
     'IVAN', '20240305'),
    ('ACT-1-0003', '1', 'Изпращане на каталог', 2, 2, 0, 'DEMO', 2, 'КТ000004', 'Силвия Тодорова', NULL,
     '20240318', '20240318 00:00:00', '20240319', '20240319 23:59:00', 1, 0, NULL, NULL, 'DEMO', '20240315'),
    ('ACT-1-0004', '1', 'Договаряне на отстъпки', 1, 0, 1, 'DEMO', 1, '2', 'Стройинвест Варна АД', 'Варна',
     '20240326', '20240326 11:00:00', '20240326', '20240326 12:30:00', 0, 1, 2, NULL, 'DEMO', '20240320'),
    ('ACT-2-0001', '2', 'Покана за тест драйв', 0, 0, 1, 'DEMO', 2, 'КТ000002', 'Ралица Георгиева', NULL,
     '20240305', '20240305 09:30:00', '20240305', '20240305 09:45:00', 0, 1, 0, NULL, 'DEMO', '20240301'),
    ('ACT-2-0002', '2', 'Оферта за фирмен автопарк', 1, 1, 2, 'NIKOLAY', 2, 'КТ000001', 'Петър Славов Димов',
     'бул. Черни връх 51', '20240314', '20240314 15:00:00', '20240314', '20240314 16:30:00', 0, 0, NULL, NULL,
     'NIKOLAY', '20240310');

-- The reminder made from an activity card ("Създай напомняне", usp_CreateNewActivities).
INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_CreateNewActivities', 'Грешка при създаване на нова дейност!', 'The new activity could not be created!'),
    ('msg_CreateNewActivities', 'Новата дейност е създадена успешно.', 'The new activity has been created.');

-- The record an activity is about (2922, opened by the card's "Информация" and the list's "Детайли"): the company's
-- records of every kind an activity may be about, which the screen restricts to the one its parameters Related_Type
-- and Related_Id name.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2922, 'Информация за свързан запис', 'Related record', NULL, 'TfEdActivitiesDetail', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2922, 2922, 0, 'Информация за свързан запис', NULL, 'Code',
'SELECT x.RelatedType, x.RelatedId, x.Code, x.Name, x.Contragent_Name, x.Address, x.City_Name, x.PhoneNo,
       x.MobileNo, x.Fax, x.EMail, x.WebSite
FROM (SELECT 1 AS RelatedType, n.Id AS RelatedId, n.Code AS Code, n.Name AS Name, n.Name AS Contragent_Name,
             n.Address AS Address, n.City_Name AS City_Name, n.PhoneNo AS PhoneNo, n.MobileNo AS MobileNo,
             n.Fax AS Fax, n.E_Mail AS EMail, n.web_site AS WebSite
      FROM N_Contragent n WITH(NOLOCK)
      WHERE n.Comp_Id = @Comp_Id
      UNION ALL
      SELECT 2, c.Id, c.Id, c.FullName, c.Contragent_Name, c.Address, c.City_Name, c.Phone_Office, c.Phone_Mobile,
             c.Fax, c.EMail, c.WebSite
      FROM dv_CRMContacts c WITH(NOLOCK)
      WHERE c.Comp_Id = @Comp_Id
      UNION ALL
      SELECT 3, o.Id, o.Id, o.OpportunityName, k.Name, k.Address, k.City_Name, k.PhoneNo, k.MobileNo, k.Fax,
             k.E_Mail, k.web_site
      FROM N_CRMOpportunity o WITH(NOLOCK)
      LEFT JOIN N_Contragent k WITH(NOLOCK) ON k.Comp_Id = o.Comp_Id AND o.RelatedToType = 0
                                            AND k.Id = o.RelatedToType_Id
      WHERE o.Comp_Id = @Comp_Id
      UNION ALL
      SELECT 4, j.Id, j.Id, j.Description, k.Name, k.Address, k.City_Name, k.PhoneNo, k.MobileNo, k.Fax, k.E_Mail,
             k.web_site
      FROM N_Job j WITH(NOLOCK)
      LEFT JOIN N_Contragent k WITH(NOLOCK) ON k.Comp_Id = j.Comp_Id AND k.Id = j.Contragent_Id
      WHERE j.Comp_Id = @Comp_Id
      UNION ALL
      SELECT 6, h.Id, h.DocumentNo, ''Оферта за продажба '' || h.DocumentNo, k.Name, k.Address, k.City_Name,
             k.PhoneNo, k.MobileNo, k.Fax, k.E_Mail, k.web_site
      FROM D_SaleHeader h WITH(NOLOCK)
      LEFT JOIN N_Contragent k WITH(NOLOCK) ON k.Comp_Id = h.Comp_Id AND k.Id = h.Contragent_Id
      WHERE h.Comp_Id = @Comp_Id AND h.DocumentType = 0) x', 'Code');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 2922, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c, (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r;
