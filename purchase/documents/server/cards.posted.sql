-- The item cards' stock follows the entries of the demo's posted purchase invoices (the posting moves the entries
-- only; the openings were made of the cards' stock).
UPDATE N_Item SET Inventory = (SELECT round(total(e.Quantity), 3) FROM G_LItemEntry e
                               WHERE e.Comp_Id = N_Item.Comp_Id AND e.Item_Id = N_Item.Id)
WHERE EXISTS (SELECT 1 FROM G_LItemEntry e WHERE e.Comp_Id = N_Item.Comp_Id AND e.Item_Id = N_Item.Id AND
              e.EntryType = 0 AND e.Document_Id IN (SELECT Id FROM D_PurchInvoiceHeader));
