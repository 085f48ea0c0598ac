-- Where the remote-support program lies: the FTP address, login and the SHA-256 digest (64 hexadecimal digits) of
-- the program file, one row. The file's name and folder are the message texts c_QuillasetRemoteSupportFile and
-- c_QuillasetRemoteSupportFolder. The row is answered only by the server method GetConfigOptions("RemoteSupport")
-- to a session holding the read right of the remote-support window (2971); the password never goes to free SQL.
-- The demo database configures none.
CREATE TABLE S_DBOptions (
    Id                      INTEGER       PRIMARY KEY,
    FTPAddress              NVARCHAR(200) COLLATE NOCASE,
    FTPUser                 NVARCHAR(100) COLLATE NOCASE,
    FTPPass                 NVARCHAR(200) COLLATE NOCASE,
    RemoteSupportSHA256     NVARCHAR(64)  COLLATE NOCASE
);

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2971, 'Отдалечен достъп', 'Remote access', NULL, 'TfRemoteSupport', NULL, 0);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_QuillasetRemoteSupportFile', 'CorvanSupport', 'CorvanSupport'),
    ('c_QuillasetRemoteSupportFolder', 'support', 'support'),
    ('err_QuillasetRemoteSupportNotConfigured',
     'Отдалеченият достъп не е настроен. Обърнете се към администратора на системата.',
     'Remote access is not configured. Please call the system administrator.'),
    ('err_RemoteSupportNoRight', 'Нямате право да използвате отдалечения достъп.',
     'You may not use remote access.'),
    ('err_RemoteSupportDigest',
     'Изтегленият файл „%s“ не съвпада с очаквания (SHA-256). Той не е запазен и не е стартиран.',
     'The downloaded file "%s" does not match the expected one (SHA-256). It was neither kept nor started.'),
    ('que_RemoteSupportRun', 'Да се стартира ли програмата за отдалечен достъп „%s“?',
     'Start the remote-access program "%s"?');

-- The roles that may ask for remote support: the administrators and the sales people (not the store's).
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2971, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 2971, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2971, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 2971, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL);

-- The FTP password is answered only to the users who read the remote-support window.
INSERT INTO S_SecretColumns (TableName, ColumnName, Form_Id) VALUES
    ('S_DBOptions', 'FTPPass', 2971);
