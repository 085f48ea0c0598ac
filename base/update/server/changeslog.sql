-- The changes log the window "Какво ново" shows: one row per change, its text an RTF fragment (paragraphs of the
-- version's title and description); fn_ChangesLog(newOnly) joins them into one RTF text. IsNew marks the changes of
-- the version the server offers.
CREATE TABLE S_ChangesLog (
    Id          INTEGER PRIMARY KEY,
    Version     NVARCHAR(20) NOT NULL,
    ChangeDate  DATETIME_TEXT NOT NULL,
    IsNew       INTEGER NOT NULL DEFAULT 0,
    Text        NTEXT NOT NULL
);

INSERT INTO S_ChangesLog (Id, Version, ChangeDate, IsNew, Text) VALUES
    (1, '1.0.0.0', '2026-03-02', 0, '{\pard\sb120\sa60\b\fs24\cf1 \''c2\''e5\''f0\''f1\''e8\''ff 1.0.0.0\par}{\pard\sa60\fs20 \''cf\''fa\''f0\''e2\''e0 \''e2\''e5\''f0\''f1\''e8\''ff \''ed\''e0 \''ea\''eb\''e8\''e5\''ed\''f2\''e0 \''e7\''e0 Linux: \''e2\''f5\''ee\''e4, \''ec\''e5\''ed\''fe, \''ed\''ee\''ec\''e5\''ed\''ea\''eb\''e0\''f2\''f3\''f0\''e8 \''e8 \''ef\''f0\''ee\''e4\''e0\''e6\''e1\''e8.\par}'),
    (2, '1.0.1.0', '2026-06-15', 0, '{\pard\sb120\sa60\b\fs24\cf1 \''c2\''e5\''f0\''f1\''e8\''ff 1.0.1.0\par}{\pard\sa60\fs20 \''cf\''e5\''f7\''e0\''f2 \''e8 \''e5\''ea\''f1\''ef\''ee\''f0\''f2 \''ed\''e0 \''f1\''ef\''f0\''e0\''e2\''ea\''e8; \''e8\''ec\''ef\''ee\''f0\''f2 \''ed\''e0 \''e4\''e0\''ed\''ed\''e8 \''ee\''f2 \''f4\''e0\''e9\''eb\''ee\''e2\''e5.\par}'),
    (3, '1.1.0.0', '2026-11-20', 1, '{\pard\sb120\sa60\b\fs24\cf1 \''c2\''e5\''f0\''f1\''e8\''ff 1.1.0.0\par}{\pard\sa60\fs20 \''cd\''ee\''e2 \''ef\''f0\''ee\''e7\''ee\''f0\''e5\''f6 \''84\''ca\''e0\''ea\''e2\''ee \''ed\''ee\''e2\''ee\''93 \''e8 \''e1\''e5\''e7\''ee\''ef\''e0\''f1\''ed\''ee \''ee\''e1\''ed\''ee\''e2\''ff\''e2\''e0\''ed\''e5 \''ed\''e0 \''ea\''eb\''e8\''e5\''ed\''f2\''e0: \''e2\''f1\''e5\''ea\''e8 \''f4\''e0\''e9\''eb \''f1\''e5 \''ef\''f0\''ee\''e2\''e5\''f0\''ff\''e2\''e0 \''ef\''ee \''ea\''ee\''ed\''f2\''f0\''ee\''eb\''ed\''e0 \''f1\''f3\''ec\''e0 \''ef\''f0\''e5\''e4\''e8 \''e8\''ed\''f1\''f2\''e0\''eb\''e8\''f0\''e0\''ed\''e5.\par}{\pard\sa60\fs20 \''cf\''ee\''e4\''f0\''ee\''e1\''ed\''ee\''f1\''f2\''e8: https://corvan.example.bg/novo\par}'),
    (4, '1.1.0.0', '2026-11-20', 1, '{\pard\sb120\sa60\b\fs24\cf1 \''cd\''e0\''f1\''f2\''f0\''ee\''e9\''ea\''e8\par}{\pard\sa60\fs20 \''c4\''e8\''e0\''eb\''ee\''e3\''fa\''f2 \''e7\''e0 \''ed\''e0\''f1\''f2\''f0\''ee\''e9\''ea\''e8 \''ed\''e0 \''f0\''e0\''e1\''ee\''f2\''ed\''ee\''f2\''ee \''ec\''ff\''f1\''f2\''ee \''ef\''e0\''e7\''e8 \''e2\''f0\''fa\''e7\''ea\''e0\''f2\''e0, \''f3\''f1\''f2\''f0\''ee\''e9\''f1\''f2\''e2\''e0\''f2\''e0 \''e8 \''e5\''eb\''e5\''ea\''f2\''f0\''ee\''ed\''ed\''e8\''f2\''e5 \''e4\''ee\''ea\''f3\''ec\''e5\''ed\''f2\''e8.\par}');

-- The texts of the changes log window and of the client update.
INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('str_Updater_Connectig', 'Свързване със сървъра за обновяване...', 'Connecting to the update server...'),
    ('str_Updater_MB_Proggress', '%s: %s MB (общо %s MB)', '%s: %s MB (%s MB in all)'),
    ('str_Updater_DownloadingFilesPleaseWait', 'Изтегляне на файловете, моля изчакайте...', 'Downloading the files, please wait...'),
    ('str_Updater_FilesCompleted', ' файла изтеглени', ' files downloaded'),
    ('str_Updater_StopUpdate', 'Желаете ли да прекъснете обновяването?', 'Do you want to stop the update?'),
    ('str_Updater_StopOtherClients', 'Стартирани са още %s копия на клиента. Те ще бъдат затворени. Продължавате ли?', '%s more copies of the client are running. They will be closed. Go on?'),
    ('c1f', 'едно', 'one'),
    ('msg_OperSuccess', 'Операцията завърши успешно!', 'The operation completed successfully!'),
    ('msg_OperNotCompleted', 'Операцията не е завършена!', 'The operation was not completed!');
