-- The partners' B2B connections, the order basket and the couriers' setups.
--
-- N_PartnerConnectionList: per company, vendor (contragent) and business group, the address of the vendor's B2B
-- service and the user name and password the vendor issued to this company, with an optional last day of use.
-- D_OrderBasket: the lines a user put into the basket (usp_AddBasketLine), until their order is placed.
-- C_EcontSetup: the courier Econt's endpoints and login per company and business group.
-- C_SpeedySetup: the courier Speedy's service address and login per company and business group.
-- The passwords are secret columns (S_SecretColumns): a session reads them only with the read right of a screen
-- that uses the service.
CREATE TABLE N_PartnerConnectionList (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Contragent_Id       NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    BusinessGroup_Id    NVARCHAR(20)  COLLATE NOCASE,
    URLAddress          NVARCHAR(400) COLLATE NOCASE,
    UserName            NVARCHAR(100) COLLATE NOCASE,
    Password            NVARCHAR(100) COLLATE NOCASE,
    ValidUntil          DATETIME_TEXT,
    UNIQUE (Comp_Id, Contragent_Id, BusinessGroup_Id)
);

CREATE TABLE D_OrderBasket (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Contragent_Id       NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Item_Id             NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Quantity            DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitPrice           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    CustomerPrice       DECIMAL(18, 4) NOT NULL DEFAULT 0,
    User_Id             NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    BusinessGroup_Id    NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);

CREATE TABLE C_EcontSetup (
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    BusinessGroup_Id    NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    URLAddress          NVARCHAR(400) COLLATE NOCASE,
    URLBOLAddress       NVARCHAR(400) COLLATE NOCASE,
    UserName            NVARCHAR(100) COLLATE NOCASE,
    Password            NVARCHAR(100) COLLATE NOCASE,
    RequestCourier      INTEGER NOT NULL DEFAULT 0,
    DontAddInsurance    INTEGER NOT NULL DEFAULT 0,
    PrintType           INTEGER NOT NULL DEFAULT 0,
    PrintLabelType      INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (Comp_Id, BusinessGroup_Id)
);

CREATE TABLE C_SpeedySetup (
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    BusinessGroup_Id    NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    URLAddress          NVARCHAR(400) COLLATE NOCASE,
    UserName            NVARCHAR(100) COLLATE NOCASE,
    Password            NVARCHAR(100) COLLATE NOCASE,
    ClientId            NVARCHAR(40)  COLLATE NOCASE,
    DontAddInsurance    INTEGER NOT NULL DEFAULT 0,
    PrintType           INTEGER NOT NULL DEFAULT 0,
    PrintLabelType      INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (Comp_Id, BusinessGroup_Id)
);

