-- Texts of the help commands (F1): a screen without a page in the help folder, an installation without help, and a
-- page the desktop could not open.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('inf_NoHelpForScreen', 'Няма помощ за този екран.', 'There is no help for this screen.'),
    ('inf_NoHelpContents', 'Няма помощ за програмата.', 'There is no help for the program.'),
    ('err_HelpNotOpened', 'Страницата с помощта не може да бъде отворена.', 'The help page could not be opened.');
