-- The couriers' waybills of the demo's posted shipments (the courier's service gives the number when the shipment
-- is handed over): Speedy's (BillOfLadingType 0) on the shipment still in transit, Econt's (1) with its printable
-- waybill's address on the one received.
UPDATE D_TransferShipmentHeader SET BillOfLading = '300012340101', BillOfLadingType = 0, CourierWasRequested = 1
WHERE Comp_Id = '1' AND Transfer_Id = 'TRF-1-0002' AND Returned = 0;
UPDATE D_TransferShipmentHeader SET BillOfLading = '1051602240102', BillOfLadingType = 1, CourierWasRequested = 1,
       EcontBOLPrintURLAddress = 'https://demo.econt.example/waybills/1051602240102.pdf'
WHERE Comp_Id = '1' AND Transfer_Id = 'TRF-1-0003' AND Returned = 0;
