-- The record shape of the rich-text editor (4610): the text as RTF, as HTML and as plain text. The editor hands
-- its record to the screen that opened it and saves nothing here; the table gives the query's fields their
-- descriptions.
CREATE TABLE S_RichTextDraft (
    Id                      NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    RTF                     TEXT,
    HTML                    TEXT,
    TXT                     TEXT
);

-- The mail accounts (SMTP profiles) are the users' (N_EMailAccount, with the SMTP port): the account is the sender's
-- address and the SMTP login; the password is kept UU-encoded. R_UserEMailAccount marks the accounts the mail
-- composer offers its user, one of them as the default.
CREATE TABLE R_UserEMailAccount (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Account_Id              NVARCHAR(200) NOT NULL COLLATE NOCASE,
    isDefault               INTEGER       NOT NULL DEFAULT 0,
    PRIMARY KEY (Comp_Id, User_Id, Account_Id)
);
