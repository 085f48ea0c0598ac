-- A report screen shows the description of its first dataset's query on its information page.
ALTER TABLE S_QueryList ADD COLUMN Comment NTEXT;
