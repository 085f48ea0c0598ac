-- The rich-text editor (4610): its catalogue row and its query (one empty record whose RTF, HTML and TXT the editor
-- fills when the user confirms). It is opened as the selector of rich-text fields, with the field's text as its
-- default value; it has no menu node and checks no read right of its own (the server reads its record for the
-- roles below).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (4610, 'Редактор на текст', 'Text editor', NULL, 'TfRTFEditorSelector', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (4610, 4610, 0, 'Редактор на текст', 'S_RichTextDraft', 'Id',
'SELECT CAST(''1'' AS NVARCHAR(10)) AS Id, CAST('''' AS NVARCHAR(4000)) AS RTF, CAST('''' AS NVARCHAR(4000)) AS HTML,
       CAST('''' AS NVARCHAR(4000)) AS TXT', NULL);

-- The server reads the editor's record for the roles that may edit rich texts.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 4610, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 4610, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 4610, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 4610, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 4610, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL);

-- The mail composer (2970): one row per mail account of the session's user. It is opened by FormID from the
-- screens that send mail (no menu node).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2970, 'Изпращане на e-mail', 'Send e-mail', NULL, 'TfSendMail', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2970, 2970, 0, 'Пощенски профили на потребителя', 'R_UserEMailAccount', 'Account_Id',
'SELECT R_UserEMailAccount.Comp_Id, R_UserEMailAccount.User_Id, R_UserEMailAccount.Account_Id,
       R_UserEMailAccount.isDefault, a.Account_Id AS N_EMailAccount_Account_Id, a.Host AS N_EmailAccount_Host,
       a.Port AS N_EMailAccount_Port, a.Password AS N_EMailAccount_Password
FROM R_UserEMailAccount
JOIN N_EMailAccount a ON a.Comp_Id = R_UserEMailAccount.Comp_Id AND a.User_Id = R_UserEMailAccount.User_Id
     AND a.Account_Id = R_UserEMailAccount.Account_Id
WHERE R_UserEMailAccount.Comp_Id = @Comp_Id AND R_UserEMailAccount.User_Id = @User_Id',
     'R_UserEMailAccount.Account_Id');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2970, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 2970, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 2970, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2970, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 2970, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('str_eMailProfil', 'Изпращане от: %s', 'Sending from: %s'),
    ('err_EmailToIncorrect', 'Не е посочен получател на писмото!', 'The mail has no recipient!');

-- The demo company's mail account (password "DemoMail#2026" in the UU form), the default one of DEMO and SYSADMIN.
INSERT INTO N_EMailAccount (Id, Comp_Id, User_Id, Account_Id, Host, Port, Password, Description) VALUES
    ('EMA-0091', '1', 'DEMO', 'office@demotrade.bg', 'mail.demotrade.bg', 587, '-1&5M;TUA:6PC,C`R-@``', 'Офис'),
    ('EMA-0092', '1', 'SYSADMIN', 'office@demotrade.bg', 'mail.demotrade.bg', 587, '-1&5M;TUA:6PC,C`R-@``', 'Офис');
INSERT INTO R_UserEMailAccount (Comp_Id, User_Id, Account_Id, isDefault) VALUES
    ('1', 'DEMO', 'office@demotrade.bg', 1),
    ('1', 'SYSADMIN', 'office@demotrade.bg', 1);

-- The accounts' passwords are answered only to the users who read the mail composer or their account card.
INSERT INTO S_SecretColumns (TableName, ColumnName, Form_Id) VALUES
    ('N_EMailAccount', 'Password', 2970),
    ('N_EMailAccount', 'Password', 427);
