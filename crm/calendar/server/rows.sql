-- The CRM activities calendar (2925): the activities of the users of one business group by user, its menu node
-- and the rights of the demo roles. The activities have no colour of their own: the query answers none, so the
-- scheduler paints them in its own light fill (a colour 0 would be black under the black captions).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2925, 'Календар на дейностите', 'Activities calendar', NULL, 'TfEdActivitiesCalendar', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2925, 2925, 0, 'Календар на дейностите', 'D_CRMActivities', 'Id',
'SELECT dv_CRMActivities.Id, dv_CRMActivities.Comp_Id, dv_CRMActivities.Subject, dv_CRMActivities.StartDateTime,
       dv_CRMActivities.EndDateTime, dv_CRMActivities.User_Id, dv_CRMActivities.User_Name,
       dv_CRMActivities.MeetingLocation, dv_CRMActivities.Description, dv_CRMActivities.Priority,
       dv_CRMActivities.AllDay, dv_CRMActivities.ActivityType AS EventType, NULL AS LabelColor, 0 AS Options
FROM dv_CRMActivities WITH(NOLOCK)
WHERE dv_CRMActivities.Comp_Id = @Comp_Id AND dv_CRMActivities.ShowInCalendar = 1', 'StartDateTime');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (395, 320, 11, 2925, 'Календар на дейностите', 'Activities calendar', 15);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 2925, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c, (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r;