-- The basket screens: adding to the basket (2996: the company's out-of-stock items at every vendor connected in
-- the user's business group, their stock and prices asked from the vendors when the screen opens) and sending the
-- basket (2997: the user's basket lines with their vendor's connection).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2996, 'Добавяне в кошница', 'Add to basket', NULL, 'TfAddToBasket', NULL, 0),
    (2997, 'Изпращане на поръчка от кошница', 'Send order from basket', NULL, 'TfSendOrderFromBasket', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2996, 2996, 0, 'Артикули при доставчици с B2B връзка', NULL, 'Contragent_id;Item_id',
'SELECT p.Contragent_Id AS Contragent_id, c.Name, i.Id AS Item_id, i.Description, p.URLAddress, p.UserName,
       p.Password, CAST(0 AS DECIMAL(18, 3)) AS Quantity, CAST(0 AS DECIMAL(18, 3)) AS BGQuantity,
       CAST(0 AS DECIMAL(18, 4)) AS CustomerPrice, CAST(0 AS DECIMAL(18, 4)) AS UnitPrice,
       CAST('''' AS NVARCHAR(10)) AS Currency_id, CAST(0 AS DECIMAL(18, 3)) AS QtyForBasket
FROM N_PartnerConnectionList p WITH(NOLOCK)
INNER JOIN N_Contragent c WITH(NOLOCK) ON c.Comp_Id = p.Comp_Id AND c.Id = p.Contragent_Id
INNER JOIN N_Item i WITH(NOLOCK) ON i.Comp_Id = p.Comp_Id AND i.Inventory <= 0 AND i.Blocked = 0
WHERE p.Comp_Id = @Comp_Id AND p.BusinessGroup_Id = @Bg_Id', 'c.Name, i.Id'),
    (2997, 2997, 0, 'Редове в кошницата', 'D_OrderBasket', 'Id',
'SELECT CAST(0 AS INT) AS Checked, b.Id, b.Contragent_Id AS Contragent_id, c.Name, b.Item_Id AS Item_id,
       i.Description, b.Quantity, b.UnitPrice, b.CustomerPrice, p.URLAddress, p.UserName, p.Password
FROM D_OrderBasket b WITH(NOLOCK)
INNER JOIN N_Contragent c WITH(NOLOCK) ON c.Comp_Id = b.Comp_Id AND c.Id = b.Contragent_Id
LEFT JOIN N_Item i WITH(NOLOCK) ON i.Comp_Id = b.Comp_Id AND i.Id = b.Item_Id
LEFT JOIN N_PartnerConnectionList p WITH(NOLOCK) ON p.Comp_Id = b.Comp_Id AND p.Contragent_Id = b.Contragent_Id
       AND p.BusinessGroup_Id = b.BusinessGroup_Id
WHERE b.Comp_Id = @Comp_Id AND b.User_Id = @User_Id', 'c.Name, b.Item_Id');

-- Their menu nodes, in the deliveries' tree.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (17, 0, 1, 0, 'Поръчки към доставчици', 'Orders to vendors', 0),
    (18, 17, 1, 2996, 'Добавяне в кошница', 'Add to basket', 0),
    (19, 17, 1, 2997, 'Кошница и изпращане на поръчки', 'Basket and order sending', 1);

-- Field descriptions: only the quantity for the basket (2996) and the mark (2997) are edited; the connection's
-- address and login are hidden.
INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, DefaultColumn) VALUES
    (2996, 'Contragent_id', 'Доставчик', '0', '0', '0', '0', '1', '1', '0', 'p.Contragent_Id', 0, '0'),
    (2996, 'Name', 'Доставчик', '0', '0', '0', '1', '1', '1', '0', 'c.Name', 1, '1'),
    (2996, 'Item_id', 'Артикул', '0', '0', '0', '1', '1', '1', '0', 'i.Id', 2, '1'),
    (2996, 'QtyForBasket', 'Количество за кошницата', '0', '0', '0', '1', '0', '0', '0', NULL, 3, '1'),
    (2996, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', 'i.Description', 4, '1'),
    (2996, 'URLAddress', 'Адрес на услугата', '0', '0', '0', '0', '0', '1', '0', NULL, 5, '0'),
    (2996, 'UserName', 'Потребител', '0', '0', '0', '0', '0', '1', '0', NULL, 6, '0'),
    (2996, 'Password', 'Парола', '0', '0', '0', '0', '0', '1', '0', NULL, 7, '0'),
    (2996, 'Quantity', 'Наличност', '0', '0', '0', '1', '0', '1', '0', NULL, 8, '1'),
    (2996, 'BGQuantity', 'Наличност в обекта', '0', '0', '0', '1', '0', '1', '0', NULL, 9, '1'),
    (2996, 'CustomerPrice', 'Цена', '0', '0', '0', '1', '0', '1', '0', NULL, 10, '1'),
    (2996, 'UnitPrice', 'Цена с отстъпка', '0', '0', '0', '1', '0', '1', '0', NULL, 11, '1'),
    (2996, 'Currency_id', 'Валута', '0', '0', '0', '1', '0', '1', '0', NULL, 12, '1'),
    (2997, 'Checked', 'Маркиран', '4', '0', '0', '1', '0', '0', '0', NULL, 0, '1'),
    (2997, 'Id', 'Ред', '0', '0', '0', '0', '0', '1', '0', 'b.Id', 1, '0'),
    (2997, 'Contragent_id', 'Доставчик', '0', '0', '0', '0', '1', '1', '0', 'b.Contragent_Id', 2, '0'),
    (2997, 'Name', 'Доставчик', '0', '0', '0', '1', '1', '1', '0', 'c.Name', 3, '1'),
    (2997, 'Item_id', 'Артикул', '0', '0', '0', '1', '1', '1', '0', 'b.Item_Id', 4, '1'),
    (2997, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', 'i.Description', 5, '1'),
    (2997, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', 'b.Quantity', 6, '1'),
    (2997, 'UnitPrice', 'Цена с отстъпка', '0', '0', '0', '1', '1', '1', '0', 'b.UnitPrice', 7, '1'),
    (2997, 'CustomerPrice', 'Цена', '0', '0', '0', '1', '1', '1', '0', 'b.CustomerPrice', 8, '1'),
    (2997, 'URLAddress', 'Адрес на услугата', '0', '0', '0', '0', '0', '1', '0', NULL, 9, '0'),
    (2997, 'UserName', 'Потребител', '0', '0', '0', '0', '0', '1', '0', NULL, 10, '0'),
    (2997, 'Password', 'Парола', '0', '0', '0', '0', '0', '1', '0', NULL, 11, '0');

-- The basket's demo rights: the administrators and the sales role add to the basket and send it.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2996, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 2997, 1, 1, 0, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 2996, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 2997, 1, 1, 0, 1, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2996, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 2997, 1, 1, 0, 1, 0, 1, 1, 0, 0, NULL);

-- The secret columns and the screens whose read right unlocks them. The couriers' setups are read by their waybill
-- cards (4410, 4580), the Econt list (4590) and the posted transfer shipment's card (10421), which prints and
-- annuls its waybill at the courier.
INSERT INTO S_SecretColumns (TableName, ColumnName, Form_Id) VALUES
    ('N_PartnerConnectionList', 'Password', 2996),
    ('N_PartnerConnectionList', 'Password', 2997),
    ('C_EcontSetup', 'Password', 4580),
    ('C_EcontSetup', 'Password', 4590),
    ('C_EcontSetup', 'Password', 10421),
    ('C_SpeedySetup', 'Password', 4410),
    ('C_SpeedySetup', 'Password', 10421);

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('msg_AddedToBasket_A1S', 'Добавени в кошницата:', 'Added to the basket:'),
    ('err_NotAddToBasket_A1S', 'Не бяха добавени в кошницата:', 'Not added to the basket:'),
    ('err_NoSendedLineFound', 'Няма маркирани редове за изпращане!', 'No marked line to send!'),
    ('err_BasketLineInvalid', 'Редът не може да бъде добавен в кошницата: %s', 'The line cannot be added to the basket: %s');

-- Demo: two vendors of company 1 that run the service, at this machine's port of the service (a vendor that does
-- not answer has no stock), and the courier's setup of business group 1.
INSERT INTO N_PartnerConnectionList (Id, Comp_Id, Contragent_Id, BusinessGroup_Id, URLAddress, UserName, Password, ValidUntil) VALUES
    (1, '1', '2', '1', 'http://127.0.0.1:8078/CorvanAPI.svc/CorvanAPI', 'demotrade', 'Dm-2024-si', NULL),
    (2, '1', '5', '1', 'http://127.0.0.1:8078/BalkanLog/CorvanAPI.svc/CorvanAPI', 'demotrade', 'Bl-2024-dt', '20251231');

INSERT INTO C_EcontSetup (Comp_Id, BusinessGroup_Id, URLAddress, URLBOLAddress, UserName, Password, RequestCourier, DontAddInsurance, PrintType, PrintLabelType) VALUES
    ('1', '1', 'https://econt.example/e-econt/xml_service_tool.php', 'https://econt.example/e-econt/xml_parcel_import2.php', 'demo', 'demo', 0, 0, 0, 0);

INSERT INTO C_SpeedySetup (Comp_Id, BusinessGroup_Id, URLAddress, UserName, Password, ClientId, DontAddInsurance, PrintType, PrintLabelType) VALUES
    ('1', '1', 'https://speedy.example/eps/main01.wsdl', 'demo', 'courier&<pass>', '1234567890123', 0, 0, 0);
