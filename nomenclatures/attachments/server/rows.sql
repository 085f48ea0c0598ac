-- Attached files (2990), comments (1190) and the comment card (1191): catalogue rows, queries, menu nodes under the
-- items' folder (the screens open from other screens with their record's filter), rights of the demo roles, texts
-- and a few demo rows.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2990, 'Прикачени файлове', 'Attached files', NULL, 'TfBrAttachedFiles', NULL, 0),
    (1190, 'Коментари', 'Comments', NULL, 'TfBrComments', NULL, 0),
    (1191, 'Коментар', 'Comment', NULL, 'TfEdComment', 'Description', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2990, 2990, 0, 'Прикачени файлове', 'S_AttachedFiles', 'Id',
'SELECT dv_AttachedFiles.Id, dv_AttachedFiles.Comp_Id, dv_AttachedFiles.DocumentType, dv_AttachedFiles.Document_id,
       dv_AttachedFiles.IconIndex, dv_AttachedFiles.FileName, dv_AttachedFiles.PreviewFile, dv_AttachedFiles.SaveFile,
       dv_AttachedFiles.FileContent, dv_AttachedFiles.IconData, dv_AttachedFiles.C_User_Id, dv_AttachedFiles.C_datetime
FROM dv_AttachedFiles WITH(NOLOCK)
WHERE dv_AttachedFiles.Comp_Id = @Comp_Id', 'Id'),
    (1190, 1190, 0, 'Коментари', 'N_CommentLine', 'Id',
'SELECT N_CommentLine.Id, N_CommentLine.Comp_Id, N_CommentLine.TableRow_Id, N_CommentLine.Description,
       N_CommentLine.Comment, N_CommentLine.SecurityLevel, N_CommentLine.UploadedFileName, N_CommentLine.C_User_Id,
       N_CommentLine.C_datetime
FROM N_CommentLine WITH(NOLOCK)
WHERE N_CommentLine.Comp_Id = @Comp_Id', 'C_datetime'),
    (1191, 1191, 0, 'Коментар', 'N_CommentLine', 'Id',
'SELECT N_CommentLine.Id, N_CommentLine.Comp_Id, N_CommentLine.TableRow_Id, N_CommentLine.Description,
       N_CommentLine.Comment, N_CommentLine.SecurityLevel, N_CommentLine.UploadedFileName, N_CommentLine.UploadedFile,
       N_CommentLine.C_User_Id, N_CommentLine.C_datetime
FROM N_CommentLine WITH(NOLOCK)
WHERE N_CommentLine.Comp_Id = @Comp_Id', NULL);

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4990, 40, 4, 2990, 'Прикачени файлове', 'Attached files', 90),
    (4991, 40, 4, 1190, 'Коментари', 'Comments', 91),
    (4992, 40, 4, 1191, 'Коментар', 'Comment', 92);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2990, 1, 1, 1, 1, 0, 0, 1, 0, 0, NULL),
    ('1', 'SALES', 2990, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 2990, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2990, 1, 1, 1, 1, 0, 0, 1, 0, 0, NULL),
    ('2', 'SALES', 2990, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'ADMIN', 1190, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 1190, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 1190, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 1190, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 1190, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'ADMIN', 1191, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 1191, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 1191, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 1191, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 1191, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_SuccessfulFileSave', 'Файлът е записан успешно.', 'The file was saved.'),
    ('c_UnSuccessfulFileSave', 'Файлът не може да бъде записан.', 'The file could not be saved.'),
    ('err_AttachedFileMissing', 'Редът „%s“ не е записан: липсва самият файл. Изберете го с „Функции“ → „Добави файл“.',
     'The row "%s" is not saved: the file itself is missing. Choose it with Functions, Add file.'),
    ('err_AttachedFileNameMissing', 'Файлът не е записан: липсва името му. Въведете го в колоната „Файл“.',
     'The file is not saved: its name is missing. Type it in the column File.'),
    ('err_AttachedFileAndNameMissing',
     'Редът не е записан: липсват файлът и името му. Изберете файла с „Функции“ → „Добави файл“.',
     'The row is not saved: the file and its name are missing. Choose the file with Functions, Add file.');

-- Demo rows: a comment with a small text file on an item of each company, and an attached text file on the first.
INSERT INTO N_CommentLine (Id, Comp_Id, TableRow_Id, Description, Comment, SecurityLevel, UploadedFileName,
                           UploadedFile, C_User_Id, C_datetime) VALUES
    ('CM-0001', '1', 'A-1001', 'Доставка', 'Следващата доставка се очаква в началото на месеца.', 0, 'оферта.txt',
     CAST('Оферта от доставчика: 120 бр. по 4,20 лв.' AS BLOB), 'SYSADMIN', '20240212'),
    ('CM-0002', '1', 'A-1001', 'Качество', 'Два броя от партидата са върнати.', 1, NULL, NULL, 'SYSADMIN', '20240305'),
    ('CM-0101', '2', 'P-0101', 'Сервиз', 'Резервна част за сервизните поръчки.', 0, NULL, NULL, 'SYSADMIN', '20240110');

INSERT INTO S_AttachedFiles (Id, Comp_Id, DocumentType, Document_id, FileName, FileContent, IconData, C_User_Id,
                             C_datetime) VALUES
    ('AF-0001', '1', 1, 'A-1001', 'спецификация.txt', CAST('Размери: 120 x 80 x 40 мм; тегло 0,45 кг.' AS BLOB), NULL,
     'SYSADMIN', '20240212');
