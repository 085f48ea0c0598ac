-- The texts the printed lists use: the printed-by line, the filter lines and the page footers.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_PrintedBy', 'Отпечатано от', 'Printed by'),
    ('c_Date', 'Дата', 'Date'),
    ('C_Page', 'Страница', 'Page'),
    ('c_Like', 'Съдържа', 'contains'),
    ('c_Yes', 'Да', 'Yes'),
    ('c_No', 'Не', 'No');
