-- The item cards' stock follows the entries of the demo's posted service orders: the parts their invoices sold and
-- those the orders at unit cost took out of the store (the posting moves the entries only).
UPDATE N_Item SET Inventory = (SELECT round(total(e.Quantity), 3) FROM G_LItemEntry e
                               WHERE e.Comp_Id = N_Item.Comp_Id AND e.Item_Id = N_Item.Id)
WHERE EXISTS (SELECT 1 FROM G_LItemEntry e JOIN D_PostServiceOrderHeader o ON o.Comp_Id = e.Comp_Id AND
                  (o.Id = e.Document_Id OR o.Invoice_Id = e.Document_Id)
              WHERE e.Comp_Id = N_Item.Comp_Id AND e.Item_Id = N_Item.Id);
