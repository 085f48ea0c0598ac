-- The demo's posted receipts: the item cards' stock follows their entries, as the posting's does (after every
-- package's rows, as the openings are made of the cards' stock before).
UPDATE N_Item SET Inventory = Inventory + (SELECT sum(l.Quantity_Base) FROM D_PurchReceiptLine l WHERE l.Comp_Id =
    N_Item.Comp_Id AND l.Code = N_Item.Id AND l.Id LIKE 'PRL-%')
WHERE EXISTS (SELECT 1 FROM D_PurchReceiptLine l WHERE l.Comp_Id = N_Item.Comp_Id AND l.Code = N_Item.Id AND
              l.Id LIKE 'PRL-%');
