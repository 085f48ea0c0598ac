-- Test documents for the server's sale checks, over the sales package's tables (sales/documents/server), loaded
-- after it: SH-1 sells above cost with its dimensions; SH-2 sells a line below cost; SH-3 lacks a dimension on
-- line 2; SH-9 belongs to the second company.
INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentNo, DocumentDate, Contragent_Id, PayMethod_id, TotalVAT_LCY, DirectPay,
                          DoNotIncInVATLedger) VALUES
    ('SH-1', '1', '0000000101', '20240601', '1', 'БАНКА', 1440.00, 0, 0),
    ('SH-2', '1', '0000000102', '20240601', '2', 'БАНКА', 96.00, 0, 0),
    ('SH-3', '1', '0000000103', '20240601', '5', 'В БРОЙ', 360.00, 1, 0),
    ('SH-9', '2', '0000000901', '20240601', '7', 'БАНКА', 12.00, 0, 0);

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Code, Quantity, UnitPrice_LCY, UnitCost_LCY, DimensionRequired,
                        Dimension_Id) VALUES
    (1, '1', 'SH-1', 1, 'ART-0101', 10, 100.00, 72.50, 1, 'ОБЕКТ-1'),
    (2, '1', 'SH-1', 2, 'ART-0102', 4, 50.00, 50.00, 0, NULL),
    (3, '1', 'SH-2', 1, 'ART-0101', 2, 40.00, 72.50, 0, NULL),
    (4, '1', 'SH-2', 2, 'ART-0103', -1, 1.00, 5.00, 0, NULL),
    (5, '1', 'SH-3', 1, 'ART-0101', 3, 100.00, 72.50, 1, 'ОБЕКТ-1'),
    (6, '1', 'SH-3', 2, 'ART-0102', 1, 60.00, 50.00, 1, '  '),
    (7, '2', 'SH-9', 1, 'ART-0901', 1, 10.00, 20.00, 0, NULL);
