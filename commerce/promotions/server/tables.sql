-- The e-shop's promotions: an offer of an item for a period with its priority, web address, description and
-- picture (the file's bytes as loaded: JPEG, ICO and BMP are shown, WMF and EMF kept as they are). The number is
-- never empty: a promotion saved without one takes the next number of the e-shop setup's promotion series, and
-- without a series the card asks for it.
CREATE TABLE N_EShopPromotion (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE CHECK (TRIM(Id) <> ''),
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Caption             NVARCHAR(150) NOT NULL COLLATE NOCASE,
    StartingDate        DATETIME_TEXT,
    EndingDate          DATETIME_TEXT,
    Item_Id             NVARCHAR(40)  COLLATE NOCASE,
    Item_Description    NVARCHAR(150) COLLATE NOCASE,
    Priority            INTEGER NOT NULL DEFAULT 1,
    Available           INTEGER NOT NULL DEFAULT 1,
    WebAddress          NVARCHAR(250) COLLATE NOCASE,
    Description         NVARCHAR(2000) COLLATE NOCASE,
    Picture             BLOB,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);
