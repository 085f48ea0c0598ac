-- Customers' interest requests: the demand for an item that was short in stock, recorded from the item information
-- window of the document screens (one row per request; the id is made by the database). The screens that record
-- them name the table among those they write (S_FormTables) in their own packages.
CREATE TABLE IF NOT EXISTS R_RequestedItems (
    ID                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Item_Id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    ItemDescription         NVARCHAR(100) COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Quantity                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    C_BusinessGroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    InterestComment         NVARCHAR(100) COLLATE NOCASE
);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_GetContragentName', 'Грешка при извличане на името на контрагента!', 'The contragent''s name could not be read!'),
    ('c_RequestedRequestComment', 'Заявен интерес', 'Interest request'),
    ('c_RequestInterestComments', 'Склад,Минимално к-во,Цена', 'Stock,Minimum quantity,Price'),
    ('msg_NoQuantityAndContrOrItemValues', 'Не са въведени количество и контрагент или артикул!',
     'No quantity and no contragent or item were given!'),
    ('msg_ContragentOrItemCode', 'Не е въведен контрагент или код на артикул!', 'No contragent or item code was given!'),
    ('msg_QuantityValue', 'Количеството трябва да е различно от нула!', 'The quantity must not be zero!'),
    ('err_InvalidQuantity', 'Невалидно количество: въведете число с точка за десетичен знак.',
     'Invalid quantity: enter a number with a point as the decimal separator.');
