-- Test documents for the server's sale checks, over the sales package's tables (sales/documents/server), loaded
-- after it, with the items they sell (N_Item.UnitCost the cost of one base unit): SH-1 sells above cost with its
-- dimensions; SH-2 sells a line below cost; SH-3 lacks a dimension on line 2; SH-4 sells below cost only after its
-- discount; SH-5 sells a pack of ten below ten times the unit cost; SH-6 has a general-ledger line and a line of
-- an item the company does not keep, both below any cost; SH-9 belongs to the second company. UnitCost_LCY is a
-- line's net unit value after its discounts.
INSERT INTO N_Item (Id, Comp_Id, Description, UnitCost) VALUES
    ('ART-0101', '1', 'Тестов артикул 1', 72.50),
    ('ART-0102', '1', 'Тестов артикул 2', 50.00),
    ('ART-0103', '1', 'Тестов артикул 3', 5.00),
    ('ART-0901', '2', 'Тестов артикул 9', 20.00);

INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentNo, DocumentDate, Contragent_Id, PayMethod_id, TotalVAT_LCY, DirectPay,
                          DoNotIncInVATLedger) VALUES
    ('SH-1', '1', '0000000101', '20240601', '1', 'БАНКА', 1440.00, 0, 0),
    ('SH-2', '1', '0000000102', '20240601', '2', 'БАНКА', 96.00, 0, 0),
    ('SH-3', '1', '0000000103', '20240601', '5', 'В БРОЙ', 360.00, 1, 0),
    ('SH-4', '1', '0000000104', '20240601', '6', 'БАНКА', 84.00, 0, 0),
    ('SH-5', '1', '0000000105', '20240601', '6', 'БАНКА', 576.00, 0, 0),
    ('SH-6', '1', '0000000106', '20240601', '6', 'БАНКА', 2.40, 0, 0),
    ('SH-9', '2', '0000000901', '20240601', '7', 'БАНКА', 12.00, 0, 0);

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Quantity, QtyPerUnitOfMeasure, UnitPrice_LCY,
                        LineDiscount, UnitCost_LCY, DimensionRequired, Dimension_Id) VALUES
    (1, '1', 'SH-1', 1, 1, 'ART-0101', 10, 1, 100.00, 0, 100.00, 1, 'ОБЕКТ-1'),
    (2, '1', 'SH-1', 2, 1, 'ART-0102', 4, 1, 50.00, 0, 50.00, 0, NULL),   -- at cost: no loss
    (3, '1', 'SH-2', 1, 1, 'ART-0101', 2, 1, 40.00, 0, 40.00, 0, NULL),
    (4, '1', 'SH-2', 2, 1, 'ART-0103', -1, 1, 1.00, 0, 1.00, 0, NULL),
    (5, '1', 'SH-3', 1, 1, 'ART-0101', 3, 1, 100.00, 0, 100.00, 1, 'ОБЕКТ-1'),
    (6, '1', 'SH-3', 2, 1, 'ART-0102', 1, 1, 60.00, 0, 60.00, 1, '  '),
    (7, '1', 'SH-4', 1, 1, 'ART-0101', 1, 1, 100.00, 30, 70.00, 0, NULL),
    (8, '1', 'SH-5', 1, 1, 'ART-0102', 1, 10, 480.00, 0, 480.00, 0, NULL),
    (9, '1', 'SH-6', 1, 2, 'ART-0101', 1, 1, 1.00, 0, 1.00, 0, NULL),
    (10, '1', 'SH-6', 2, 1, 'ART-0999', 1, 1, 1.00, 0, 1.00, 0, NULL),
    (11, '2', 'SH-9', 1, 1, 'ART-0901', 1, 1, 10.00, 0, 10.00, 0, NULL);
