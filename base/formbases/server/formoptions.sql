-- The screen options editor (2690): one row per screen of the catalogue whose first dataset has fields to filter
-- by, that dataset's query row with the screen's caption. The editor writes FormFilter and OrderBy of that row only (the default filter and sort order
-- the screen opens with); the screen's FormID and caption are shown, never written.
-- The automatic e-mail settings card (2691): the one mail account of S_Quillaset; its password is kept
-- UU-encoded. Only administrators keep either (the catalogue tables and S_Quillaset take writes only through a
-- screen whose write right the role holds).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2690, 'Настройки на екран', 'Screen options', NULL, 'TfEdFormOptions', 'ID;Caption', 0),
    (2691, 'Автоматично изпращане на EMail', 'Automatic e-mail', NULL, 'TfEdQuillasetOptions', 'MailHost', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2690, 2690, 0, 'Филтър и подредба на екран', 'S_QueryList', NULL,
'SELECT q.Form_Id AS ID, f.Caption, q.FormFilter, q.OrderBy, q.Id AS QueryList_Id
FROM S_QueryList q WITH(NOLOCK)
INNER JOIN S_FormList f WITH(NOLOCK) ON f.Id = q.Form_Id
WHERE q.Ds_Index = 0
  AND EXISTS (SELECT 1 FROM S_FieldList fl WITH(NOLOCK)
              WHERE fl.SQL_ID = q.Id AND fl.Filterable = ''1'' AND fl.Caption IS NOT NULL AND fl.Caption <> '''')', 'ID'),
    (2691, 2691, 0, 'Настройки за автоматично изпращане на EMail', 'S_Quillaset', 'Id',
'SELECT s.Id, s.MailHost, s.MailFrom, s.MailFromPassword, s.MailTo, s.SMTPPort
FROM S_Quillaset s WITH(NOLOCK)', 'Id');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, FieldFilter, DefaultValue, DefaultColumn) VALUES
    (2690, 'ID', 'Екран', '0', '0', '0', '1', '1', '1', '0', 'S_QueryList.Form_Id', 0, 'q.Form_Id', NULL, '1'),
    (2690, 'Caption', 'Наименование', '0', '0', '0', '1', '1', '1', '0', 'S_FormList.Caption', 1, 'f.Caption', NULL, '1'),
    (2690, 'FormFilter', 'Филтър', '0', '0', '1', '1', '0', '0', '0', 'S_QueryList.FormFilter', 2, 'q.FormFilter', NULL, '0'),
    (2690, 'OrderBy', 'Подредба', '0', '0', '1', '1', '0', '0', '0', 'S_QueryList.OrderBy', 3, 'q.OrderBy', NULL, '0'),
    (2690, 'QueryList_Id', 'Заявка', '0', '1', '0', '0', '0', '1', '0', 'S_QueryList.Id', 4, 'q.Id', NULL, '0'),
    (2691, 'Id', 'Номер', '0', '1', '1', '0', '0', '1', '0', 'S_Quillaset.Id', 0, 's.Id', '1', '0'),
    (2691, 'MailHost', 'Хост', '0', '0', '1', '1', '1', '0', '0', 'S_Quillaset.MailHost', 1, 's.MailHost', NULL, '1'),
    (2691, 'MailFrom', 'Потребител', '0', '0', '1', '1', '1', '0', '0', 'S_Quillaset.MailFrom', 2, 's.MailFrom', NULL, '1'),
    (2691, 'MailFromPassword', 'Парола', '0', '0', '1', '1', '0', '0', '0', 'S_Quillaset.MailFromPassword', 3,
     's.MailFromPassword', NULL, '0'),
    (2691, 'MailTo', 'До', '0', '0', '1', '1', '1', '0', '0', 'S_Quillaset.MailTo', 4, 's.MailTo', NULL, '1'),
    (2691, 'SMTPPort', 'Порт', '0', '0', '1', '1', '1', '0', '0', 'S_Quillaset.SMTPPort', 5, 's.SMTPPort', NULL, '1');

-- The screen options under the screen settings' folder; the mail settings at the top of the administration area.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (12, 32, 6, 2690, 'Филтър и подредба на екраните', 'Screen filters and order', 1),
    (13, 0, 6, 2691, 'Автоматично изпращане на EMail', 'Automatic e-mail', 33);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2690, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2690, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'ADMIN', 2691, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2691, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL);
