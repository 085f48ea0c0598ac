-- The record shape of the rich-text editor (4610): the text as RTF, as HTML and as plain text. The editor hands
-- its record to the screen that opened it and saves nothing here; the table gives the query's fields their
-- descriptions.
CREATE TABLE S_RichTextDraft (
    Id                      NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    RTF                     TEXT,
    HTML                    TEXT,
    TXT                     TEXT
);
