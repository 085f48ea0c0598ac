-- The e-shop's accounts: a login (Id) of one of the company's contragents, with its name, e-mail address and
-- active mark. The password is kept only as a salted digest (PasswordDigest: the lowercase hexadecimal SHA-256 of
-- PasswordSalt followed by the password's UTF-8 bytes), written by srv_ChangeEShopPassword alone and read by no
-- screen: both columns are secret (S_SecretColumns, no screen).
CREATE TABLE N_ContragentEShopSettings (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE CHECK (TRIM(Id) <> ''),
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Contragent_Id       NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    UserName            NVARCHAR(100) COLLATE NOCASE,
    EMail               NVARCHAR(100) COLLATE NOCASE,
    Active              INTEGER NOT NULL DEFAULT 1,
    PasswordDigest      NVARCHAR(64)  COLLATE NOCASE,
    PasswordSalt        NVARCHAR(32)  COLLATE NOCASE,
    PasswordChanged     DATETIME_TEXT,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);
CREATE INDEX N_ContragentEShopSettings_Contragent ON N_ContragentEShopSettings (Comp_Id, Contragent_Id);
